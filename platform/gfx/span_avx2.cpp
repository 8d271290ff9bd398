// Built with -mavx2; only called after the processor reports AVX2.
#include <immintrin.h>

#include <cstring>
#include <initializer_list>

// The included kernel text is compiled under this namespace name, so its AVX2 and SSE2 builds can
// sit in one program without their symbols clashing.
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
// The unpacks and the pack work inside each 128-bit half, not across the register. Unpacking low
// and high and then packing the two results therefore puts the pixels back in order, but one step
// alone leaves them interleaved by halves.
#define UNPACKLO8 _mm256_unpacklo_epi8
#define UNPACKHI8 _mm256_unpackhi_epi8
#define PACKUS16 _mm256_packus_epi16
#define MULHI16 _mm256_mulhi_epu16
#define MOVEMASK8 _mm256_movemask_epi8
// The byte mask of a 32-byte register has 32 bits, so all lanes set reads as -1 in an int.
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
// Lane i is all ones while i < m: m = 3 selects lanes 0 to 2, m = 0 none, and 8 or more all of
// them.
#define FIRST_LANES(m) _mm256_cmpgt_epi32(_mm256_set1_epi32(m), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))
// Lanes outside the mask load as zero and their memory is not accessed, so the tail of a span can
// be read without touching what lies past it; the masked store likewise leaves those pixels as
// they were.
#define LOAD_FIRST(p, k) _mm256_maskload_epi32(reinterpret_cast<const int*>(p), k)
#define STORE_FIRST(p, k, v) _mm256_maskstore_epi32(reinterpret_cast<int*>(p), k, v)
#include "platform/gfx/span_kernel.inc"

namespace plat::gfx {
SpanKernel SpanKernelAvx2() { return &avx2::Kernel; }
}  // namespace plat::gfx

namespace plat::gfx {
namespace {

// Bilinear texels for a span, 8 at a time: coordinates split into a 64-bit block start and 32-bit lane
// offsets, indices wrapped or clamped in lanes, four texel fetches, and the two lerps in 16-bit lanes with
// the same rounding as the per-pixel code. False when the span is outside what the lanes can hold.
bool BilinearAvx2(const RasterTexture& t, bool wrapU, bool wrapV, int64_t U, int64_t V, int64_t du, int64_t dv, int n,
                  uint32_t* out) {
  // In 24-bit fixed point these are half a texel, a step of 4 texels per pixel, and a bound on
  // whole texel indices that leaves 32-bit room for the lane offsets and the + 1 neighbour.
  constexpr int64_t kHalf = int64_t{1} << 23, kLimit = int64_t{1} << 26, kCoord = int64_t{1} << 30;
  const int w = t.w, h = t.h;
  // Wrapping is done by masking with size - 1, which equals a modulo only for powers of two;
  // clamping takes any size.
  const bool pow2w = (w & (w - 1)) == 0, pow2h = (h & (h - 1)) == 0;
  if ((wrapU && !pow2w) || (wrapV && !pow2h)) return false;
  // Below this step the farthest lane offset, 7 * 2^26, plus a fraction under 2^24 comes to less
  // than 2^29, so the 32-bit lane sums cannot overflow.
  if (du >= kLimit || du <= -kLimit || dv >= kLimit || dv <= -kLimit) return false;
  // Texel centres lie at half coordinates: U at 0.5 becomes 0, which is texel 0 with weight 0.
  // Coordinates change linearly, so checking both ends bounds every pixel between them.
  int64_t u0 = U - kHalf, v0 = V - kHalf, u1 = u0 + du * n, v1 = v0 + dv * n;
  for (int64_t c : {u0, v0, u1, v1})
    if ((c >> 24) >= kCoord || (c >> 24) <= -kCoord) return false;

  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i jdu = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(du)));
  const __m256i jdv = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dv)));
  const __m256i wmask = _mm256_set1_epi32(w - 1), hmask = _mm256_set1_epi32(h - 1), zero = _mm256_setzero_si256();
  const __m256i ff = _mm256_set1_epi32(255), one = _mm256_set1_epi32(1);
  const __m256i c256 = _mm256_set1_epi16(256), c128 = _mm256_set1_epi16(128), wv = _mm256_set1_epi32(w);
  const int* tex = reinterpret_cast<const int*>(t.texels);

  // Index -1 in a 64-wide texture becomes 63 when wrapped, as -1 & 63, and 0 when clamped. Either
  // way the result is inside the texture, which also covers the spare lanes of a last partial
  // block.
  auto axis = [&](__m256i i, bool wrap, __m256i mask) {
    return wrap ? _mm256_and_si256(i, mask) : _mm256_min_epi32(_mm256_max_epi32(i, zero), mask);
  };
  // Leaves the blended row in 16-bit lanes, ready for the second lerp. The largest sum, 255 * 256
  // + 128 = 65408, still fits an unsigned lane, hence the logical shift. With a = 100, b = 200 and
  // weight 64 it gives (19200 + 12800 + 128) >> 8 = 125.
  auto lerp = [&](__m256i a, __m256i b, __m256i wlo, __m256i whi, __m256i& lo, __m256i& hi) {
    __m256i al = _mm256_unpacklo_epi8(a, zero), ah = _mm256_unpackhi_epi8(a, zero);
    __m256i bl = _mm256_unpacklo_epi8(b, zero), bh = _mm256_unpackhi_epi8(b, zero);
    lo = _mm256_srli_epi16(
        _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(al, _mm256_sub_epi16(c256, wlo)), _mm256_mullo_epi16(bl, wlo)), c128),
        8);
    hi = _mm256_srli_epi16(
        _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(ah, _mm256_sub_epi16(c256, whi)), _mm256_mullo_epi16(bh, whi)), c128),
        8);
  };
  auto lerp16 = [&](__m256i al, __m256i ah, __m256i bl, __m256i bh, __m256i wlo, __m256i whi) {
    __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(al, _mm256_sub_epi16(c256, wlo)), _mm256_mullo_epi16(bl, wlo)), c128),
        8);
    __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(ah, _mm256_sub_epi16(c256, whi)), _mm256_mullo_epi16(bh, whi)), c128),
        8);
    return _mm256_packus_epi16(lo, hi);
  };

  for (int i = 0; i < n; i += 8) {
    // Each block starts from the 64-bit origin again, so the 32-bit lanes only have to span eight
    // pixels however long the span is.
    int64_t us = u0 + du * i, vs = v0 + dv * i;
    __m256i tu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(us & 0xFFFFFF)), jdu);
    __m256i tv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(vs & 0xFFFFFF)), jdv);
    // The arithmetic shift carries whole texels out of the lane sum, rounding down for negative
    // steps too. A start fraction of 0.75 with a step of 0.5 gives 1.25 in lane 1: one texel is
    // carried here and weight 64 remains below.
    __m256i ix = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(us >> 24)), _mm256_srai_epi32(tu, 24));
    __m256i iy = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(vs >> 24)), _mm256_srai_epi32(tv, 24));
    __m256i fx = _mm256_and_si256(_mm256_srli_epi32(tu, 16), ff);
    __m256i fy = _mm256_and_si256(_mm256_srli_epi32(tv, 16), ff);
    // The neighbour is stepped before the edge rule is applied: at index 63 of 64 it becomes 0
    // when wrapping and stays 63 when clamping.
    __m256i x0 = axis(ix, wrapU, wmask), x1 = axis(_mm256_add_epi32(ix, one), wrapU, wmask);
    __m256i y0 = _mm256_mullo_epi32(axis(iy, wrapV, hmask), wv);
    __m256i y1 = _mm256_mullo_epi32(axis(_mm256_add_epi32(iy, one), wrapV, hmask), wv);
    // Plain loads beat the gather instruction on the processors this runs on. Away from a wrapping
    // edge the two texels of a row are neighbours and come in one 64-bit load.
    alignas(32) int r0[8], r1[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(r0), _mm256_add_epi32(y0, x0));
    _mm256_store_si256(reinterpret_cast<__m256i*>(r1), _mm256_add_epi32(y1, x0));
    __m256i c00, c10, c01, c11;
    // All eight pixels must pass; one at a wrapped or clamped edge sends the block to the separate
    // fetches. As x1 is itself a valid column, the 8-byte load stays within the row.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(x1, _mm256_add_epi32(x0, one))) == -1) {
      auto pairs = [&](const int* ix, int k) {
        long long p[4];
        for (int j = 0; j < 4; ++j) std::memcpy(&p[j], tex + ix[k + j], 8);
        return _mm256_setr_epi64x(p[0], p[1], p[2], p[3]);
      };
      // Each 64-bit lane holds (left, right) of one pixel; split them into the left and right texels.
      const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
      // Gathers the four left texels in the low half and the four right ones in the high half; the
      // 0x20 and 0x31 permutes then join the low halves and the high halves of a and b.
      __m256i a = _mm256_permutevar8x32_epi32(pairs(r0, 0), order),
              b = _mm256_permutevar8x32_epi32(pairs(r0, 4), order);
      c00 = _mm256_permute2x128_si256(a, b, 0x20);
      c10 = _mm256_permute2x128_si256(a, b, 0x31);
      a = _mm256_permutevar8x32_epi32(pairs(r1, 0), order);
      b = _mm256_permutevar8x32_epi32(pairs(r1, 4), order);
      c01 = _mm256_permute2x128_si256(a, b, 0x20);
      c11 = _mm256_permute2x128_si256(a, b, 0x31);
    } else {
      alignas(32) int q0[8], q1[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(q0), _mm256_add_epi32(y0, x1));
      _mm256_store_si256(reinterpret_cast<__m256i*>(q1), _mm256_add_epi32(y1, x1));
      auto fetch = [&](const int* ix8) {
        return _mm256_setr_epi32(tex[ix8[0]], tex[ix8[1]], tex[ix8[2]], tex[ix8[3]], tex[ix8[4]], tex[ix8[5]],
                                 tex[ix8[6]], tex[ix8[7]]);
      };
      c00 = fetch(r0);
      c10 = fetch(q0);
      c01 = fetch(r1);
      c11 = fetch(q1);
    }
    // Each weight is copied to both 16-bit halves of its pixel and then doubled by the unpacks,
    // giving one per channel. The unpacks order pixels as the byte unpacks do: 0, 1, 4, 5 low and
    // 2, 3, 6, 7 high.
    __m256i wx = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16)), wy = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
    __m256i wxl = _mm256_unpacklo_epi32(wx, wx), wxh = _mm256_unpackhi_epi32(wx, wx);
    __m256i wyl = _mm256_unpacklo_epi32(wy, wy), wyh = _mm256_unpackhi_epi32(wy, wy);
    __m256i tl, th, bl, bh;
    lerp(c00, c10, wxl, wxh, tl, th);
    lerp(c01, c11, wxl, wxh, bl, bh);
    __m256i res = lerp16(tl, th, bl, bh, wyl, wyh);
    if (n - i >= 8) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), res);
    } else {
      // A partial block goes through a buffer so that nothing past out[n - 1] is written.
      alignas(32) uint32_t tmp[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(tmp), res);
      for (int k = 0; k < n - i; ++k) out[i + k] = tmp[k];
    }
  }
  return true;
}

// round((a * (256 - w) + b * w) / 256) per 8-bit channel, in 16-bit lanes: both halves of a unpacked pair.
inline __m256i Lerp16(__m256i a, __m256i b, __m256i wlo, __m256i whi) {
  const __m256i zero = _mm256_setzero_si256(), c256 = _mm256_set1_epi16(256), c128 = _mm256_set1_epi16(128);
  auto half = [&](__m256i x, __m256i y, __m256i w) {
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(x, _mm256_sub_epi16(c256, w)), _mm256_mullo_epi16(y, w)),
                         c128),
        8);
  };
  return _mm256_packus_epi16(half(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), wlo),
                             half(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), whi));
}

// Taps are used as given, without wrapping or clamping, so they must already lie inside the row.
// With n = 10 two blocks run and 16 pixels are stored.
void FilterAcross(const uint32_t* row, const ColumnTaps& taps, int n, uint32_t* out) {
  const __m256i one = _mm256_set1_epi32(1);
  // The weight of each pixel spread over its four channels, in the order the byte unpacks leave them.
  const __m256i spreadLo = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1, 0, -1, 0, -1, 0, -1,
                                            0, -1, 4, -1, 4, -1, 4, -1, 4, -1);
  // Adds 8 to the low byte of each pair, turning 0 and 4 into 8 and 12 for the upper two pixels of
  // each half; the -1 bytes gain 0 and still clear. Only the low byte of a weight is picked up, so
  // weights must stay below 256.
  const __m256i spreadHi = _mm256_add_epi8(spreadLo, _mm256_set1_epi16(8));
  const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const int* tex = reinterpret_cast<const int*>(row);
  for (int i = 0; i < n; i += 8) {
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.x0 + i));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.x1 + i));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.w + i));
    __m256i left, right;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(x1, _mm256_add_epi32(x0, one))) == -1) {
      // Neighbours: each pixel's two texels in one 64-bit load, then split into lefts and rights.
      auto pairs = [&](int k) {
        long long q[4];
        for (int j = 0; j < 4; ++j) std::memcpy(&q[j], tex + taps.x0[i + k + j], 8);
        return _mm256_permutevar8x32_epi32(_mm256_setr_epi64x(q[0], q[1], q[2], q[3]), order);
      };
      const __m256i a = pairs(0), b = pairs(4);
      left = _mm256_permute2x128_si256(a, b, 0x20);
      right = _mm256_permute2x128_si256(a, b, 0x31);
    } else {
      const int32_t* p0 = taps.x0 + i;
      const int32_t* p1 = taps.x1 + i;
      left = _mm256_setr_epi32(tex[p0[0]], tex[p0[1]], tex[p0[2]], tex[p0[3]], tex[p0[4]], tex[p0[5]], tex[p0[6]],
                               tex[p0[7]]);
      right = _mm256_setr_epi32(tex[p1[0]], tex[p1[1]], tex[p1[2]], tex[p1[3]], tex[p1[4]], tex[p1[5]], tex[p1[6]],
                                tex[p1[7]]);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        Lerp16(left, right, _mm256_shuffle_epi8(w, spreadLo), _mm256_shuffle_epi8(w, spreadHi)));
  }
}

// One weight serves the whole row. Weight 0 returns a unchanged, since (a * 256 + 128) >> 8 is a.
void LerpBetween(const uint32_t* a, const uint32_t* b, uint32_t w, int n, uint32_t* out) {
  const __m256i wv = _mm256_set1_epi16(static_cast<short>(w));
  for (int i = 0; i < n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        Lerp16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)), wv, wv));
}

}  // namespace

// The workers have internal linkage, so other source files reach them through these pointers.
BilinearSpan BilinearSpanAvx2() { return &BilinearAvx2; }
FilterRow FilterRowAvx2() { return &FilterAcross; }
LerpRows LerpRowsAvx2() { return &LerpBetween; }

}  // namespace plat::gfx
