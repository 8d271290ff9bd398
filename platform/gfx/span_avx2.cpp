// Built with -mavx2; only called after the processor reports AVX2.
#include <immintrin.h>

#define SPAN_NS avx2
#define SPAN_INLINE inline __attribute__((always_inline))
using V = __m256i;
constexpr int kLanes = 8;
#define LOAD(p) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
#define STORE(p, v) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v)
#define ZERO() _mm256_setzero_si256()
#define SET1_16(x) _mm256_set1_epi16(static_cast<short>(x))
#define SET1_32(x) _mm256_set1_epi32(x)
#define SET1_64(x) _mm256_set1_epi64x(x)
#define UNPACKLO8 _mm256_unpacklo_epi8
#define UNPACKHI8 _mm256_unpackhi_epi8
#define PACKUS16 _mm256_packus_epi16
#define MULHI16 _mm256_mulhi_epu16
#define MOVEMASK8 _mm256_movemask_epi8
constexpr int kAllLanes = -1;
#define MULLO16 _mm256_mullo_epi16
#define ADD16 _mm256_add_epi16
#define SUB16 _mm256_sub_epi16
#define SRLI16 _mm256_srli_epi16
#define SRLI32 _mm256_srli_epi32
#define AND _mm256_and_si256
#define OR _mm256_or_si256
#define ANDNOT _mm256_andnot_si256
#define CMPGT16 _mm256_cmpgt_epi16
#define CMPGT32 _mm256_cmpgt_epi32
#define CMPEQ32 _mm256_cmpeq_epi32
#define SHUFLO _mm256_shufflelo_epi16
#define SHUFHI _mm256_shufflehi_epi16
#include "platform/gfx/span_kernel.inc"

namespace plat::gfx {
SpanKernel SpanKernelAvx2() { return &avx2::Kernel; }
}  // namespace plat::gfx
