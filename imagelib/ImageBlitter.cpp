/*
 * Copies a box of pixels from one image to another, converting the format and resizing by one of
 * several filters. Blit checks its arguments, makes a codec for either side and keeps them, with
 * the filter, in members that the private strategies read. The strategies are tried in a fixed
 * order, and a failure result hands control to the next one. Apart from raw copies and an integer
 * shortcut for halving, pixels travel as rows of floats from ReadRow through a weighting step to
 * WriteRow. The codecs live for one call and are deleted before Blit returns.
 */
#include "imagelib/ImageBlitter.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "imagelib/PixelFormat.h"

namespace {

// Used in two places: triangle contributions up to this size are dropped, and a destination row
// whose weights add up to within this distance of 1 counts as complete.
constexpr float kWeightEpsilon = 0.00001f;

using Row = std::vector<FloatPixel>;

// Equal edges count as ordered, so an empty box gets past this test and the strategies have to
// cope with zero sizes.
bool BoxOrdered(const ImageBox& b) { return b.Left <= b.Right && b.Top <= b.Bottom && b.Front <= b.Back; }

bool SameSize(const PixelCodec& a, const PixelCodec& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Depth == b.Depth;
}
bool Empty(const PixelCodec& c) { return c.Width == 0 || c.Height == 0 || c.Depth == 0; }

// Adds no Box offset, so it suits codecs whose Pixels already points at the first pixel of the
// box. The DXT branch of CopySameFormat adds the offsets itself. The casts make the products
// size_t wide.
BYTE* RowAt(const PixelCodec& c, UINT y, UINT z) {
  return c.Pixels + static_cast<size_t>(z) * c.SlicePitch + static_cast<size_t>(y) * c.RowPitch;
}

inline void AddScaled(FloatPixel& acc, float w, const FloatPixel& p) {
  acc.R += w * p.R;
  acc.G += w * p.G;
  acc.B += w * p.B;
  acc.A += w * p.A;
}

// A box reduction halves each axis, or keeps an axis that is 1 on both sides.
bool Halves(UINT source, UINT destination) { return destination == source / 2 || (source == 1 && destination == 1); }

// ---- Integer 2 x 2 box reduction ----

struct FastField {
  // Lowest bit and width of one channel: {11, 5} covers bits 11 to 15.
  int shift, bits;
};
struct FastLayout {
  D3DFORMAT format;
  int bytes;
  // Number of entries in use in fields. Bits that no field covers, such as the top byte of
  // X8R8G8B8, come out as zero.
  int count;
  FastField fields[4];
};
// clang-format off
const FastLayout kFastLayouts[] = {
    {D3DFMT_A8R8G8B8, 4, 4, {{24, 8}, {16, 8}, {8, 8}, {0, 8}}},
    {D3DFMT_X8R8G8B8, 4, 3, {{16, 8}, {8, 8}, {0, 8}}},
    {D3DFMT_R5G6B5,   2, 3, {{11, 5}, {5, 6}, {0, 5}}},
    {D3DFMT_X1R5G5B5, 2, 3, {{10, 5}, {5, 5}, {0, 5}}},
    {D3DFMT_A1R5G5B5, 2, 4, {{15, 1}, {10, 5}, {5, 5}, {0, 5}}},
    {D3DFMT_A4R4G4B4, 2, 4, {{12, 4}, {8, 4}, {4, 4}, {0, 4}}},
    {D3DFMT_R3G3B2,   1, 3, {{5, 3}, {2, 3}, {0, 2}}},
    {D3DFMT_A8,       1, 1, {{0, 8}}},
    {D3DFMT_L8,       1, 1, {{0, 8}}},
    {D3DFMT_A8R3G3B2, 2, 4, {{8, 8}, {5, 3}, {2, 3}, {0, 2}}},
    {D3DFMT_X4R4G4B4, 2, 3, {{8, 4}, {4, 4}, {0, 4}}},
    {D3DFMT_A8L8,     2, 2, {{8, 8}, {0, 8}}},
    {D3DFMT_A4L4,     1, 2, {{4, 4}, {0, 4}}},
};
// clang-format on

inline DWORD LoadBytes(const BYTE* p, int n) {
  // Cleared first because memcpy fills just n of the 4 bytes. On a little-endian machine those are
  // the low ones, which the shifts in the table rely on. Going through memcpy also allows
  // unaligned pixels.
  DWORD v = 0;
  std::memcpy(&v, p, n);
  return v;
}

// Averages 2 x 2 blocks channel by channel without going through floats. BlitBox2D must have
// checked that both sides share one format, that the codec is packed, that the depth is 1 and that
// both source axes are at least 2 and get halved; otherwise r1 or the right-hand pixels would lie
// outside the source.
HRESULT BoxFastPath(const PixelCodec& src, const PixelCodec& dst) {
  const FastLayout* layout = nullptr;
  for (const FastLayout& l : kFastLayouts)
    if (l.format == dst.Format) layout = &l;
  // Formats outside the table, such as P8, whose palette indices cannot be averaged, go back to
  // the float path of BlitBox2D.
  if (!layout) return E_NOTIMPL;
  const int n = layout->bytes;
  for (UINT y = 0; y < dst.Height; ++y) {
    const BYTE* r0 = RowAt(src, 2 * y, 0);
    const BYTE* r1 = RowAt(src, 2 * y + 1, 0);
    BYTE* out = RowAt(dst, y, 0);
    for (UINT x = 0; x < dst.Width; ++x) {
      const size_t o = static_cast<size_t>(2 * x) * n;
      const DWORD a = LoadBytes(r0 + o, n), b = LoadBytes(r0 + o + n, n);
      const DWORD c = LoadBytes(r1 + o, n), d = LoadBytes(r1 + o + n, n);
      DWORD px = 0;
      for (int f = 0; f < layout->count; ++f) {
        const int s = layout->fields[f].shift;
        const DWORD m = (1u << layout->fields[f].bits) - 1;
        const DWORD sum = ((a >> s) & m) + ((b >> s) & m) + ((c >> s) & m) + ((d >> s) & m);
        // Adding 2 before the shift rounds to nearest, halves upwards: 5-bit values 31, 31, 30, 30
        // sum to 122, and 124 >> 2 gives 31. The mean cannot exceed the field's maximum, so
        // nothing carries into the next field.
        px |= ((sum + 2) >> 2) << s;
      }
      std::memcpy(out + static_cast<size_t>(x) * n, &px, n);
    }
  }
  return S_OK;
}

// ---- Linear weights ----

struct LinearTap {
  // Source indices of the two samples, already clamped or wrapped into range, and their weights,
  // which add up to 1.
  UINT i0, i1;
  float w0, w1;
};

// Finds, for every destination index, the two source samples to blend. Going from 2 to 4 the scale
// is 0.5: index 0 lands at -0.5, so i0 is -1 and both weights are 0.5; index 1 lands at 0 and
// takes sample 0 alone. Both sizes must be above zero, which the callers ensure through Empty.
std::vector<LinearTap> LinearTaps(UINT sourceSize, UINT destinationSize, bool clamp) {
  std::vector<LinearTap> taps(destinationSize);
  const float scale = static_cast<float>(sourceSize) / static_cast<float>(destinationSize);
  const long last = static_cast<long>(sourceSize) - 1;
  for (UINT i = 0; i < destinationSize; ++i) {
    const float p = static_cast<float>(i) * scale - 0.5f;
    const float fl = std::floor(p);
    // Signed on purpose: i0 can be -1 here, which the range test below has to see before the value
    // is stored as unsigned.
    long i0 = static_cast<long>(fl), i1 = i0 + 1;
    const float w0 = 1.0f - (p - fl);
    // Off the low edge, clamping repeats sample 0 while wrapping takes the last one. The next line
    // does the reverse at the high edge. The weights stay as they are in either case.
    if (i0 < 0) i0 = clamp ? 0 : last;
    if (i1 > last) i1 = clamp ? last : 0;
    taps[i] = {static_cast<UINT>(i0), static_cast<UINT>(i1), w0, 1.0f - w0};
  }
  return taps;
}

// ---- Triangle weights ----

struct TriangleTap {
  UINT index;
  float weight;
};
using TriangleList = std::vector<std::vector<TriangleTap>>;  // per source index

// Spreads each source pixel over the destination as a tent that is 1 at the pixel's centre and 0
// at the centres of its neighbours. A tap's weight is the area of the tent inside one destination
// cell, so the weights reaching a cell add up to about 1 whether the image grows or shrinks.
TriangleList TriangleTaps(UINT sourceSize, UINT destinationSize, bool clamp) {
  TriangleList lists(sourceSize);
  const float s = static_cast<float>(destinationSize) / static_cast<float>(sourceSize);
  const float dstEnd = static_cast<float>(destinationSize);
  const long m = static_cast<long>(destinationSize);
  for (UINT i = 0; i < sourceSize; ++i) {
    std::vector<TriangleTap>& list = lists[i];
    // k = 0 is the rising half of the tent, k = 1 the falling half. Each spans one source pixel
    // from f to f + 1, which is start to end in destination units.
    for (int k = 0; k < 2; ++k) {
      const float f = static_cast<float>(i) + static_cast<float>(k) - 0.5f;
      float start = f * s, end = f * s + s;
      bool flat = false;
      if (clamp) {
        if (start < 0.0f) start = 0.0f;
        if (end > dstEnd) end = dstEnd;
        // The outer half of an edge pixel has no neighbour to blend with when clamping, so it
        // counts in full. Without this the edge cells would receive less than 1 and come out
        // darker.
        flat = (k == 0 && f < 0.0f) || (k == 1 && f + 1.0f >= static_cast<float>(sourceSize));
      }
      for (float t = std::floor(start); t < end; t += 1.0f) {
        const float v = t > start ? t : start;
        const float e = t + 1.0f < end ? t + 1.0f : end;
        // The tent is linear, so its height at the middle of the overlap times the length of the
        // overlap is the exact area. Growing 2 to 4, pixel 0's falling half runs from 1 to 3: cell
        // 1 has its middle at 1.5, 1.5 / 2 - 0.5 is 0.25, and turned round that gives 0.75; cell 2
        // gets 0.25.
        float w = (v + e) / 2.0f / s - f;
        if (k == 1) w = 1.0f - w;
        if (flat) w = 1.0f;
        const float c = (e - v) * w;
        if (c <= kWeightEpsilon) continue;
        long idx = static_cast<long>(t);
        // Reached only when wrapping. A tent reaches at most half a destination size past either
        // end, so one correction by m is enough.
        if (idx < 0) idx += m;
        if (idx >= m) idx -= m;
        if (idx < 0 || idx >= m) continue;
        // The two halves often meet in the same cell and are then merged. Only the last entry is
        // compared, so with wrapping an index may occur twice in a list; users must add
        // contributions up, not assign them.
        if (!list.empty() && list.back().index == static_cast<UINT>(idx))
          list.back().weight += c;
        else
          list.push_back({static_cast<UINT>(idx), c});
      }
    }
  }
  return lists;
}

}  // namespace

ImageBlitter::~ImageBlitter() { DestroyCodecs(); }

void ImageBlitter::DestroyCodecs() {
  delete DestinationCodec;
  DestinationCodec = nullptr;
  delete SourceCodec;
  SourceCodec = nullptr;
}

// Leaves both codec pointers null on every return, while Filter keeps the last value passed.
HRESULT ImageBlitter::Blit(const ImageRegion& destination, const ImageRegion& source, DWORD filter) {
  DestroyCodecs();
  Filter = filter;
  const DWORD kind = filter & 0xFFFF;
  // The low 16 bits must name a filter from 1 to 5, and bits 20 to 31 must be clear: 0x80005, a
  // dithered box, passes, 0x100005 does not.
  if (kind == 0 || kind > ImageFilterBox || (filter & 0xFFF00000u)) return D3DERR_INVALIDCALL;
  if (!BoxOrdered(destination.Box) || !BoxOrdered(source.Box)) return D3DERR_INVALIDCALL;
  if (IsDxtFormat(destination.Format) &&
      (destination.Box.Right > destination.Extent.Right || destination.Box.Bottom > destination.Extent.Bottom))
    return D3DERR_INVALIDCALL;

  ImageRegion target = destination;
  // The flag in the filter replaces any Dither setting the caller put in the destination region.
  target.Dither = (filter & ImageFilterDither) ? TRUE : FALSE;
  DestinationCodec = CreatePixelCodec(target);
  SourceCodec = CreatePixelCodec(source);
  if (!DestinationCodec || !SourceCodec || DestinationCodec->Kind != SourceCodec->Kind) {
    DestroyCodecs();
    return E_FAIL;
  }

  using Strategy = HRESULT (ImageBlitter::*)();
  // The order matters. Equal sizes are settled by the first two entries whatever the filter, the
  // 2D versions come before the 3D ones that would also accept their input, and the triangle pair
  // comes last because it also takes box requests that do not halve the image.
  static constexpr Strategy kStrategies[] = {
      &ImageBlitter::CopySameFormat, &ImageBlitter::ConvertSameSize, &ImageBlitter::BlitNone,
      &ImageBlitter::BlitPoint,      &ImageBlitter::BlitBox2D,       &ImageBlitter::BlitBox3D,
      &ImageBlitter::BlitLinear2D,   &ImageBlitter::BlitLinear3D,    &ImageBlitter::BlitTriangle2D,
      &ImageBlitter::BlitTriangle3D,
  };
  HRESULT hr = E_FAIL;
  for (Strategy strategy : kStrategies) {
    try {
      hr = (this->*strategy)();
    } catch (const std::bad_alloc&) {
      // Running out of memory counts as a failed strategy, so the loop goes on and a later one may
      // still succeed. The caller sees E_FAIL if none does.
      hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) break;
  }
  DestroyCodecs();
  return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

HRESULT ImageBlitter::CopySameFormat() {
  const PixelCodec& src = *SourceCodec;
  const PixelCodec& dst = *DestinationCodec;
  // Raw bytes bypass ReadRow, where the colour key is applied, so a keyed source has to take the
  // conversion path.
  if (src.Format != dst.Format || src.HasColorKey || !SameSize(src, dst)) return E_FAIL;
  if (dst.Packed) {
    // Indices are copied unchanged, so they keep their colours only if both palettes agree in all
    // 256 entries.
    if (dst.HasPalette && &src != &dst) {
      for (int i = 0; i < 256; ++i) {
        const FloatPixel &a = src.Palette[i], &b = dst.Palette[i];
        if (a.R != b.R || a.G != b.G || a.B != b.B || a.A != b.A) return E_FAIL;
      }
    }
    for (UINT z = 0; z < dst.Depth; ++z)
      for (UINT y = 0; y < dst.Height; ++y) std::memmove(RowAt(dst, y, z), RowAt(src, y, z), dst.RowBytes);
    return S_OK;
  }
  if (!IsDxtFormat(dst.Format)) return E_FAIL;
  // Blocks are copied whole, so the box edges of both sides must be multiples of 4. Anything else
  // is left to ConvertSameSize, which decodes.
  for (const ImageBox* b : {&src.Box, &dst.Box})
    if ((b->Left | b->Top | b->Right | b->Bottom) & 3) return E_FAIL;
  const size_t blockBytes = dst.Format == D3DFMT_DXT1 ? 8 : 16;
  const size_t bytes = static_cast<size_t>(dst.Width / 4) * blockBytes;
  for (UINT z = 0; z < dst.Depth; ++z) {
    for (UINT by = 0; by < dst.Height / 4; ++by) {
      // Here Pixels is taken as the start of the image and RowPitch as the length of one row of
      // blocks. A DXT1 box at Left 8, Top 4 starts one RowPitch plus 16 bytes in.
      const BYTE* from = src.Pixels + static_cast<size_t>(src.Box.Front + z) * src.SlicePitch +
                         static_cast<size_t>(src.Box.Top / 4 + by) * src.RowPitch + (src.Box.Left / 4) * blockBytes;
      BYTE* to = dst.Pixels + static_cast<size_t>(dst.Box.Front + z) * dst.SlicePitch +
                 static_cast<size_t>(dst.Box.Top / 4 + by) * dst.RowPitch + (dst.Box.Left / 4) * blockBytes;
      std::memmove(to, from, bytes);
    }
  }
  return S_OK;
}

HRESULT ImageBlitter::ConvertSameSize() {
  PixelCodec& src = *SourceCodec;
  PixelCodec& dst = *DestinationCodec;
  if (!SameSize(src, dst)) return E_FAIL;
  Row row(dst.Width);
  for (UINT z = 0; z < dst.Depth; ++z) {
    for (UINT y = 0; y < dst.Height; ++y) {
      src.ReadRow(y, z, row.data());
      dst.WriteRow(y, z, row.data());
    }
  }
  return S_OK;
}

HRESULT ImageBlitter::BlitNone() {
  if ((Filter & 0xFFFF) != ImageFilterNone) return E_FAIL;
  PixelCodec& src = *SourceCodec;
  PixelCodec& dst = *DestinationCodec;
  // Wide enough for either side, since ReadRow fills src.Width pixels and WriteRow takes
  // dst.Width.
  Row row(src.Width > dst.Width ? src.Width : dst.Width);
  for (UINT z = 0; z < dst.Depth; ++z) {
    for (UINT y = 0; y < dst.Height; ++y) {
      // Cleared for every row so that what the source does not cover is written as zero: with
      // widths 3 and 5, pixels 3 and 4 are zero in each row.
      std::fill(row.begin(), row.end(), FloatPixel{0, 0, 0, 0});
      if (z < src.Depth && y < src.Height) src.ReadRow(y, z, row.data());
      dst.WriteRow(y, z, row.data());
    }
  }
  return S_OK;
}

HRESULT ImageBlitter::BlitPoint() {
  if ((Filter & 0xFFFF) != ImageFilterPoint) return E_FAIL;
  PixelCodec& src = *SourceCodec;
  PixelCodec& dst = *DestinationCodec;
  // Has to come before the divisions below, which would otherwise divide by zero.
  if (Empty(dst)) return S_OK;
  if (Empty(src)) return E_FAIL;
  // 16.16 steps, kept in 64 bits so that large sizes cannot overflow.
  const uint64_t sx = (static_cast<uint64_t>(src.Width) << 16) / dst.Width;
  const uint64_t sy = (static_cast<uint64_t>(src.Height) << 16) / dst.Height;
  const uint64_t sz = (static_cast<uint64_t>(src.Depth) << 16) / dst.Depth;
  std::vector<UINT> columns(dst.Width);
  uint64_t px = 0;
  // Going from 2 to 3 the step is 43690, giving columns 0, 0, 1. The step is rounded down, so the
  // last column stays below src.Width.
  for (UINT x = 0; x < dst.Width; ++x, px += sx) columns[x] = static_cast<UINT>(px >> 16);
  Row in(src.Width), out(dst.Width);
  bool haveRow = false;
  UINT readY = 0, readZ = 0;
  uint64_t pz = 0;
  for (UINT z = 0; z < dst.Depth; ++z, pz += sz) {
    const UINT zs = static_cast<UINT>(pz >> 16);
    uint64_t py = 0;
    for (UINT y = 0; y < dst.Height; ++y, py += sy) {
      const UINT ys = static_cast<UINT>(py >> 16);
      // When enlarging, several destination rows share one source row, which is then read just
      // once in succession.
      if (!haveRow || ys != readY || zs != readZ) {
        src.ReadRow(ys, zs, in.data());
        haveRow = true;
        readY = ys;
        readZ = zs;
      }
      for (UINT x = 0; x < dst.Width; ++x) out[x] = in[columns[x]];
      dst.WriteRow(y, z, out.data());
    }
  }
  return S_OK;
}

HRESULT ImageBlitter::BlitBox2D() {
  if ((Filter & 0xFFFF) != ImageFilterBox) return E_FAIL;
  PixelCodec& src = *SourceCodec;
  PixelCodec& dst = *DestinationCodec;
  if (src.Kind != PixelCodecUnsigned || dst.Kind != PixelCodecUnsigned) return E_FAIL;
  // Halves rounds down, so with an odd size such as 5 to 2 the last source row or column is not
  // used.
  if (src.Depth != 1 || dst.Depth != 1 || !Halves(src.Width, dst.Width) || !Halves(src.Height, dst.Height))
    return E_FAIL;
  // The integer path reads raw pixels, so a colour key (applied only by ReadRow) keeps the float path.
  if (!(Filter & ImageFilterDither) && src.Format == dst.Format && !src.HasColorKey && src.Width > 1 &&
      src.Height > 1 && src.Packed && SUCCEEDED(BoxFastPath(src, dst)))
    return S_OK;
  Row r0(src.Width), r1(src.Width), out(dst.Width);
  for (UINT y = 0; y < dst.Height; ++y) {
    src.ReadRow(2 * y, 0, r0.data());
    // A source of height 1 supplies both rows, and x1 does the same for width 1. The single sample
    // counts twice, so the factor 0.25 stays right.
    src.ReadRow(src.Height == 1 ? 0 : 2 * y + 1, 0, r1.data());
    for (UINT x = 0; x < dst.Width; ++x) {
      const UINT x0 = 2 * x, x1 = src.Width == 1 ? 0 : 2 * x + 1;
      const FloatPixel &a = r0[x0], &b = r0[x1], &c = r1[x0], &d = r1[x1];
      out[x] = {(a.R + b.R + c.R + d.R) * 0.25f, (a.G + b.G + c.G + d.G) * 0.25f, (a.B + b.B + c.B + d.B) * 0.25f,
                (a.A + b.A + c.A + d.A) * 0.25f};
    }
    dst.WriteRow(y, 0, out.data());
  }
  return S_OK;
}

HRESULT ImageBlitter::BlitBox3D() {
  if ((Filter & 0xFFFF) != ImageFilterBox) return E_FAIL;
  PixelCodec& src = *SourceCodec;
  PixelCodec& dst = *DestinationCodec;
  if (src.Kind != PixelCodecUnsigned || dst.Kind != PixelCodecUnsigned) return E_FAIL;
  // An axis of size 1 reads its one sample twice, as in BlitBox2D, so there are eight samples to
  // sum and the factor is always 0.125.
  if (!Halves(src.Depth, dst.Depth) || !Halves(src.Width, dst.Width) || !Halves(src.Height, dst.Height)) return E_FAIL;
  Row rows[4] = {Row(src.Width), Row(src.Width), Row(src.Width), Row(src.Width)};
  Row out(dst.Width);
  for (UINT z = 0; z < dst.Depth; ++z) {
    const UINT z0 = 2 * z, z1 = src.Depth == 1 ? 0 : 2 * z + 1;
    for (UINT y = 0; y < dst.Height; ++y) {
      const UINT y0 = 2 * y, y1 = src.Height == 1 ? 0 : 2 * y + 1;
      src.ReadRow(y0, z0, rows[0].data());
      src.ReadRow(y1, z0, rows[1].data());
      src.ReadRow(y0, z1, rows[2].data());
      src.ReadRow(y1, z1, rows[3].data());
      for (UINT x = 0; x < dst.Width; ++x) {
        const UINT x0 = 2 * x, x1 = src.Width == 1 ? 0 : 2 * x + 1;
        FloatPixel sum{0, 0, 0, 0};
        for (const Row& r : rows) {
          AddScaled(sum, 1.0f, r[x0]);
          AddScaled(sum, 1.0f, r[x1]);
        }
        out[x] = {sum.R * 0.125f, sum.G * 0.125f, sum.B * 0.125f, sum.A * 0.125f};
      }
      dst.WriteRow(y, z, out.data());
    }
  }
  return S_OK;
}

namespace {

// Keeps the two source rows a linear blit is working between.
class RowPair {
 public:
  RowPair(PixelCodec& src, UINT slice) : src_(src), slice_(slice), rows_{Row(src.Width), Row(src.Width)} {}
  // Makes rows_[0] hold source row a and rows_[1] row b, swapping instead of re-reading where it can.
  void Load(UINT a, UINT b) {
    // Going down the image, the lower row often becomes the upper one: after rows 0 and 1, Load(1,
    // 2) swaps and reads only row 2. No swap is made if slot 0 already holds row a.
    if (valid_[1] && index_[1] == a && !(valid_[0] && index_[0] == a)) {
      std::swap(rows_[0], rows_[1]);
      std::swap(index_[0], index_[1]);
      std::swap(valid_[0], valid_[1]);
    }
    if (!valid_[0] || index_[0] != a) Fetch(0, a);
    if (!valid_[1] || index_[1] != b) {
      if (a == b) {
        rows_[1] = rows_[0];
        index_[1] = b;
        valid_[1] = true;
      } else {
        Fetch(1, b);
      }
    }
  }
  void SetSlice(UINT slice) {
    // Row numbers are relative to a slice, so rows kept from another slice must not match in Load.
    // Call this before Load when the slice changes.
    if (slice != slice_) valid_[0] = valid_[1] = false;
    slice_ = slice;
  }
  const Row& operator[](int i) const { return rows_[i]; }

 private:
  void Fetch(int slot, UINT row) {
    src_.ReadRow(row, slice_, rows_[slot].data());
    index_[slot] = row;
    valid_[slot] = true;
  }
  PixelCodec& src_;
  UINT slice_;
  Row rows_[2];
  // Meaningful only where the matching valid_ is true.
  UINT index_[2] = {0, 0};
  bool valid_[2] = {false, false};
};

inline FloatPixel Lerp2D(const RowPair& rows, const LinearTap& tx, const LinearTap& ty) {
  const FloatPixel &a = rows[0][tx.i0], &b = rows[0][tx.i1], &c = rows[1][tx.i0], &d = rows[1][tx.i1];
  auto mix = [&](float pa, float pb, float pc, float pd) {
    // Blends across within each row first, then between the rows by ty.
    return ty.w0 * (tx.w0 * pa + tx.w1 * pb) + ty.w1 * (tx.w0 * pc + tx.w1 * pd);
  };
  return {mix(a.R, b.R, c.R, d.R), mix(a.G, b.G, c.G, d.G), mix(a.B, b.B, c.B, d.B), mix(a.A, b.A, c.A, d.A)};
}

}  // namespace

HRESULT ImageBlitter::BlitLinear2D() {
  if ((Filter & 0xFFFF) != ImageFilterLinear) return E_FAIL;
  PixelCodec& src = *SourceCodec;
  PixelCodec& dst = *DestinationCodec;
  if (src.Kind != PixelCodecUnsigned || dst.Kind != PixelCodecUnsigned || src.Depth != 1 || dst.Depth != 1)
    return E_FAIL;
  if (Empty(dst)) return S_OK;
  if (Empty(src)) return E_FAIL;
  const std::vector<LinearTap> tx = LinearTaps(src.Width, dst.Width, Filter & ImageFilterClampU);
  const std::vector<LinearTap> ty = LinearTaps(src.Height, dst.Height, Filter & ImageFilterClampV);
  RowPair rows(src, 0);
  Row out(dst.Width);
  for (UINT y = 0; y < dst.Height; ++y) {
    rows.Load(ty[y].i0, ty[y].i1);
    for (UINT x = 0; x < dst.Width; ++x) out[x] = Lerp2D(rows, tx[x], ty[y]);
    dst.WriteRow(y, 0, out.data());
  }
  return S_OK;
}

HRESULT ImageBlitter::BlitLinear3D() {
  if ((Filter & 0xFFFF) != ImageFilterLinear) return E_FAIL;
  PixelCodec& src = *SourceCodec;
  PixelCodec& dst = *DestinationCodec;
  if (src.Kind != PixelCodecUnsigned || dst.Kind != PixelCodecUnsigned) return E_FAIL;
  if (Empty(dst)) return S_OK;
  if (Empty(src)) return E_FAIL;
  const std::vector<LinearTap> tx = LinearTaps(src.Width, dst.Width, Filter & ImageFilterClampU);
  const std::vector<LinearTap> ty = LinearTaps(src.Height, dst.Height, Filter & ImageFilterClampV);
  const std::vector<LinearTap> tz = LinearTaps(src.Depth, dst.Depth, Filter & ImageFilterClampW);
  // One pair per slice, so the rows of the two slices do not push each other out as y advances.
  RowPair near(src, 0), far(src, 0);
  Row out(dst.Width);
  for (UINT z = 0; z < dst.Depth; ++z) {
    near.SetSlice(tz[z].i0);
    far.SetSlice(tz[z].i1);
    for (UINT y = 0; y < dst.Height; ++y) {
      near.Load(ty[y].i0, ty[y].i1);
      far.Load(ty[y].i0, ty[y].i1);
      for (UINT x = 0; x < dst.Width; ++x) {
        const FloatPixel a = Lerp2D(near, tx[x], ty[y]), b = Lerp2D(far, tx[x], ty[y]);
        const float w0 = tz[z].w0, w1 = tz[z].w1;
        out[x] = {w0 * a.R + w1 * b.R, w0 * a.G + w1 * b.G, w0 * a.B + w1 * b.B, w0 * a.A + w1 * b.A};
      }
      dst.WriteRow(y, z, out.data());
    }
  }
  return S_OK;
}

namespace {
// Box requests arrive here when some axis does not halve, for example 5 to 3.
bool TakesTriangle(DWORD filter) {
  const DWORD kind = filter & 0xFFFF;
  return kind == ImageFilterTriangle || kind == ImageFilterBox || kind == ImageFilterLinear;
}
}  // namespace

HRESULT ImageBlitter::BlitTriangle2D() {
  if (!TakesTriangle(Filter)) return E_FAIL;
  PixelCodec& src = *SourceCodec;
  PixelCodec& dst = *DestinationCodec;
  if (src.Kind != PixelCodecUnsigned || dst.Kind != PixelCodecUnsigned || src.Depth != 1 || dst.Depth != 1)
    return E_FAIL;
  if (Empty(dst)) return S_OK;
  if (Empty(src)) return E_FAIL;
  const TriangleList wx = TriangleTaps(src.Width, dst.Width, Filter & ImageFilterClampU);
  const TriangleList wy = TriangleTaps(src.Height, dst.Height, Filter & ImageFilterClampV);
  // Existing rows take up memory only from their first contribution until they are written, which
  // keeps the buffer small when clamping. With wrapping, the first rows may have to wait for the
  // last source row.
  std::vector<Row> acc(dst.Height);  // allocated while a row is pending
  std::vector<float> rowWeight(dst.Height, 0.0f);
  std::vector<bool> written(dst.Height, false);
  Row in(src.Width);
  for (UINT ys = 0; ys < src.Height; ++ys) {
    src.ReadRow(ys, 0, in.data());
    for (const TriangleTap& ty : wy[ys]) {
      // A row already written has given up its buffer; what still arrives for it is within the
      // rounding tolerance.
      if (written[ty.index]) continue;
      Row& a = acc[ty.index];
      if (a.empty()) a.assign(dst.Width, FloatPixel{0, 0, 0, 0});
      for (UINT xs = 0; xs < src.Width; ++xs)
        for (const TriangleTap& tx : wx[xs]) AddScaled(a[tx.index], ty.weight * tx.weight, in[xs]);
      rowWeight[ty.index] += ty.weight;
      if (rowWeight[ty.index] >= 1.0f - kWeightEpsilon) {
        dst.WriteRow(ty.index, 0, a.data());
        written[ty.index] = true;
        Row().swap(a);
      }
    }
  }
  // Picks up rows whose sum stayed short of the threshold through rounding or dropped taps, so
  // that every destination row is written exactly once.
  for (UINT y = 0; y < dst.Height; ++y) {
    if (written[y]) continue;
    if (acc[y].empty()) acc[y].assign(dst.Width, FloatPixel{0, 0, 0, 0});
    dst.WriteRow(y, 0, acc[y].data());
  }
  return S_OK;
}

HRESULT ImageBlitter::BlitTriangle3D() {
  if (!TakesTriangle(Filter)) return E_FAIL;
  PixelCodec& src = *SourceCodec;
  PixelCodec& dst = *DestinationCodec;
  if (src.Kind != PixelCodecUnsigned || dst.Kind != PixelCodecUnsigned) return E_FAIL;
  if (Empty(dst)) return S_OK;
  if (Empty(src)) return E_FAIL;
  const TriangleList wx = TriangleTaps(src.Width, dst.Width, Filter & ImageFilterClampU);
  const TriangleList wy = TriangleTaps(src.Height, dst.Height, Filter & ImageFilterClampV);
  const TriangleList wz = TriangleTaps(src.Depth, dst.Depth, Filter & ImageFilterClampW);
  const size_t rowSize = dst.Width, sliceSize = rowSize * dst.Height;
  // Holds the whole destination volume as floats, unlike the 2D version, and is written out only
  // after the last source slice has been added.
  std::vector<FloatPixel> acc(sliceSize * dst.Depth, FloatPixel{0, 0, 0, 0});
  Row in(src.Width);
  for (UINT zs = 0; zs < src.Depth; ++zs) {
    for (UINT ys = 0; ys < src.Height; ++ys) {
      src.ReadRow(ys, zs, in.data());
      for (const TriangleTap& tz : wz[zs]) {
        for (const TriangleTap& ty : wy[ys]) {
          FloatPixel* a = &acc[tz.index * sliceSize + ty.index * rowSize];
          const float w = tz.weight * ty.weight;
          for (UINT xs = 0; xs < src.Width; ++xs)
            for (const TriangleTap& tx : wx[xs]) AddScaled(a[tx.index], w * tx.weight, in[xs]);
        }
      }
    }
  }
  for (UINT z = 0; z < dst.Depth; ++z)
    for (UINT y = 0; y < dst.Height; ++y) dst.WriteRow(y, z, &acc[z * sliceSize + y * rowSize]);
  return S_OK;
}
