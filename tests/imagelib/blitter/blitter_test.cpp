/*
 * Runs ImageBlitter::Blit on small surfaces in memory and compares the pixels that come out with
 * values worked out by hand. Picture and Volume own the pixel bytes and hand out ImageRegions that
 * point into them, so a region must not outlive its owner. The tests cover refused arguments,
 * equal-size copies and each resize filter, then signed, DXT, paletted and volume surfaces.
 * Expected values depend on exact rounding and sample positions, so a change to either in the
 * blitter shows up here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imagelib/DxtBlock.h"
#include "imagelib/ImageBlitter.h"

namespace {

// A 32-bit (or narrower) picture in memory with its region.
struct Picture {
  // The caller must pass a byte count that matches the format, since nothing derives one from the
  // other. Pixels start as zero and rows have no padding.
  Picture(UINT w, UINT h, D3DFORMAT f = D3DFMT_A8R8G8B8, UINT bytes = 4)
      : width(w), height(h), format(f), bpp(bytes), data(static_cast<size_t>(w) * h * bytes) {}
  ImageRegion Region() {
    ImageRegion r;
    r.Pixels = data.data();
    r.Format = format;
    r.RowPitch = width * bpp;
    r.Extent = {0, 0, width, height, 0, 1};
    r.Box = {0, 0, width, height, 0, 1};
    return r;
  }
  // Copies bpp bytes into the low end of a zeroed DWORD, so on a little-endian machine a 16-bit
  // pixel reads back with its upper half 0.
  DWORD At(UINT x, UINT y) const {
    DWORD v = 0;
    std::memcpy(&v, &data[(static_cast<size_t>(y) * width + x) * bpp], bpp);
    return v;
  }
  void Set(UINT x, UINT y, DWORD v) { std::memcpy(&data[(static_cast<size_t>(y) * width + x) * bpp], &v, bpp); }
  void Fill(DWORD v) {
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) Set(x, y, v);
  }
  UINT width, height;
  D3DFORMAT format;
  UINT bpp;
  std::vector<BYTE> data;
};

HRESULT Blit(Picture& dst, Picture& src, DWORD filter) {
  ImageBlitter blitter;
  return blitter.Blit(dst.Region(), src.Region(), filter);
}

// A picture whose every pixel differs, so any misplaced pixel shows.
Picture Numbered(UINT w, UINT h) {
  Picture p(w, h);
  // Column and row use separate bits: x << 2 stays below 1 << 12 up to column 1023, far beyond the
  // 64 used here, so no two pixels collide.
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x) p.Set(x, y, 0xFF000000u | (y << 12) | (x << 2) | 0x800000u);
  return p;
}

BYTE Red(DWORD argb) { return static_cast<BYTE>(argb >> 16); }

TEST(ImageBlitter, RefusesBadFilterValues) {
  Picture a(2, 2), b(2, 2);
  // The low word must be 1 to 5. 0x80000 fails because it is a flag with no filter, and 0x100001
  // because it adds a bit above the four flag bits, 16 to 19, that the accepted values use.
  for (DWORD filter : {0u, 6u, 0xFFFFu, 0x100001u, 0x80000000u, 0x80000u})
    EXPECT_EQ(Blit(a, b, filter), D3DERR_INVALIDCALL) << std::hex << filter;
  for (DWORD filter : {1u, 5u, 0x70003u, 0xF0004u}) EXPECT_EQ(Blit(a, b, filter), S_OK) << std::hex << filter;
}

TEST(ImageBlitter, EqualSizesCopyOrConvertWhateverTheFilter) {
  Picture src = Numbered(7, 5);
  for (DWORD filter : {1u, 2u, 3u, 4u, 5u, 0x30005u}) {
    // The second destination differs in format alone, which forces a conversion. Its unused top
    // byte is written as 0, hence the mask on the source pixel.
    Picture same(7, 5), other(7, 5, D3DFMT_X8R8G8B8);
    ASSERT_EQ(Blit(same, src, filter), S_OK);
    EXPECT_EQ(same.data, src.data) << filter;
    ASSERT_EQ(Blit(other, src, filter), S_OK);
    for (UINT y = 0; y < 5; ++y)
      for (UINT x = 0; x < 7; ++x) EXPECT_EQ(other.At(x, y), src.At(x, y) & 0xFFFFFF) << filter;
  }
}

TEST(ImageBlitter, DitherBitReachesTheDestination) {
  Picture src(4, 4), plain(4, 4, D3DFMT_R5G6B5, 2), dithered(4, 4, D3DFMT_R5G6B5, 2);
  // Mid grey falls between two 5-bit levels (128 / 255 x 31 is about 15.56), so the dither offset
  // decides which way each pixel goes. A value that fits exactly could hide a lost dither bit.
  src.Fill(0xFF808080);
  ASSERT_EQ(Blit(plain, src, ImageFilterNone), S_OK);
  ASSERT_EQ(Blit(dithered, src, ImageFilterNone | ImageFilterDither), S_OK);
  bool varies = false;
  for (UINT i = 1; i < 16; ++i) {
    EXPECT_EQ(plain.At(i % 4, i / 4), plain.At(0, 0));
    varies |= dithered.At(i % 4, i / 4) != dithered.At(0, 0);
  }
  EXPECT_TRUE(varies);
}

TEST(ImageBlitter, NoneCopiesTheTopLeftOverlap) {
  Picture src = Numbered(64, 64);
  Picture one(1, 1);
  ASSERT_EQ(Blit(one, src, ImageFilterNone), S_OK);
  EXPECT_EQ(one.At(0, 0), src.At(0, 0));
  Picture big(128, 128);
  // The filler is not zero, so the zeros expected outside the 64 x 64 overlap prove that the
  // blitter clears that area and does not just leave it alone.
  big.Fill(0x12345678);
  ASSERT_EQ(Blit(big, src, ImageFilterNone), S_OK);
  for (UINT y = 0; y < 128; y += 7)
    for (UINT x = 0; x < 128; x += 5) EXPECT_EQ(big.At(x, y), x < 64 && y < 64 ? src.At(x, y) : 0u) << x << "," << y;
}

TEST(ImageBlitter, PointPicksSourcePixelsInFixedSteps) {
  // Column x reads source column x * sw / dw rounded down, measured from the left edge and not
  // from pixel centres. For 5 to 3 the positions are 0, 1.67 and 3.33, giving 0, 1, 3; centres
  // would give 0, 2, 4.
  struct Case {
    UINT sw, dw;
    std::vector<UINT> columns;
  } cases[] = {
      {3, 2, {0, 1}},
      {2, 4, {0, 0, 1, 1}},
      {5, 3, {0, 1, 3}},
      {4, 1, {0}},
  };
  for (const Case& c : cases) {
    Picture src = Numbered(c.sw, c.sw), dst(c.dw, c.dw);
    ASSERT_EQ(Blit(dst, src, ImageFilterPoint), S_OK);
    for (UINT y = 0; y < c.dw; ++y)
      for (UINT x = 0; x < c.dw; ++x)
        EXPECT_EQ(dst.At(x, y), src.At(c.columns[x], c.columns[y])) << c.sw << "->" << c.dw;
  }
}

TEST(ImageBlitter, BoxHalvesToTheRoundedMean) {
  Picture checker(256, 256);
  for (UINT y = 0; y < 256; ++y)
    for (UINT x = 0; x < 256; ++x) checker.Set(x, y, ((x ^ y) & 1) ? 0xFFFFFFFF : 0xFF000000);
  Picture half(128, 128);
  ASSERT_EQ(Blit(half, checker, ImageFilterBox), S_OK);
  for (UINT i = 0; i < 128; i += 9) EXPECT_EQ(half.At(i, 127 - i), 0xFF808080u);  // (2 x 255 + 2) >> 2

  // The integer path rounds the sum half up; the float path (taken with dither) adds the offset of
  // pixel (0, 0), 31/32, to the mean.
  struct Case {
    BYTE values[4];
    BYTE rounded, dithered;
  } cases[] = {{{0, 0, 1, 1}, 1, 1}, {{0, 0, 0, 1}, 0, 1}, {{0, 1, 2, 3}, 2, 2}};
  // The second case tells the paths apart: its sum of 1 gives (1 + 2) >> 2 = 0, but 0.25 + 31/32 =
  // 1.22 is cut to 1. The other two agree, for example (6 + 2) >> 2 = 2 and 1.5 + 31/32 = 2.47,
  // cut to 2.
  for (const Case& c : cases) {
    Picture quad(2, 2), one(1, 1);
    for (int i = 0; i < 4; ++i) quad.Set(i % 2, i / 2, 0xFF000000u | c.values[i] * 0x010101u);
    ASSERT_EQ(Blit(one, quad, ImageFilterBox), S_OK);
    EXPECT_EQ(Red(one.At(0, 0)), c.rounded) << int(c.values[3]);
    ASSERT_EQ(Blit(one, quad, ImageFilterBox | ImageFilterDither), S_OK);
    EXPECT_EQ(Red(one.At(0, 0)), c.dithered) << int(c.values[3]);
  }

  // A 1-wide source reuses its column; a 16-bit format without alpha keeps X bits 0.
  Picture column(1, 4, D3DFMT_X1R5G5B5, 2), halfColumn(1, 2, D3DFMT_X1R5G5B5, 2);
  // The X bit is set in the source so that the test can see it dropped. Reds are 0, 8, 16 and 24,
  // and the pair means are 4 and 20.
  for (UINT y = 0; y < 4; ++y) column.Set(0, y, 0x8000 | (y * 8) << 10);
  ASSERT_EQ(Blit(halfColumn, column, ImageFilterBox), S_OK);
  EXPECT_EQ(halfColumn.At(0, 0), 4u << 10);
  EXPECT_EQ(halfColumn.At(0, 1), 20u << 10);
}

TEST(ImageBlitter, BoxOfAColourKeyedSourceMeansTheKeyedPixels) {
  Picture quad(2, 2), one(1, 1);
  // Three pixels match the key and count as transparent black, but they still take part in the
  // mean. The blue one alone gives (255 + 2) >> 2 = 64, or 0x40, in both alpha and blue.
  quad.Fill(0xFFFF00FF);
  quad.Set(0, 0, 0xFF0000FF);
  ImageRegion src = quad.Region();
  src.ColorKey = 0xFFFF00FF;
  ImageBlitter blitter;
  ASSERT_EQ(blitter.Blit(one.Region(), src, ImageFilterBox), S_OK);
  EXPECT_EQ(one.At(0, 0), 0x40000040u);
}

TEST(ImageBlitter, OtherSizesWithBoxFallToTriangle) {
  Picture src(256, 256), dst(100, 100);
  // A constant picture must come out unchanged, which holds only if the filter weights of each
  // output pixel add up to one.
  src.Fill(0xFF996633);
  ASSERT_EQ(Blit(dst, src, ImageFilterBox), S_OK);
  for (UINT i = 0; i < 100; i += 11) EXPECT_EQ(dst.At(i, 99 - i), 0xFF996633u) << i;
}

TEST(ImageBlitter, LinearSamplesHalfAPixelEarly) {
  // Row [0, 255] doubled: clamping repeats the first pixel, wrapping mixes in the last.
  struct Case {
    DWORD flags;
    BYTE expect[4];
  } cases[] = {{ImageFilterClampU | ImageFilterClampV, {0, 0, 128, 255}}, {0, {128, 0, 128, 255}}};
  for (const Case& c : cases) {
    Picture src(2, 1), dst(4, 1);
    src.Set(0, 0, 0xFF000000);
    src.Set(1, 0, 0xFFFF0000);
    ASSERT_EQ(Blit(dst, src, ImageFilterLinear | c.flags), S_OK);
    for (UINT x = 0; x < 4; ++x) EXPECT_EQ(Red(dst.At(x, 0)), c.expect[x]) << c.flags << " " << x;
  }
}

TEST(ImageBlitter, TriangleKeepsConstantsAndMeansPairs) {
  for (DWORD clamp : {0u, ImageFilterClampU | ImageFilterClampV}) {
    for (UINT size : {1u, 3u, 50u, 77u}) {
      Picture src(20, 20), dst(size, size);
      src.Fill(0xC0996633);
      ASSERT_EQ(Blit(dst, src, ImageFilterTriangle | clamp), S_OK);
      for (UINT i = 0; i < size; ++i) EXPECT_EQ(dst.At(i, size - 1 - i), 0xC0996633u) << size << " " << clamp;
    }
    Picture pair(2, 1), one(1, 1);
    pair.Set(0, 0, 0xFF000000);
    // 0xFE and not 0xFF, so the mean is exactly 127 and does not depend on how halves are rounded.
    pair.Set(1, 0, 0xFFFE0000);
    ASSERT_EQ(Blit(one, pair, ImageFilterTriangle | clamp), S_OK);
    EXPECT_EQ(Red(one.At(0, 0)), 127);
  }
}

TEST(ImageBlitter, TriangleDoublesARampWrappingOrClampingAtItsEnds) {
  // Red 0, 85, 170, 255 across four pixels, doubled: wrapping mixes each end with the other one.
  struct Case {
    DWORD flags;
    BYTE expect[8];
  } cases[] = {{0, {64, 21, 64, 106, 149, 191, 234, 191}},
               {ImageFilterClampU | ImageFilterClampV, {0, 21, 64, 106, 149, 191, 234, 255}}};
  for (const Case& c : cases) {
    Picture src(4, 1), dst(8, 1);
    for (UINT x = 0; x < 4; ++x) src.Set(x, 0, 0xFF000000u | (85u * x) << 16);
    ASSERT_EQ(Blit(dst, src, ImageFilterTriangle | c.flags), S_OK);
    for (UINT x = 0; x < 8; ++x) EXPECT_EQ(Red(dst.At(x, 0)), c.expect[x]) << c.flags << " " << x;
  }
}

TEST(ImageBlitter, SignedFormatsResizeOnlyByCopyOrPoint) {
  Picture src(4, 4, D3DFMT_V8U8, 2), dst(2, 2, D3DFMT_V8U8, 2), unsignedDst(4, 4);
  for (UINT i = 0; i < 16; ++i) src.Set(i % 4, i / 4, i * 0x0101);
  EXPECT_EQ(Blit(dst, src, ImageFilterTriangle), E_FAIL);
  EXPECT_EQ(Blit(dst, src, ImageFilterBox), E_FAIL);
  ASSERT_EQ(Blit(dst, src, ImageFilterPoint), S_OK);
  EXPECT_EQ(dst.At(1, 1), src.At(2, 2));
  // The sizes are equal and the filter is None, so the refusal can come from nothing but mixing
  // signed with unsigned.
  EXPECT_EQ(Blit(unsignedDst, src, ImageFilterNone), E_FAIL);  // kinds differ
}

TEST(ImageBlitter, RefusesRegionsItCannotServe) {
  Picture a(4, 4), b(4, 4);
  ImageRegion bad = a.Region();
  // The left edge, 3, lies beyond the right edge, 1. The box is tried on both sides because each
  // region is checked.
  bad.Box = {3, 0, 1, 4, 0, 1};
  ImageBlitter blitter;
  EXPECT_EQ(blitter.Blit(bad, b.Region(), ImageFilterNone), D3DERR_INVALIDCALL);
  EXPECT_EQ(blitter.Blit(b.Region(), bad, ImageFilterNone), D3DERR_INVALIDCALL);
  ImageRegion unknown = b.Region();
  unknown.Format = D3DFMT_D16;
  EXPECT_EQ(blitter.Blit(a.Region(), unknown, ImageFilterNone), E_FAIL);
  // A DXT destination Box must lie inside its surface.
  std::vector<BYTE> blocks(16);
  ImageRegion dxt;
  dxt.Pixels = blocks.data();
  dxt.Format = D3DFMT_DXT5;
  dxt.RowPitch = 16;
  dxt.Extent = {0, 0, 4, 4, 0, 1};
  dxt.Box = {0, 0, 4, 8, 0, 1};
  EXPECT_EQ(blitter.Blit(dxt, a.Region(), ImageFilterNone), D3DERR_INVALIDCALL);
  // Even after failed calls the blitter must hold no codec, since one left behind would still
  // refer to the caller's pixels.
  EXPECT_EQ(blitter.SourceCodec, nullptr);
  EXPECT_EQ(blitter.DestinationCodec, nullptr);
}

TEST(ImageBlitter, DxtToDxtCopiesWholeBlocks) {
  std::vector<BYTE> src(8 * 4), dst(8 * 4, 0);
  // Arbitrary bytes rather than encoded colours: decoding and encoding again could choose other
  // endpoints, so equality shows that the blocks were copied as they are.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<BYTE>(i * 7 + 1);
  ImageRegion s;
  s.Pixels = src.data();
  s.Format = D3DFMT_DXT1;
  s.RowPitch = 16;
  s.Box = {0, 0, 8, 8, 0, 1};
  ImageRegion d = s;
  d.Pixels = dst.data();
  d.Extent = {0, 0, 8, 8, 0, 1};
  ImageBlitter blitter;
  ASSERT_EQ(blitter.Blit(d, s, ImageFilterNone), S_OK);
  EXPECT_EQ(dst, src);
}

TEST(ImageBlitter, DecodesAndEncodesDxt) {
  Picture src(8, 8);
  // The two colours fit exactly as block endpoints, so colour survives unchanged. Alpha has 4 bits
  // in DXT3: 0x80 becomes 8 of 15 and reads back as 0x88.
  for (UINT y = 0; y < 8; ++y)
    for (UINT x = 0; x < 8; ++x) src.Set(x, y, (x + y) % 3 ? 0xFFFF0000 : 0x800000FF);
  std::vector<BYTE> blocks(16 * 4);
  ImageRegion dxt;
  dxt.Pixels = blocks.data();
  dxt.Format = D3DFMT_DXT3;
  dxt.RowPitch = 32;
  dxt.Extent = {0, 0, 8, 8, 0, 1};
  dxt.Box = dxt.Extent;
  ImageBlitter blitter;
  ASSERT_EQ(blitter.Blit(dxt, src.Region(), ImageFilterNone), S_OK);
  Picture back(8, 8);
  ASSERT_EQ(blitter.Blit(back.Region(), dxt, ImageFilterNone), S_OK);
  for (UINT y = 0; y < 8; ++y)
    for (UINT x = 0; x < 8; ++x) EXPECT_EQ(back.At(x, y), (x + y) % 3 ? 0xFFFF0000u : 0x880000FFu) << x << "," << y;
}

TEST(ImageBlitter, PalettedCopiesOnlyBetweenEqualPalettes) {
  PaletteColor forward[256], reversed[256];
  for (int i = 0; i < 256; ++i) {
    forward[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 255};
    reversed[255 - i] = forward[i];
  }
  Picture src(4, 1, D3DFMT_P8, 1), dst(4, 1, D3DFMT_P8, 1);
  for (UINT x = 0; x < 4; ++x) src.Set(x, 0, x * 50);
  struct Case {
    const PaletteColor* destinationPalette;
    bool reversedIndices;
  } cases[] = {{forward, false}, {reversed, true}};
  // Equal palettes keep the indices. With the reversed one the colour has to be looked up again:
  // index 50 is grey 50, which sits at 255 - 50 = 205.
  for (const Case& c : cases) {
    ImageRegion s = src.Region(), d = dst.Region();
    s.Palette = forward;
    d.Palette = c.destinationPalette;
    ImageBlitter blitter;
    ASSERT_EQ(blitter.Blit(d, s, ImageFilterNone), S_OK);
    for (UINT x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 0), c.reversedIndices ? 255 - x * 50 : x * 50) << x;
  }
}

// Volumes: slices follow each other SlicePitch bytes apart.
struct Volume {
  // Elements are whole DWORD pixels, so the pitches in Region carry a factor of 4 that the
  // indexing in At does not.
  Volume(UINT w, UINT h, UINT d) : width(w), height(h), depth(d), data(static_cast<size_t>(w) * h * d) {}
  ImageRegion Region() {
    ImageRegion r;
    r.Pixels = data.data();
    r.Format = D3DFMT_A8R8G8B8;
    r.RowPitch = width * 4;
    r.SlicePitch = width * height * 4;
    r.Box = {0, 0, width, height, 0, depth};
    return r;
  }
  DWORD& At(UINT x, UINT y, UINT z) { return data[(static_cast<size_t>(z) * height + y) * width + x]; }
  UINT width, height, depth;
  std::vector<DWORD> data;
};

TEST(ImageBlitter, VolumesResampleAcrossSlices) {
  struct Case {
    DWORD filter;
    UINT w, h, d;
    int first, last;  // red of the first and last slice; -1: only rising
  } cases[] = {
      {ImageFilterBox, 2, 2, 2, 0x10, 0x50},  // box 3D: means of slice pairs
      {ImageFilterBox, 2, 2, 1, 0x30, 0x30},  // not halves: triangle 3D, the mean of all four
      {ImageFilterBox, 3, 3, 3, -1, -1},
      {ImageFilterLinear, 2, 2, 4, -1, -1},
      {ImageFilterTriangle | ImageFilterClampU | ImageFilterClampV | ImageFilterClampW, 3, 5, 2, -1, -1},
      {ImageFilterPoint, 2, 2, 2, 0x00, 0x40},
  };
  // With box filtering, the slice pairs 0x00, 0x20 and 0x40, 0x60 average to 0x10 and 0x50, and
  // all four to 0x30. Point filtering steps by two slices and picks 0x00 and 0x40.
  for (const Case& c : cases) {
    // Constant slices of red 0x00, 0x20, 0x40, 0x60: every slice of the result must stay constant.
    Volume src(4, 4, 4), dst(c.w, c.h, c.d);
    for (UINT z = 0; z < 4; ++z)
      for (UINT i = 0; i < 16; ++i) src.At(i % 4, i / 4, z) = 0xFF000000u | (0x20 * z) << 16;
    ImageBlitter blitter;
    ASSERT_EQ(blitter.Blit(dst.Region(), src.Region(), c.filter), S_OK) << c.filter;
    for (UINT z = 0; z < c.d; ++z) {
      for (UINT y = 0; y < c.h; ++y)
        for (UINT x = 0; x < c.w; ++x) EXPECT_EQ(dst.At(x, y, z), dst.At(0, 0, z)) << c.filter;
      // Masks out red: alpha must stay full, and green and blue must stay 0.
      EXPECT_EQ(dst.At(0, 0, z) & 0xFF00FFFF, 0xFF000000u) << c.filter;
    }
    const int first = Red(dst.At(0, 0, 0)), last = Red(dst.At(0, 0, c.d - 1));
    if (c.first < 0) {
      EXPECT_LT(first, last) << c.filter;
    } else {
      EXPECT_EQ(first, c.first) << c.filter;
      EXPECT_EQ(last, c.last) << c.filter;
    }
  }
}

}  // namespace
