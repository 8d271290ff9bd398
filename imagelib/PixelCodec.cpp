/*
 * Converts rows of a boxed region between packed, palettised, YUV or DXT storage and straight
 * float RGBA. CreatePixelCodec checks the box and picks a codec: the plain formats pair a row
 * reader and a row writer from a table and touch the surface at once, while YUV and DXT go through
 * a cache of one row or one block row. A cached write reaches the surface only when another row or
 * block row is made current or when the codec is destroyed, so the codec must be deleted before
 * its output is used. The base constructor sets up the geometry, palette, colour key and rounding
 * table that the row functions share.
 */
#include "imagelib/PixelCodec.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "imagelib/DxtBlock.h"

// LoadPixel and StorePixel copy raw bytes to and from the low end of an integer, so the shifts in
// the layouts hold only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixel rows are stored little-endian");

// clang-format off
const float PixelDitherMatrix[4][4] = {
    {31 / 32.0f, 15 / 32.0f, 27 / 32.0f, 11 / 32.0f},
    { 7 / 32.0f, 23 / 32.0f,  3 / 32.0f, 19 / 32.0f},
    {25 / 32.0f,  9 / 32.0f, 29 / 32.0f, 13 / 32.0f},
    { 1 / 32.0f, 17 / 32.0f,  5 / 32.0f, 21 / 32.0f},
};
// Has the shape of the dither matrix so that OffsetTable can point at either. The dither entries
// are the odd multiples of 1/32 and average 0.5 too. As every offset lies strictly between 0 and
// 1, an exact stored level such as 5 becomes at most 5.97 and truncates back to 5 under both
// tables.
const float PixelRoundTable[4][4] = {
    {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f},
};
// clang-format on

namespace {

// The colour key and the 8-bit channels are scaled by this same factor, which the exact comparison
// in ApplyColorKey depends on.
constexpr float kInv255 = 1.0f / 255.0f;

// Unsigned field: trunc(v * max + offset), saturated to the field so out-of-range values cannot wrap.
inline DWORD QuantizeUnsigned(float v, float max, float offset) {
  // With max 31, v = 0.5 gives 15.5: the plain offset makes it 16, while dithering yields 15 or 16
  // depending on the pixel's position.
  float t = v * max + offset;
  // The negated test also catches NaN, which would otherwise reach the integer cast with an
  // undefined result.
  if (!(t >= 0.0f)) return 0;
  if (t >= max) return static_cast<DWORD>(max);
  return static_cast<DWORD>(t);
}

// Signed field: rounded symmetrically about 0 so that every stored value survives a round trip.
inline int32_t QuantizeSigned(float v, float scale, float offset) {
  float t = v * scale;
  t = t >= 0.0f ? t + offset : t - offset;
  // The range is that of two's complement. For 8 bits the scale is 128, so 1.0 saturates to 127
  // and -1.0 is stored as -128; NaN fails the first test and becomes the minimum.
  const float lo = -scale, hi = scale - 1.0f;
  if (!(t >= lo)) return static_cast<int32_t>(lo);
  if (t >= hi) return static_cast<int32_t>(hi);
  return static_cast<int32_t>(t);
}

// Needs v already masked to its field. For 5 bits, 0x1F ^ 0x10 is 0x0F, and subtracting 0x10 gives
// -1; 0x0F becomes 0x1F and then 15 again.
inline int32_t SignExtend(DWORD v, int bits) {
  const DWORD sign = 1u << (bits - 1);
  return static_cast<int32_t>((v ^ sign) - sign);
}

template <int Bytes>
inline DWORD LoadPixel(const BYTE* p) {
  // Zeroed first because a pixel of one to three bytes fills only the low part. The copy needs no
  // alignment and never reads past the pixel, which matters for the last 24-bit pixel of a row.
  DWORD v = 0;
  std::memcpy(&v, p, Bytes);
  return v;
}
template <int Bytes>
inline void StorePixel(BYTE* p, DWORD v) {
  // Writes exactly Bytes bytes, so a 24-bit store leaves the first byte of the next pixel alone.
  std::memcpy(p, &v, Bytes);
}

// ---- Channel layouts of the plain formats ----

enum FieldType { kOne, kZero, kUnsigned, kSigned, kSignedEven };
// The shift counts from the low bit of the loaded pixel, so the field at shift 0 starts in the
// first byte in memory.
struct Field {
  int shift;
  int bits;
  FieldType type;
};
constexpr Field U(int shift, int bits) { return {shift, bits, kUnsigned}; }
constexpr Field S(int shift, int bits) { return {shift, bits, kSigned}; }
// Channels without storage: reading gives the constant 1 or 0, writing contributes no bits. Unused
// bits, such as the top byte of X8R8G8B8, are therefore written as 0.
constexpr Field One{0, 0, kOne};
constexpr Field Zero{0, 0, kZero};

// clang-format off
#define PIXEL_LAYOUT(name, bytes, r, g, b, a) \
  struct name { static constexpr int Bytes = bytes; static constexpr Field F[4] = {r, g, b, a}; };
// Fields are given in the order R, G, B, A, and both ReadLayout and WriteLayout index F that way.
// The signed formats put their first component in R and their second in G.
PIXEL_LAYOUT(LayoutR8G8B8,    3, U(16, 8), U(8, 8), U(0, 8), One)
PIXEL_LAYOUT(LayoutA8R8G8B8,  4, U(16, 8), U(8, 8), U(0, 8), U(24, 8))
PIXEL_LAYOUT(LayoutX8R8G8B8,  4, U(16, 8), U(8, 8), U(0, 8), One)
PIXEL_LAYOUT(LayoutR5G6B5,    2, U(11, 5), U(5, 6), U(0, 5), One)
PIXEL_LAYOUT(LayoutX1R5G5B5,  2, U(10, 5), U(5, 5), U(0, 5), One)
PIXEL_LAYOUT(LayoutA1R5G5B5,  2, U(10, 5), U(5, 5), U(0, 5), U(15, 1))
PIXEL_LAYOUT(LayoutA4R4G4B4,  2, U(8, 4),  U(4, 4), U(0, 4), U(12, 4))
PIXEL_LAYOUT(LayoutR3G3B2,    1, U(5, 3),  U(2, 3), U(0, 2), One)
PIXEL_LAYOUT(LayoutA8,        1, One,      One,     One,     U(0, 8))
PIXEL_LAYOUT(LayoutA8R3G3B2,  2, U(5, 3),  U(2, 3), U(0, 2), U(8, 8))
PIXEL_LAYOUT(LayoutX4R4G4B4,  2, U(8, 4),  U(4, 4), U(0, 4), One)
PIXEL_LAYOUT(LayoutV8U8,      2, S(0, 8),  S(8, 8), Zero,    One)
PIXEL_LAYOUT(LayoutL6V5U5,    2, S(0, 5),  S(5, 5), Zero,    U(10, 6))
PIXEL_LAYOUT(LayoutX8L8V8U8,  4, S(0, 8),  S(8, 8), Zero,    U(16, 8))
PIXEL_LAYOUT(LayoutQ8W8V8U8,  4, S(0, 8),  S(8, 8), S(16, 8), S(24, 8))
PIXEL_LAYOUT(LayoutV16U16,    4, S(0, 16), S(16, 16), Zero,  One)
PIXEL_LAYOUT(LayoutW11V11U10, 4, S(0, 10), S(10, 11), (Field{21, 11, kSignedEven}), One)
#undef PIXEL_LAYOUT
// clang-format on

struct RowArgs {
  const float* offsets;  // one row of the offset table
  UINT phase;            // the slice, which shifts the table's columns
  const FloatPixel* palette;
};

template <class L>
inline float ReadField(DWORD px, int i) {
  constexpr const Field* f = L::F;
  switch (f[i].type) {
    case kOne:
      return 1.0f;
    case kZero:
      return 0.0f;
    case kUnsigned: {
      // Full scale is the largest code, so a 5-bit 31 reads as 1.0.
      const float scale = 1.0f / static_cast<float>((1u << f[i].bits) - 1);
      return static_cast<float>((px >> f[i].shift) & ((1u << f[i].bits) - 1)) * scale;
    }
    default: {
      // Full scale is the magnitude of the most negative code: in 8 bits -128 reads as -1.0 and
      // 127 as 0.992. QuantizeSigned multiplies by the same power of two, so the two are inverses.
      const float scale = 1.0f / static_cast<float>(1u << (f[i].bits - 1));
      return static_cast<float>(SignExtend((px >> f[i].shift) & ((1u << f[i].bits) - 1), f[i].bits)) * scale;
    }
  }
}

template <class L>
inline DWORD WriteField(float v, int i, float offset) {
  constexpr const Field* f = L::F;
  // A shift by 32 would be undefined, hence the separate case for a full-width field.
  const DWORD mask = f[i].bits >= 32 ? 0xFFFFFFFFu : (1u << f[i].bits) - 1;
  switch (f[i].type) {
    case kOne:
    case kZero:
      return 0;
    case kUnsigned:
      return (QuantizeUnsigned(v, static_cast<float>((1u << f[i].bits) - 1), offset) & mask) << f[i].shift;
    case kSigned:
      // A negative value carries ones in all its upper bits. Masking keeps -3 in an 8-bit field as
      // 0xFD; without it those ones would overwrite the fields above.
      return (static_cast<DWORD>(QuantizeSigned(v, static_cast<float>(1u << (f[i].bits - 1)), offset)) & mask)
             << f[i].shift;
    default:
      // Also clears the lowest bit of the field, so 5 is stored as 4 and -3 as -4.
      return (static_cast<DWORD>(QuantizeSigned(v, static_cast<float>(1u << (f[i].bits - 1)), offset)) & mask & ~1u)
             << f[i].shift;
  }
}

template <class L>
void ReadLayout(const BYTE* src, UINT n, FloatPixel* out, const RowArgs&) {
  for (UINT x = 0; x < n; ++x, src += L::Bytes) {
    const DWORD px = LoadPixel<L::Bytes>(src);
    out[x] = {ReadField<L>(px, 0), ReadField<L>(px, 1), ReadField<L>(px, 2), ReadField<L>(px, 3)};
  }
}

template <class L>
void WriteLayout(BYTE* dst, UINT n, const FloatPixel* in, const RowArgs& a) {
  for (UINT x = 0; x < n; ++x, dst += L::Bytes) {
    // All four channels of a pixel share one offset. The column counts from the left of the box,
    // and adding the slice number shifts the pattern sideways from slice to slice.
    const float o = a.offsets[(x + a.phase) & 3];
    const DWORD px = WriteField<L>(in[x].R, 0, o) | WriteField<L>(in[x].G, 1, o) | WriteField<L>(in[x].B, 2, o) |
                     WriteField<L>(in[x].A, 3, o);
    StorePixel<L::Bytes>(dst, px);
  }
}

// ---- Luminance ----

inline float Luminance(const FloatPixel& p) { return 0.2125f * p.R + 0.7154f * p.G + 0.0721f * p.B; }

template <int Bytes, int LBits, int ABits>
void ReadLuminance(const BYTE* src, UINT n, FloatPixel* out, const RowArgs&) {
  const float ls = 1.0f / static_cast<float>((1u << LBits) - 1);
  // With no alpha bits the divisor would be zero, so the scale is left unused and alpha reads as
  // 1.
  const float as = ABits ? 1.0f / static_cast<float>((1u << ABits) - 1) : 0.0f;
  for (UINT x = 0; x < n; ++x, src += Bytes) {
    const DWORD px = LoadPixel<Bytes>(src);
    const float l = static_cast<float>(px & ((1u << LBits) - 1)) * ls;
    // Luminance is in the low bits with alpha directly above it. In A4L4 the byte 0xF8 gives l =
    // 8/15 and alpha = 15/15.
    const float al = ABits ? static_cast<float>((px >> LBits) & ((1u << ABits) - 1)) * as : 1.0f;
    out[x] = {l, l, l, al};
  }
}

template <int Bytes, int LBits, int ABits>
void WriteLuminance(BYTE* dst, UINT n, const FloatPixel* in, const RowArgs& a) {
  const float lmax = static_cast<float>((1u << LBits) - 1);
  const float amax = static_cast<float>((1u << ABits) - 1);
  for (UINT x = 0; x < n; ++x, dst += Bytes) {
    const float o = a.offsets[(x + a.phase) & 3];
    // The luminance weights add up to 1, so a grey pixel produced by ReadLuminance returns to the
    // level it came from.
    DWORD px = QuantizeUnsigned(Luminance(in[x]), lmax, o);
    if (ABits) px |= QuantizeUnsigned(in[x].A, amax, o) << LBits;
    StorePixel<Bytes>(dst, px);
  }
}

// ---- Palette ----

void ReadP8(const BYTE* src, UINT n, FloatPixel* out, const RowArgs& a) {
  // A byte index cannot leave the 256 entries, so no range check is needed.
  for (UINT x = 0; x < n; ++x) out[x] = a.palette[src[x]];
}

void ReadA8P8(const BYTE* src, UINT n, FloatPixel* out, const RowArgs& a) {
  for (UINT x = 0; x < n; ++x, src += 2) {
    const FloatPixel& e = a.palette[src[0]];
    // Alpha comes from the pixel's second byte; the alpha of the palette entry is ignored.
    out[x] = {e.R, e.G, e.B, static_cast<float>(src[1]) * kInv255};
  }
}

// Linear search by squared distance through all 256 entries for every pixel written. P8 can
// express alpha only through the chosen entry and so includes it in the distance; A8P8 stores
// alpha itself and matches on colour alone.
template <bool WithAlpha>
BYTE NearestEntry(const FloatPixel* palette, const FloatPixel& p) {
  int best = 0;
  float bestDistance = INFINITY;
  for (int i = 0; i < 256; ++i) {
    const float dr = palette[i].R - p.R, dg = palette[i].G - p.G, db = palette[i].B - p.B;
    float d = dr * dr + dg * dg + db * db;
    if (WithAlpha) {
      const float da = palette[i].A - p.A;
      d += da * da;
    }
    // The strict comparison keeps the lowest index among equal entries. With no palette supplied
    // all entries are the same white, so the result is 0.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<BYTE>(best);
}

void WriteP8(BYTE* dst, UINT n, const FloatPixel* in, const RowArgs& a) {
  // The rounding offsets are not used here: palette indices are matched, not dithered.
  for (UINT x = 0; x < n; ++x) dst[x] = NearestEntry<true>(a.palette, in[x]);
}

void WriteA8P8(BYTE* dst, UINT n, const FloatPixel* in, const RowArgs& a) {
  for (UINT x = 0; x < n; ++x, dst += 2) {
    dst[0] = NearestEntry<false>(a.palette, in[x]);
    dst[1] = static_cast<BYTE>(QuantizeUnsigned(in[x].A, 255.0f, a.offsets[(x + a.phase) & 3]));
  }
}

using RowReader = void (*)(const BYTE*, UINT, FloatPixel*, const RowArgs&);
using RowWriter = void (*)(BYTE*, UINT, const FloatPixel*, const RowArgs&);

// The bits value sets BytesPerPixel in the base class and must agree with the byte count built
// into the reader and writer, or rows would start at the wrong column.
struct PlainFormat {
  D3DFORMAT format;
  UINT bits;
  UINT kind;
  RowReader read;
  RowWriter write;
};

#define LAYOUT(fmt, bits, kind) \
  { D3DFMT_##fmt, bits, kind, ReadLayout<Layout##fmt>, WriteLayout<Layout##fmt> }
const PlainFormat kPlainFormats[] = {
    LAYOUT(R8G8B8, 24, PixelCodecUnsigned),
    LAYOUT(A8R8G8B8, 32, PixelCodecUnsigned),
    LAYOUT(X8R8G8B8, 32, PixelCodecUnsigned),
    LAYOUT(R5G6B5, 16, PixelCodecUnsigned),
    LAYOUT(X1R5G5B5, 16, PixelCodecUnsigned),
    LAYOUT(A1R5G5B5, 16, PixelCodecUnsigned),
    LAYOUT(A4R4G4B4, 16, PixelCodecUnsigned),
    LAYOUT(R3G3B2, 8, PixelCodecUnsigned),
    LAYOUT(A8, 8, PixelCodecUnsigned),
    LAYOUT(A8R3G3B2, 16, PixelCodecUnsigned),
    LAYOUT(X4R4G4B4, 16, PixelCodecUnsigned),
    {D3DFMT_A8P8, 16, PixelCodecPalette, ReadA8P8, WriteA8P8},
    {D3DFMT_P8, 8, PixelCodecPalette, ReadP8, WriteP8},
    {D3DFMT_L8, 8, PixelCodecUnsigned, ReadLuminance<1, 8, 0>, WriteLuminance<1, 8, 0>},
    {D3DFMT_A8L8, 16, PixelCodecUnsigned, ReadLuminance<2, 8, 8>, WriteLuminance<2, 8, 8>},
    {D3DFMT_A4L4, 8, PixelCodecUnsigned, ReadLuminance<1, 4, 4>, WriteLuminance<1, 4, 4>},
    LAYOUT(V8U8, 16, PixelCodecSigned),
    LAYOUT(L6V5U5, 16, PixelCodecSigned),
    LAYOUT(X8L8V8U8, 32, PixelCodecSigned),
    LAYOUT(Q8W8V8U8, 32, PixelCodecSigned),
    LAYOUT(V16U16, 32, PixelCodecSigned),
    LAYOUT(W11V11U10, 32, PixelCodecSigned),
};
#undef LAYOUT

// Ordered, and small enough that widening to whole blocks or pixel pairs cannot wrap.
bool BoxValid(const ImageBox& b) {
  // Right may be as large as 0x80000000, and rounding it up to a block adds at most 3, which still
  // fits in 32 bits. Empty boxes pass, as equal edges are allowed.
  constexpr UINT kLargest = 0x80000000u;
  return b.Left <= b.Right && b.Top <= b.Bottom && b.Front <= b.Back && b.Right <= kLargest && b.Bottom <= kLargest &&
         b.Back <= kLargest;
}

// ---- Plain formats ----

class PlainCodec final : public PixelCodec {
 public:
  PlainCodec(const ImageRegion& region, const PlainFormat& f)
      : PixelCodec(region, f.bits, f.kind, TRUE), read_(f.read), write_(f.write) {}

  void ReadRow(UINT y, UINT z, FloatPixel* out) override {
    const RowArgs args{OffsetTable[y & 3], z, Palette};
    read_(RowAddress(y, z), Width, out, args);
    // Keying happens on reading only, after conversion, so it works on float values whatever the
    // format.
    if (HasColorKey) ApplyColorKey(out);
  }
  void WriteRow(UINT y, UINT z, const FloatPixel* in) override {
    const RowArgs args{OffsetTable[y & 3], z, Palette};
    write_(RowAddress(y, z), Width, in, args);
  }

 private:
  BYTE* RowAddress(UINT y, UINT z) const {
    // Pixels already points at the first pixel of the box for packed formats, so y and z are used
    // without adding Box. The casts make the products size_t before they are formed.
    return Pixels + static_cast<size_t>(z) * SlicePitch + static_cast<size_t>(y) * RowPitch;
  }
  RowReader read_;
  RowWriter write_;
};

std::unique_ptr<FloatPixel[]> AllocatePixels(size_t n) {
  // At least one element is requested, so an empty box still gets a buffer and a null result means
  // that allocation failed.
  std::unique_ptr<FloatPixel[]> p(new (std::nothrow) FloatPixel[n ? n : 1]);
  if (p) std::memset(p.get(), 0, sizeof(FloatPixel) * (n ? n : 1));
  return p;
}

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline DWORD ToByte(float v) {
  const float t = v * 255.0f + 0.5f;
  if (!(t >= 0.0f)) return 0;
  return t >= 255.0f ? 255u : static_cast<DWORD>(t);
}

// ---- UYVY and YUY2: one cached row, widened to whole pixel pairs ----

class YuvCodec final : public PixelCodec {
 public:
  explicit YuvCodec(const ImageRegion& region) : PixelCodec(region, 16, PixelCodecUnsigned, FALSE) {
    // Two neighbouring pixels share one pair of chroma bytes, so the cache must start and end on
    // even columns: a box from 3 to 7 is cached as 2 to 8.
    spanLeft_ = Box.Left & ~1u;
    spanRight_ = Box.Right + (Box.Right & 1u);
    cache_ = AllocatePixels(spanRight_ - spanLeft_);
    lumaFirst_ = Format == D3DFMT_YUY2;
  }
  ~YuvCodec() override {
    // The last row written has no later MakeCurrent to flush it, so it is encoded here. The
    // surface must still exist at this point.
    if (cache_ && dirty_) Encode();
  }

  void ReadRow(UINT y, UINT z, FloatPixel* out) override {
    if (!cache_) return;
    // The base class leaves Box unchanged for unpacked formats, so surface coordinates are formed
    // here.
    MakeCurrent(Box.Top + y, Box.Front + z, false);
    std::memcpy(out, &cache_[Box.Left - spanLeft_], sizeof(FloatPixel) * Width);
    if (HasColorKey) ApplyColorKey(out);
  }
  void WriteRow(UINT y, UINT z, const FloatPixel* in) override {
    if (!cache_) return;
    MakeCurrent(Box.Top + y, Box.Front + z, true);
    std::memcpy(&cache_[Box.Left - spanLeft_], in, sizeof(FloatPixel) * Width);
    dirty_ = true;
  }

 private:
  BYTE* RowAddress() const {
    return Pixels + static_cast<size_t>(slice_) * SlicePitch + static_cast<size_t>(row_) * RowPitch +
           static_cast<size_t>(spanLeft_) * 2;
  }

  void MakeCurrent(UINT row, UINT slice, bool forWrite) {
    if (valid_ && row == row_ && slice == slice_) return;
    // Must come before row_ and slice_ change, because Encode takes its destination from them.
    if (valid_ && dirty_) Encode();
    row_ = row;
    slice_ = slice;
    valid_ = true;
    dirty_ = false;
    const bool covered = Box.Left == spanLeft_ && Box.Right == spanRight_;
    // Decoding can be skipped only if the coming write replaces every cached pixel. With a box
    // starting at column 3, column 2 has to be loaded, or the write-back would replace it with
    // stale data.
    if (!(forWrite && covered)) Decode();
  }

  void Decode() {
    const BYTE* p = RowAddress();
    for (UINT x = 0; x < spanRight_ - spanLeft_; x += 2, p += 4) {
      // Four bytes hold two pixels: y0 u y1 v when luma comes first, otherwise u y0 v y1.
      const int y0 = lumaFirst_ ? p[0] : p[1], u = lumaFirst_ ? p[1] : p[0];
      const int y1 = lumaFirst_ ? p[2] : p[3], v = lumaFirst_ ? p[3] : p[2];
      for (int k = 0; k < 2; ++k) {
        // Luma runs from 16 to 235 and chroma is centred on 128: y = 235 with u = v = 128 gives
        // 219 * 0.00456621, about 1.0, in all three channels. Other combinations can fall outside
        // 0 to 1, hence the clamping.
        const float y = static_cast<float>((k ? y1 : y0) - 16) * 0.00456621f;
        const float r = y + static_cast<float>(v - 128) * 0.00625893f;
        const float g = y - static_cast<float>(u - 128) * 0.00153632f - static_cast<float>(v - 128) * 0.00318811f;
        const float b = y + static_cast<float>(u - 128) * 0.00791071f;
        cache_[x + k] = {Clamp01(r), Clamp01(g), Clamp01(b), 1.0f};
      }
    }
  }

  static BYTE Limit(float v) {
    const float r = std::nearbyint(v);
    if (!(r >= 0.0f)) return 0;
    return static_cast<BYTE>(r > 255.0f ? 255 : static_cast<int>(r));
  }

  void Encode() {
    BYTE* p = RowAddress();
    for (UINT x = 0; x < spanRight_ - spanLeft_; x += 2, p += 4) {
      const FloatPixel& a = cache_[x];
      const FloatPixel& b = cache_[x + 1];
      const BYTE y0 = Limit(16.0f + std::nearbyint(65.481f * a.R + 128.553f * a.G + 24.966f * a.B + 0.5f));
      const BYTE y1 = Limit(16.0f + std::nearbyint(65.481f * b.R + 128.553f * b.G + 24.966f * b.B + 0.5f));
      // Both chroma bytes come from the first pixel of the pair; the second contributes only its
      // luma.
      const BYTE u = Limit(128.0f + std::nearbyint(112.0f * a.B - 74.203f * a.G - 37.797f * a.R + 0.5f));
      const BYTE v = Limit(128.0f + std::nearbyint(112.0f * a.R - 93.786f * a.G - 18.214f * a.B + 0.5f));
      if (lumaFirst_) {
        p[0] = y0, p[1] = u, p[2] = y1, p[3] = v;
      } else {
        p[0] = u, p[1] = y0, p[2] = v, p[3] = y1;
      }
    }
    dirty_ = false;
  }

  std::unique_ptr<FloatPixel[]> cache_;
  UINT spanLeft_ = 0, spanRight_ = 0;
  UINT row_ = 0, slice_ = 0;
  bool valid_ = false, dirty_ = false, lumaFirst_ = false;
};

// ---- DXT1 to DXT5: one cached block row of four pixel rows ----

class DxtCodec final : public PixelCodec {
 public:
  explicit DxtCodec(const ImageRegion& region) : PixelCodec(region, 16, PixelCodecUnsigned, FALSE) {
    // Widened outwards to whole blocks of four: a box from 5 to 10 is cached as 4 to 12.
    spanLeft_ = Box.Left & ~3u;
    spanRight_ = (Box.Right + 3u) & ~3u;
    spanWidth_ = spanRight_ - spanLeft_;
    cache_ = AllocatePixels(static_cast<size_t>(spanWidth_) * 4);
    blockBytes_ = Format == D3DFMT_DXT1 ? 8 : 16;
    premultiplied_ = Format == D3DFMT_DXT2 || Format == D3DFMT_DXT4;
    const UINT w = region.Extent.Right, h = region.Extent.Bottom;
    // Derived from the whole surface, not the box: a surface one or two pixels wide or high still
    // fills 4 x 4 blocks, and Encode uses these masks to repeat its real pixels.
    columnMask_ = w == 1 ? 0 : (w == 2 ? 1 : 3);
    rowMask_ = h == 1 ? 0 : (h == 2 ? 1 : 3);
  }
  ~DxtCodec() override {
    if (cache_ && dirty_) Encode();
  }

  void ReadRow(UINT y, UINT z, FloatPixel* out) override {
    if (!cache_) return;
    const UINT row = Box.Top + y;
    // For Box.Top = 6 and y = 3 the surface row is 9: block row 8 is made current and cache row 1
    // is copied.
    MakeCurrent(row & ~3u, Box.Front + z, false);
    std::memcpy(out, &cache_[(row & 3) * spanWidth_ + (Box.Left - spanLeft_)], sizeof(FloatPixel) * Width);
    if (HasColorKey) ApplyColorKey(out);
  }
  void WriteRow(UINT y, UINT z, const FloatPixel* in) override {
    if (!cache_) return;
    const UINT row = Box.Top + y;
    MakeCurrent(row & ~3u, Box.Front + z, true);
    std::memcpy(&cache_[(row & 3) * spanWidth_ + (Box.Left - spanLeft_)], in, sizeof(FloatPixel) * Width);
    dirty_ = true;
  }

 private:
  BYTE* BlockAddress(UINT blockColumn) const {
    // RowPitch spans a block row here, so the pixel row is divided by 4 first.
    return Pixels + static_cast<size_t>(slice_) * SlicePitch + static_cast<size_t>(top_ / 4) * RowPitch +
           static_cast<size_t>(spanLeft_ / 4 + blockColumn) * blockBytes_;
  }

  void MakeCurrent(UINT top, UINT slice, bool forWrite) {
    if (valid_ && top == top_ && slice == slice_) return;
    if (valid_ && dirty_) Encode();
    // Skipping the decode is safe only when all four rows of every block will be overwritten before
    // the block row is written back, and the surface below holds nothing of ours yet.
    const bool coversColumns = Box.Left == spanLeft_ && Box.Right == spanRight_;
    const bool coversRows = Box.Top <= top && top + 4 <= Box.Bottom;
    // Slice in the high half and row in the low half, so one comparison orders positions through
    // the volume.
    const uint64_t order = (static_cast<uint64_t>(slice) << 32) | top;
    // The first call needs its own test, since its order may be 0 and lowest_ also starts at 0.
    // Going back to an earlier block row is not fresh and forces a decode, which preserves rows
    // written there before.
    const bool fresh = !valid_ || order > lowest_;
    if (fresh) lowest_ = order;
    top_ = top;
    slice_ = slice;
    valid_ = true;
    dirty_ = false;
    if (!(forWrite && coversColumns && coversRows && fresh)) Decode();
  }

  void Decode() {
    DWORD argb[16];
    for (UINT bx = 0; bx < spanWidth_ / 4; ++bx) {
      const BYTE* block = BlockAddress(bx);
      if (Format == D3DFMT_DXT1)
        DecodeDxt1Block(block, argb);
      else if (Format == D3DFMT_DXT2 || Format == D3DFMT_DXT3)
        DecodeDxt3Block(block, argb);
      else
        DecodeDxt5Block(block, argb);
      for (int i = 0; i < 16; ++i) {
        const DWORD c = argb[i];
        FloatPixel p = {static_cast<float>((c >> 16) & 0xFF) * kInv255, static_cast<float>((c >> 8) & 0xFF) * kInv255,
                        static_cast<float>(c & 0xFF) * kInv255, static_cast<float>(c >> 24) * kInv255};
        if (premultiplied_) Unpremultiply(p);
        // Pixel i of a block lies at row i / 4 and column i % 4: for bx = 2 and i = 6 that is
        // cache row 1, column 10.
        cache_[(i / 4) * spanWidth_ + bx * 4 + (i % 4)] = p;
      }
    }
  }

  // The cache holds straight colour, so stored colour is divided by alpha: 0.25 at alpha 0.5
  // becomes 0.5. At alpha 0 the colour cannot be recovered and is set to black; a channel at or
  // above alpha becomes 1 instead of exceeding it.
  static void Unpremultiply(FloatPixel& p) {
    if (p.A == 0.0f) {
      p.R = p.G = p.B = 0.0f;
    } else if (p.A < 1.0f) {
      for (float* c : {&p.R, &p.G, &p.B}) *c = p.A > *c ? *c / p.A : 1.0f;
    }
  }

  void Encode() {
    DWORD argb[16];
    for (UINT bx = 0; bx < spanWidth_ / 4; ++bx) {
      for (int i = 0; i < 16; ++i) {
        // On a surface two pixels wide the columns read are 0, 1, 0, 1, so padding that no caller
        // wrote does not influence the block's colours.
        const UINT r = (i / 4) & rowMask_, c = (i % 4) & columnMask_;
        FloatPixel p = cache_[r * spanWidth_ + bx * 4 + c];
        if (premultiplied_) {
          p.R *= p.A;
          p.G *= p.A;
          p.B *= p.A;
        }
        argb[i] = (ToByte(p.A) << 24) | (ToByte(p.R) << 16) | (ToByte(p.G) << 8) | ToByte(p.B);
      }
      BYTE* block = BlockAddress(bx);
      if (Format == D3DFMT_DXT1)
        EncodeDxt1Block(argb, block);
      else if (Format == D3DFMT_DXT2 || Format == D3DFMT_DXT3)
        EncodeDxt3Block(argb, block);
      else
        EncodeDxt5Block(argb, block);
    }
    // Keeps the destructor and the next MakeCurrent from encoding the same data twice.
    dirty_ = false;
  }

  std::unique_ptr<FloatPixel[]> cache_;
  UINT spanLeft_ = 0, spanRight_ = 0, spanWidth_ = 0;
  UINT top_ = 0, slice_ = 0;
  uint64_t lowest_ = 0;  // the furthest (slice, block row) made current so far
  UINT blockBytes_ = 16, columnMask_ = 3, rowMask_ = 3;
  bool valid_ = false, dirty_ = false, premultiplied_ = false;
};

}  // namespace

PixelCodec::PixelCodec(const ImageRegion& region, UINT bitsPerPixel, UINT kind, BOOL packed)
    : Format(region.Format),
      Kind(kind == PixelCodecPalette ? PixelCodecUnsigned : kind),
      Packed(packed),
      HasColorKey(region.ColorKey != 0),
      Pixels(static_cast<BYTE*>(region.Pixels)),
      OffsetTable(region.Dither ? PixelDitherMatrix : PixelRoundTable),
      HasPalette(kind == PixelCodecPalette),
      Box(region.Box),
      RowPitch(region.RowPitch),
      SlicePitch(region.SlicePitch) {
  const D3DCOLOR key = region.ColorKey;
  KeyColor = {static_cast<float>((key >> 16) & 0xFF) * kInv255, static_cast<float>((key >> 8) & 0xFF) * kInv255,
              static_cast<float>(key & 0xFF) * kInv255, static_cast<float>(key >> 24) * kInv255};
  // The entries are copied and converted, so the caller's palette is not used after construction.
  // Without a palette every index reads as opaque white.
  for (int i = 0; i < 256; ++i) {
    if (region.Palette) {
      const PaletteColor& e = region.Palette[i];
      Palette[i] = {e.Red * kInv255, e.Green * kInv255, e.Blue * kInv255, e.Alpha * kInv255};
    } else {
      Palette[i] = {1.0f, 1.0f, 1.0f, 1.0f};
    }
  }
  Width = Box.Right - Box.Left;
  Height = Box.Bottom - Box.Top;
  Depth = Box.Back - Box.Front;
  BytesPerPixel = bitsPerPixel / 8;
  RowBytes = Width * BytesPerPixel;
  if (packed) {
    // The offset needs the original Box and the sizes computed above, so Box is rebased only
    // afterwards. A null pointer is left null.
    if (Pixels)
      Pixels += static_cast<size_t>(Box.Front) * SlicePitch + static_cast<size_t>(Box.Top) * RowPitch +
                static_cast<size_t>(Box.Left) * BytesPerPixel;
    Box = {0, 0, Width, Height, 0, Depth};
  }
}

void PixelCodec::ReadRow(UINT, UINT, FloatPixel*) {}
void PixelCodec::WriteRow(UINT, UINT, const FloatPixel*) {}

void PixelCodec::ApplyColorKey(FloatPixel* row) const {
  for (UINT x = 0; x < Width; ++x) {
    FloatPixel& p = row[x];
    // Exact float comparison including alpha. An 8-bit channel matches because both sides multiply
    // the same byte by the same factor.
    if (p.R == KeyColor.R && p.G == KeyColor.G && p.B == KeyColor.B && p.A == KeyColor.A) p = {0, 0, 0, 0};
  }
}

PixelCodec* CreatePixelCodec(const ImageRegion& region) {
  // Checked before any codec is built, because the constructors subtract the edges and would wrap
  // on a reversed box. The caller owns the returned codec and must delete it.
  if (!BoxValid(region.Box)) return nullptr;
  for (const PlainFormat& f : kPlainFormats)
    if (f.format == region.Format) return new (std::nothrow) PlainCodec(region, f);
  PixelCodec* codec = nullptr;
  switch (region.Format) {
    case D3DFMT_UYVY:
    case D3DFMT_YUY2:
      codec = new (std::nothrow) YuvCodec(region);
      break;
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      codec = new (std::nothrow) DxtCodec(region);
      break;
    default:
      break;
  }
  return codec;
}
