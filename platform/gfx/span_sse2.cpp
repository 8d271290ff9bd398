/*
 * Builds the shared span kernel on 128-bit SSE2 registers, four pixels at a time, and hands out
 * its address. The macros and constants give the included text its register type and operations,
 * so they must come before the include.
 */
#include <emmintrin.h>

#define SPAN_NS sse2
#define SPAN_INLINE inline __attribute__((always_inline))
using V = __m128i;
constexpr int kLanes = 4;
#define LOAD(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
#define STORE(p, v) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v)
#define ZERO() _mm_setzero_si128()
#define SET1_16(x) _mm_set1_epi16(static_cast<short>(x))
#define SET1_32(x) _mm_set1_epi32(x)
#define SET1_64(x) _mm_set1_epi64x(x)
#define UNPACKLO8 _mm_unpacklo_epi8
#define UNPACKHI8 _mm_unpackhi_epi8
#define PACKUS16 _mm_packus_epi16
#define MULHI16 _mm_mulhi_epu16
#define MOVEMASK8 _mm_movemask_epi8
// Sixteen bytes give sixteen mask bits, so a full mask is 0xFFFF rather than -1.
constexpr int kAllLanes = 0xFFFF;
#define MULLO16 _mm_mullo_epi16
#define ADD16 _mm_add_epi16
#define SUB16 _mm_sub_epi16
#define SRLI16 _mm_srli_epi16
#define SRLI32 _mm_srli_epi32
#define AND _mm_and_si128
#define OR _mm_or_si128
#define ANDNOT _mm_andnot_si128
#define CMPGT16 _mm_cmpgt_epi16
#define CMPGT32 _mm_cmpgt_epi32
#define CMPEQ32 _mm_cmpeq_epi32
#define SHUFLO _mm_shufflelo_epi16
#define SHUFHI _mm_shufflehi_epi16
#include "platform/gfx/span_kernel.inc"

namespace plat::gfx {
SpanKernel SpanKernelSse2() { return &sse2::Kernel; }
}  // namespace plat::gfx
