/*
 * Converts 4 x 4 pixel blocks between 32-bit ARGB and the DXT1, DXT3 and DXT5 layouts. Decoding
 * expands the colour part with DecodeColorBlock, then DXT3 and DXT5 replace the alpha bytes.
 * Encoding ends in FitColorBlock, which finds the main axis of the block's colours, places two
 * 5:6:5 endpoints on it and gives each pixel an index. The order of the stored endpoints selects
 * four colours or three plus transparent, so both directions depend on it. Pixels are 16 values,
 * row by row.
 */
#include "imagelib/DxtBlock.h"

#include <bit>
#include <cmath>
#include <cstring>

// In the order blue, green, red, matching Channel. Distances are measured in colours scaled by
// these, and WeightedToColorBytes divides by them, so none may be zero.
const float DxtChannelWeights[3] = {std::bit_cast<float>(0x3DA7EF9Eu), std::bit_cast<float>(0x3F1C01A3u),
                                    std::bit_cast<float>(0x3E9E00D2u)};

namespace {

constexpr float kInv255 = 1.0f / 255.0f;
// Quarter and third positions along the segment to block indices.
constexpr DWORD kFourColorIndex[4] = {0, 2, 3, 1};
// For blocks with transparent pixels: index 2 is the midpoint there, and 3 is kept for
// transparent.
constexpr DWORD kThreeColorIndex[3] = {0, 2, 1};

using Vec3 = float[3];  // blue, green, red

// Putting the bytes together by hand keeps blocks little-endian and lets them start at any
// address.
WORD LoadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD LoadDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
void StoreWord(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
void StoreDword(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Channel 0 is blue, 1 green, 2 red and 3 alpha.
BYTE Channel(DWORD argb, int c) { return static_cast<BYTE>(argb >> (8 * c)); }

void ColorBytesToWeighted(DWORD argb, Vec3 out) {
  for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(Channel(argb, c)) * DxtChannelWeights[c] * kInv255;
}

// Reverses ColorBytesToWeighted, clamping to 0..255 and dropping the fraction. Alpha is set to
// 255.
DWORD WeightedToColorBytes(const Vec3 in) {
  DWORD argb = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    float v = in[c] / DxtChannelWeights[c] * 255.0f;
    DWORD b = v >= 255.0f ? 255u : (v > 0.0f ? static_cast<DWORD>(v) : 0u);
    argb |= b << (8 * c);
  }
  return argb;
}

// m <- m * m for a symmetric 3 x 3 matrix.
void SquareSymmetric3x3(float m[3][3]) {
  // The product needs its own storage because m is still being read. Only the upper half is
  // computed, then mirrored.
  float r[3][3];
  for (int a = 0; a < 3; ++a)
    for (int b = a; b < 3; ++b) r[a][b] = m[a][0] * m[0][b] + m[a][1] * m[1][b] + m[a][2] * m[2][b];
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) m[a][b] = a <= b ? r[a][b] : r[b][a];
}

// Moves the endpoints along their segment into the weighted colour cube, channel by channel.
void ClipEndpointsToCube(Vec3 p, Vec3 q) {
  for (int c = 0; c < 3; ++c) {
    // Acts only when the endpoints lie on opposite sides of the limit. If both are outside,
    // WeightedToColorBytes clamps them.
    if ((p[c] < 0.0f && q[c] > 0.0f) || (p[c] > 0.0f && q[c] < 0.0f)) {
      float* lo = p[c] < 0.0f ? p : q;
      const float* hi = p[c] < 0.0f ? q : p;
      // With lo at -0.1 and hi at 0.3, t is 0.25. All three channels move by that share, which
      // keeps the endpoint on the line.
      float t = (0.0f - lo[c]) / (hi[c] - lo[c]);
      for (int k = 0; k < 3; ++k) lo[k] += t * (hi[k] - lo[k]);
      lo[c] = 0.0f;
    }
    const float w = DxtChannelWeights[c];
    if ((p[c] > w && q[c] < w) || (p[c] < w && q[c] > w)) {
      float* up = p[c] > w ? p : q;
      const float* down = p[c] > w ? q : p;
      float t = (up[c] - w) / (up[c] - down[c]);
      for (int k = 0; k < 3; ++k) up[k] += t * (down[k] - up[k]);
      up[c] = w;
    }
  }
}

void StoreColorBlock(BYTE* out, WORD c0, WORD c1, DWORD indices) {
  StoreWord(out, c0);
  StoreWord(out + 2, c1);
  StoreDword(out + 4, indices);
}

// Equal endpoints select the three-colour mode, where index 0 shows the colour and 3 is
// transparent. The colour must come from a real pixel, as the others hold only the key colour.
void EncodeSolidColorBlock(const DWORD* pixels, BYTE* out, const bool* real) {
  bool allReal = true;
  int lastReal = -1;
  for (int i = 0; i < 16; ++i) {
    if (real[i])
      lastReal = i;
    else
      allReal = false;
  }
  if (allReal) {
    WORD c = PackRgb565(pixels[0]);
    StoreColorBlock(out, c, c, 0);
    return;
  }
  DWORD indices = 0;
  // Goes from pixel 15 down so that pixel 0 ends up in the lowest two bits, where DecodeColorBlock
  // expects it.
  for (int i = 15; i >= 0; --i) indices = (indices << 2) | (real[i] ? 0u : 3u);
  WORD c = PackRgb565(pixels[lastReal < 0 ? 0 : lastReal]);
  StoreColorBlock(out, c, c, indices);
}

// Both bounds are inclusive and alpha is ignored.
bool InKeyRange(DWORD argb, DWORD keyLow, DWORD keyHigh) {
  for (int c = 0; c < 3; ++c) {
    BYTE v = Channel(argb, c);
    if (v < Channel(keyLow, c) || v > Channel(keyHigh, c)) return false;
  }
  return true;
}

// Quantises both endpoints and orders them for the mode; p and q become the colours stored.
void QuantizeEndpoints(Vec3 p, Vec3 q, bool allReal, WORD& c0, WORD& c1) {
  c0 = PackRgb565(WeightedToColorBytes(p));
  c1 = PackRgb565(WeightedToColorBytes(q));
  // Four colours need c0 > c1, three need c0 <= c1. Equal endpoints cannot satisfy the first, so
  // FitColorBlock deals with them.
  if ((allReal && !(c0 > c1)) || (!allReal && c0 > c1)) {
    WORD t = c0;
    c0 = c1;
    c1 = t;
  }
  // Indices are then chosen against the rounded colours the decoder will see, not the ideal ones.
  ColorBytesToWeighted(UnpackRgb565(c0), p);
  ColorBytesToWeighted(UnpackRgb565(c1), q);
}

}  // namespace

// Repeating the top bits at the bottom covers the full range: a 5-bit 31 becomes 248 | 7 = 255.
DWORD UnpackRgb565(WORD color) {
  DWORD r = (color >> 11) & 0x1F, g = (color >> 5) & 0x3F, b = color & 0x1F;
  r = (r << 3) | (r >> 2);
  g = (g << 2) | (g >> 4);
  b = (b << 3) | (b >> 2);
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

WORD PackRgb565(DWORD argb) {
  return static_cast<WORD>((((argb >> 16) & 0xFF) >> 3) << 11 | (((argb >> 8) & 0xFF) >> 2) << 5 | (argb & 0xFF) >> 3);
}

void DecodeColorBlock(const void* block, DWORD* pixels) {
  // Without a block all 16 pixels become transparent black.
  if (!block) {
    std::memset(pixels, 0, 16 * sizeof(DWORD));
    return;
  }
  const BYTE* b = static_cast<const BYTE*>(block);
  WORD w0 = LoadWord(b), w1 = LoadWord(b + 2);
  DWORD c0 = UnpackRgb565(w0), c1 = UnpackRgb565(w1);
  DWORD colors[4] = {c0, c1, 0, 0};
  DWORD c2 = 0xFF000000u, c3 = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    DWORD a = Channel(c0, c), z = Channel(c1, c);
    // For channel values 255 and 0 the two mixes are 511 / 3 = 170 and 256 / 3 = 85.
    if (w0 > w1) {
      c2 |= ((2 * a + z + 1) / 3) << (8 * c);
      c3 |= ((a + 2 * z + 1) / 3) << (8 * c);
    } else {
      c2 |= ((a + z) >> 1) << (8 * c);
    }
  }
  colors[2] = c2;
  colors[3] = w0 > w1 ? c3 : 0u;
  DWORD indices = LoadDword(b + 4);
  for (int i = 0; i < 16; ++i) pixels[i] = colors[(indices >> (2 * i)) & 3];
}

void DecodeDxt1Block(const void* block, DWORD* pixels) {
  DecodeColorBlock(block, pixels);
  for (int i = 0; i < 16; ++i)
    if ((pixels[i] >> 24) == 0) pixels[i] = 0;
}

void DecodeDxt3Block(const void* block, DWORD* pixels) {
  const BYTE* b = static_cast<const BYTE*>(block);
  DecodeColorBlock(b ? b + 8 : nullptr, pixels);
  if (!b) return;
  for (int row = 0; row < 4; ++row) {
    WORD w = LoadWord(b + 2 * row);
    for (int col = 0; col < 4; ++col) {
      // Multiplying by 17 spreads 0..15 evenly over 0..255; 8 becomes 136.
      DWORD a = ((w >> (4 * col)) & 0xF) * 17;
      DWORD& p = pixels[row * 4 + col];
      p = (p & 0x00FFFFFFu) | (a << 24);
    }
  }
}

void DecodeDxt5Block(const void* block, DWORD* pixels) {
  const BYTE* b = static_cast<const BYTE*>(block);
  DecodeColorBlock(b ? b + 8 : nullptr, pixels);
  if (!b) return;
  DWORD a0 = b[0], a1 = b[1];
  DWORD levels[8] = {a0, a1};
  // The order of the two alphas selects the mode: six mixes, or four mixes plus fixed 0 and 255.
  // With 200 and 60, level 2 is (6 * 200 + 60) / 7 = 180.
  if (a0 > a1) {
    for (DWORD k = 1; k <= 6; ++k) levels[k + 1] = ((7 - k) * a0 + k * a1) / 7;
  } else {
    for (DWORD k = 1; k <= 4; ++k) levels[k + 1] = ((5 - k) * a0 + k * a1) / 5;
    levels[6] = 0;
    levels[7] = 255;
  }
  // The sixteen 3-bit codes form two groups of 24 bits, each covering two rows, so each half can
  // be read alone.
  for (int half = 0; half < 2; ++half) {
    const BYTE* c = b + 2 + 3 * half;
    DWORD codes = c[0] | (c[1] << 8) | (c[2] << 16);
    for (int i = 0; i < 8; ++i) {
      DWORD& p = pixels[half * 8 + i];
      p = (p & 0x00FFFFFFu) | (levels[(codes >> (3 * i)) & 7] << 24);
    }
  }
}

// Pixels with every colour channel inside keyLow..keyHigh are stored as transparent; the rest are
// called real and alone shape the fit. Blocks without a usable axis fall back to
// EncodeSolidColorBlock.
void FitColorBlock(const DWORD* pixels, void* block, DWORD keyLow, DWORD keyHigh) {
  BYTE* out = static_cast<BYTE*>(block);
  bool real[16];
  int realCount = 0;
  for (int i = 0; i < 16; ++i) {
    real[i] = !InKeyRange(pixels[i], keyLow, keyHigh);
    realCount += real[i];
  }
  if (realCount == 0) {
    // 0 before 0xFFFF selects the three-colour mode, and all bits set gives every pixel index 3.
    StoreColorBlock(out, 0, 0xFFFF, 0xFFFFFFFFu);
    return;
  }
  const bool allReal = realCount == 16;
  bool same = true;
  for (int i = 1; i < 16 && same; ++i) same = (pixels[i] & 0x00FFFFFFu) == (pixels[0] & 0x00FFFFFFu);
  if (same) return EncodeSolidColorBlock(pixels, out, real);

  float x[16][3];
  float mean[3] = {0, 0, 0};
  for (int i = 0; i < 16; ++i) {
    ColorBytesToWeighted(pixels[i], x[i]);
    if (real[i])
      for (int c = 0; c < 3; ++c) mean[c] += x[i][c];
  }
  // realCount is at least 1 here, because the fully keyed block has already returned.
  for (int c = 0; c < 3; ++c) mean[c] /= static_cast<float>(realCount);
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) x[i][c] -= mean[c];

  float m[3][3] = {};
  for (int i = 0; i < 16; ++i) {
    if (!real[i]) continue;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) m[a][b] += x[i][a] * x[i][b];
  }
  // Power iteration on the covariance: its dominant column converges to the principal axis.
  for (int iter = 0; iter < 9; ++iter) {
    // Two squarings raise the matrix to its fourth power each round, which makes the largest axis
    // dominate quickly. Rescaling the trace to 3 keeps the floats in range.
    SquareSymmetric3x3(m);
    SquareSymmetric3x3(m);
    float t = m[0][0] + m[1][1] + m[2][2];
    // A zero trace means no measurable spread among the real pixels, and it would also be divided
    // by below.
    if (t == 0.0f) return EncodeSolidColorBlock(pixels, out, real);
    for (auto& row : m)
      for (float& v : row) v = v * 3.0f / t;
  }
  // By now the columns are close to multiples of the same axis. The largest diagonal entry picks
  // the strongest one and gives a root that is safe to divide by.
  int k = 0;
  for (int a = 1; a < 3; ++a)
    if (m[a][a] > m[k][k]) k = a;
  if (!(m[k][k] > 0.0f)) return EncodeSolidColorBlock(pixels, out, real);
  float axis[3];
  const float root = std::sqrt(m[k][k]);
  for (int a = 0; a < 3; ++a) axis[a] = m[a][k] / root;
  const float axisLen2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
  if (axisLen2 == 0.0f) return EncodeSolidColorBlock(pixels, out, real);

  // lo and hi become the outermost positions of the real pixels along the axis, measured from the
  // mean.
  float lo = 99999.0f, hi = -99999.0f;
  for (int i = 0; i < 16; ++i) {
    if (!real[i]) continue;
    float p = (axis[0] * x[i][0] + axis[1] * x[i][1] + axis[2] * x[i][2]) / axisLen2;
    if (p < lo) lo = p;
    if (p > hi) hi = p;
  }
  float P[3], Q[3];
  for (int c = 0; c < 3; ++c) {
    P[c] = mean[c] + lo * axis[c];
    Q[c] = mean[c] + hi * axis[c];
  }
  ClipEndpointsToCube(P, Q);
  WORD c0, c1;
  QuantizeEndpoints(P, Q, allReal, c0, c1);

  float dir[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
  const float d = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
  // The endpoints may round to the same 5:6:5 colour. With transparent pixels that still works, as
  // indices 0 and 3 are enough.
  if (d == 0.0f && allReal) return EncodeSolidColorBlock(pixels, out, real);
  DWORD indices = 0;
  for (int i = 15; i >= 0; --i) {
    DWORD index;
    if (!real[i]) {
      index = 3;
    } else if (d == 0.0f) {
      index = 0;
    } else {
      float own[3];
      ColorBytesToWeighted(pixels[i], own);
      float s = (dir[0] * (own[0] - P[0]) + dir[1] * (own[1] - P[1]) + dir[2] * (own[2] - P[2])) / d;
      if (allReal) {
        // Cuts the segment into four equal parts: s = 0.3 gives q = 1.2, entry 1, so index 2, the
        // mix nearer c0. The cap at 3 keeps s = 1 inside the table.
        float q = s * 4.0f;
        q = q < 0.0f ? 0.0f : (q > 3.0f ? 3.0f : q);
        index = kFourColorIndex[static_cast<int>(q)];
      } else {
        float q = s * 3.0f;
        q = q < 0.0f ? 0.0f : (q > 2.0f ? 2.0f : q);
        index = kThreeColorIndex[static_cast<int>(q)];
      }
    }
    indices = (indices << 2) | index;
  }
  StoreColorBlock(out, c0, c1, indices);
}

// The low bound lies above the high one in every channel, so no pixel matches the key and alpha is
// ignored.
void EncodeColorBlock(const DWORD* pixels, void* block) { FitColorBlock(pixels, block, 0xFFFFFFFFu, 0); }

void EncodeDxt1Block(const DWORD* pixels, void* block) {
  bool opaque[16];
  bool allOpaque = true;
  for (int i = 0; i < 16; ++i) {
    opaque[i] = (pixels[i] >> 24) >= 128;
    allOpaque = allOpaque && opaque[i];
  }
  if (allOpaque) return EncodeColorBlock(pixels, block);
  // The key is the lowest colour that no opaque pixel has, so only transparent pixels match it.
  auto taken = [&](DWORD color) {
    for (int i = 0; i < 16; ++i)
      if (opaque[i] && (pixels[i] & 0x00FFFFFFu) == color) return true;
    return false;
  };
  // At most 15 pixels are opaque here, so the search ends at 15 or below.
  DWORD key = 0;
  while (taken(key)) ++key;
  DWORD keyed[16];
  for (int i = 0; i < 16; ++i) keyed[i] = opaque[i] ? pixels[i] : key;
  FitColorBlock(keyed, block, key, key);
}

void EncodeDxt3Block(const DWORD* pixels, void* block) {
  BYTE* out = static_cast<BYTE*>(block);
  for (int row = 0; row < 4; ++row) {
    WORD w = 0;
    // Keeps the top four bits of alpha: 180 is stored as 11 and decodes to 187.
    for (int col = 0; col < 4; ++col) w |= static_cast<WORD>((pixels[row * 4 + col] >> 28) << (4 * col));
    StoreWord(out + 2 * row, w);
  }
  EncodeColorBlock(pixels, out + 8);
}

void EncodeDxt5Block(const DWORD* pixels, void* block) {
  BYTE* out = static_cast<BYTE*>(block);
  int alpha[16];
  int mx = 0, mn = 255;
  for (int i = 0; i < 16; ++i) {
    alpha[i] = static_cast<int>(pixels[i] >> 24);
    if (alpha[i] > mx) mx = alpha[i];
    if (alpha[i] < mn) mn = alpha[i];
  }
  int a0, a1;
  bool sixLevel = false;
  // When both 0 and 255 occur, the other mode can supply them as fixed levels, leaving the
  // endpoints to span only the values between.
  if (mx != 255 || mn != 0) {
    a0 = mx;
    a1 = mn;
  } else {
    int lo = 255, hi = 0;
    for (int a : alpha) {
      if (a != 0 && a < lo) lo = a;
      if (a != 255 && a > hi) hi = a;
    }
    // At most one distinct value lies strictly between 0 and 255, so there is no range to span and
    // the plain 255 to 0 ramp is used.
    if (lo >= hi) {
      a0 = 255;
      a1 = 0;
    } else {
      a0 = lo;
      a1 = hi;
      sixLevel = true;
    }
  }
  out[0] = static_cast<BYTE>(a0);
  out[1] = static_cast<BYTE>(a1);
  DWORD codes[16] = {};
  // Equal endpoints leave every code at 0, which decodes to a0, and avoid a division by zero.
  if (a0 != a1) {
    const int f = a0 - a1;
    const int n = sixLevel ? 5 : 7;
    for (int i = 0; i < 16; ++i) {
      if (sixLevel && alpha[i] == 0) {
        codes[i] = 6;
      } else if (sixLevel && alpha[i] == 255) {
        codes[i] = 7;
      } else {
        // Counts steps from a0, rounded to the nearest. With 200 and 60, alpha 180 gives (70 +
        // 140) / 140 = 1, stored as code 2. In six-level mode f is negative and the signs cancel.
        int b = ((f >> 1) + (a0 - alpha[i]) * n) / f;
        // Code 1 is the far endpoint, so the steps between are stored one higher.
        codes[i] = b >= n ? 1u : (b > 0 ? static_cast<DWORD>(b + 1) : 0u);
      }
    }
  }
  for (int half = 0; half < 2; ++half) {
    DWORD packed = 0;
    for (int i = 0; i < 8; ++i) packed |= codes[half * 8 + i] << (3 * i);
    for (int k = 0; k < 3; ++k) out[2 + 3 * half + k] = static_cast<BYTE>(packed >> (8 * k));
  }
  EncodeColorBlock(pixels, out + 8);
}
