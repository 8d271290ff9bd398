/*
 * Checks the codecs that turn rows of stored pixels into FloatPixels and back. Region describes
 * memory owned by the test, Codec wraps the result of CreatePixelCodec, and ReadRow and WriteRow
 * then move single rows counted from the top left of the region's Box. YUV and DXT pixels share
 * storage with their neighbours, so a written row may sit in a cache until the codec is destroyed;
 * those tests end the writer's life before they look at the bytes. Plain formats are compared bit
 * for bit, the lossy ones within a stated tolerance.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "imagelib/DxtBlock.h"
#include "imagelib/PixelCodec.h"

namespace {

ImageRegion Region(void* pixels, D3DFORMAT format, UINT pitch, UINT width, UINT height) {
  ImageRegion r;
  r.Pixels = pixels;
  r.Format = format;
  r.RowPitch = pitch;
  r.Extent = {0, 0, width, height, 0, 1};
  r.Box = {0, 0, width, height, 0, 1};
  return r;
}

// The factory returns a raw pointer that the caller must delete, or null on refusal. A codec used
// as a temporary is destroyed at the end of its statement, which also writes out what it has
// cached.
std::unique_ptr<PixelCodec> Codec(const ImageRegion& r) { return std::unique_ptr<PixelCodec>(CreatePixelCodec(r)); }

struct PlainCase {
  D3DFORMAT format;
  UINT bytes;
  DWORD kept;  // bits that survive a write: X bits are written 0, W loses its lowest bit
  UINT kind;
};
const PlainCase kPlain[] = {
    {D3DFMT_R8G8B8, 3, 0xFFFFFF, PixelCodecUnsigned},   {D3DFMT_A8R8G8B8, 4, 0xFFFFFFFF, PixelCodecUnsigned},
    {D3DFMT_X8R8G8B8, 4, 0xFFFFFF, PixelCodecUnsigned}, {D3DFMT_R5G6B5, 2, 0xFFFF, PixelCodecUnsigned},
    {D3DFMT_X1R5G5B5, 2, 0x7FFF, PixelCodecUnsigned},   {D3DFMT_A1R5G5B5, 2, 0xFFFF, PixelCodecUnsigned},
    {D3DFMT_A4R4G4B4, 2, 0xFFFF, PixelCodecUnsigned},   {D3DFMT_R3G3B2, 1, 0xFF, PixelCodecUnsigned},
    {D3DFMT_A8, 1, 0xFF, PixelCodecUnsigned},           {D3DFMT_A8R3G3B2, 2, 0xFFFF, PixelCodecUnsigned},
    {D3DFMT_X4R4G4B4, 2, 0x0FFF, PixelCodecUnsigned},   {D3DFMT_A8L8, 2, 0xFFFF, PixelCodecUnsigned},
    {D3DFMT_L8, 1, 0xFF, PixelCodecUnsigned},           {D3DFMT_A4L4, 1, 0xFF, PixelCodecUnsigned},
    {D3DFMT_V8U8, 2, 0xFFFF, PixelCodecSigned},         {D3DFMT_L6V5U5, 2, 0xFFFF, PixelCodecSigned},
    {D3DFMT_X8L8V8U8, 4, 0xFFFFFF, PixelCodecSigned},   {D3DFMT_Q8W8V8U8, 4, 0xFFFFFFFF, PixelCodecSigned},
    {D3DFMT_V16U16, 4, 0xFFFFFFFF, PixelCodecSigned},   {D3DFMT_W11V11U10, 4, 0xFFDFFFFF, PixelCodecSigned},
};

// Every value of the 8- and 16-bit formats, and a spread of values with all edge patterns for the wider ones.
std::vector<DWORD> Values(UINT bytes) {
  std::vector<DWORD> v;
  // Limited to two bytes: with four, 1u << 32 would be undefined and the full list far too long.
  if (bytes <= 2) {
    for (DWORD i = 0; i < (1u << (8 * bytes)); ++i) v.push_back(i);
    return v;
  }
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  DWORD x = 12345;
  for (int i = 0; i < 20000; ++i) v.push_back(x = x * 1664525u + 1013904223u);
  for (DWORD e : {0x00000000u, 0xFFFFFFFFu, 0x80808080u, 0x7F7F7F7Fu, 0x80007FFFu, 0x7FFF8000u, 0x80100200u,
                  0x7FEFFDFFu, 0x00200400u})
    v.push_back(e);
  return v;
}

TEST(PixelCodec, EveryPlainFormatRoundTripsExactly) {
  for (const PlainCase& c : kPlain) {
    const std::vector<DWORD> values = Values(c.bytes);
    const UINT n = static_cast<UINT>(values.size());
    // The destination starts as 0xCD, so a byte that is not written, or an X bit that is not
    // cleared, shows up as a difference.
    std::vector<BYTE> src(n * c.bytes), dst(n * c.bytes, 0xCD);
    for (UINT i = 0; i < n; ++i) std::memcpy(&src[i * c.bytes], &values[i], c.bytes);
    auto reader = Codec(Region(src.data(), c.format, n * c.bytes, n, 1));
    auto writer = Codec(Region(dst.data(), c.format, n * c.bytes, n, 1));
    ASSERT_TRUE(reader && writer) << c.format;
    EXPECT_EQ(reader->Kind, c.kind);
    EXPECT_TRUE(reader->Packed);
    std::vector<FloatPixel> row(n);
    reader->ReadRow(0, 0, row.data());
    writer->WriteRow(0, 0, row.data());
    // Stops after five mismatches per format, so one broken format does not flood the log with up
    // to 65536 failures.
    int wrong = 0;
    for (UINT i = 0; i < n && wrong < 5; ++i) {
      DWORD a = 0, b = 0;
      std::memcpy(&a, &src[i * c.bytes], c.bytes);
      std::memcpy(&b, &dst[i * c.bytes], c.bytes);
      // The mask applies to the source alone: dropped bits must come back as 0, not merely be
      // ignored.
      if ((a & c.kept) != b) {
        ++wrong;
        ADD_FAILURE() << "format " << c.format << std::hex << " stored " << a << " came back " << b;
      }
    }
  }
}

TEST(PixelCodec, ReadsChannelsFromTheirFields) {
  // Unsigned fields are divided by their largest value, signed ones by half their range: 0x80 is
  // -128 / 128 = -1, but 0x7F is 127 / 128. Missing alpha reads as 1, and A8 has white for its
  // colour. The luminance in L6V5U5 and X8L8V8U8 is set here but does not reach any channel.
  struct Case {
    D3DFORMAT format;
    DWORD pixel;
    FloatPixel expect;
  } cases[] = {
      {D3DFMT_R8G8B8, 0x336699, {0x33 / 255.f, 0x66 / 255.f, 0x99 / 255.f, 1}},
      {D3DFMT_A8R8G8B8, 0x80FF0000, {1, 0, 0, 128 / 255.f}},
      {D3DFMT_X8R8G8B8, 0x0000FF00, {0, 1, 0, 1}},
      {D3DFMT_R5G6B5, 0x07E0, {0, 1, 0, 1}},
      {D3DFMT_A1R5G5B5, 0x801F, {0, 0, 1, 1}},
      {D3DFMT_X1R5G5B5, 0x7C00, {1, 0, 0, 1}},
      {D3DFMT_A4R4G4B4, 0x0F00, {1, 0, 0, 0}},
      {D3DFMT_R3G3B2, 0xE0, {1, 0, 0, 1}},
      {D3DFMT_A8, 0x40, {1, 1, 1, 64 / 255.f}},
      {D3DFMT_A8R3G3B2, 0x8003, {0, 0, 1, 128 / 255.f}},
      {D3DFMT_L8, 0xFF, {1, 1, 1, 1}},
      {D3DFMT_A8L8, 0x00FF, {1, 1, 1, 0}},
      {D3DFMT_A4L4, 0xF0, {0, 0, 0, 1}},
      {D3DFMT_V8U8, 0x7F80, {-1, 127 / 128.f, 0, 1}},
      {D3DFMT_L6V5U5, 0xFC10, {-1, 0, 0, 1}},
      {D3DFMT_X8L8V8U8, 0x00FF0080, {-1, 0, 0, 1}},
      {D3DFMT_Q8W8V8U8, 0x80400000, {0, 0, 0.5f, -1}},
      {D3DFMT_V16U16, 0x80004000, {0.5f, -1, 0, 1}},
      {D3DFMT_W11V11U10, 0x40000200, {-1, 0, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    // A local copy, because the region needs a writable pointer and the case is const.
    DWORD pixel = c.pixel;
    auto codec = Codec(Region(&pixel, c.format, 4, 1, 1));
    FloatPixel p;
    codec->ReadRow(0, 0, &p);
    EXPECT_FLOAT_EQ(p.R, c.expect.R) << c.format;
    EXPECT_FLOAT_EQ(p.G, c.expect.G) << c.format;
    EXPECT_FLOAT_EQ(p.B, c.expect.B) << c.format;
    EXPECT_FLOAT_EQ(p.A, c.expect.A) << c.format;
  }
}

TEST(PixelCodec, WritesSaturateInsteadOfWrapping) {
  // In V8U8, 1.0 scales to 128 and is held at 127 (0x7F), and -1.5 is held at -128 (0x80), giving
  // 0x807F. Wrapping would turn full positive into full negative.
  struct Case {
    D3DFORMAT format;
    FloatPixel in;
    DWORD expect;
  } cases[] = {
      {D3DFMT_A8R8G8B8, {1.5f, -0.5f, 1.0f, 2.0f}, 0xFFFF00FF},
      {D3DFMT_V8U8, {1.0f, -1.5f, 0, 1}, 0x807F},
      {D3DFMT_Q8W8V8U8, {0, 0, 0, 1.0f}, 0x7F000000},
      {D3DFMT_L8, {2.0f, 2.0f, 2.0f, 1}, 0xFF},
  };
  for (const Case& c : cases) {
    DWORD pixel = 0;
    Codec(Region(&pixel, c.format, 4, 1, 1))->WriteRow(0, 0, &c.in);
    EXPECT_EQ(pixel, c.expect) << c.format;
  }
}

TEST(PixelCodec, DitherVariesInAFourByFourPattern) {
  std::vector<WORD> plain(16), dithered(16);
  std::vector<FloatPixel> half(4, FloatPixel{0.5f, 0.5f, 0.5f, 1});
  ImageRegion r = Region(plain.data(), D3DFMT_R5G6B5, 8, 4, 4);
  auto p = Codec(r);
  // The same region is used again with only the target and the dither flag changed, so any
  // difference comes from the dithering.
  r.Pixels = dithered.data();
  r.Dither = TRUE;
  auto d = Codec(r);
  for (UINT y = 0; y < 4; ++y) {
    p->WriteRow(y, 0, half.data());
    d->WriteRow(y, 0, half.data());
  }
  // Without dither, halves round up: 0.5 x 31 = 15.5 gives 16 and 0.5 x 63 = 31.5 gives 32.
  for (WORD v : plain) EXPECT_EQ(v, (16 << 11) | (32 << 5) | 16);
  // 0.5 x 31 = 15.5: the offsets at or above 0.5 (half the matrix) round up.
  int up = 0;
  for (UINT i = 0; i < 16; ++i) {
    const UINT red = dithered[i] >> 11;
    EXPECT_TRUE(red == 15 || red == 16);
    up += red == 16;
    EXPECT_EQ(red == 16, PixelDitherMatrix[i / 4][i % 4] >= 0.5f) << i;
  }
  EXPECT_EQ(up, 8);
}

TEST(PixelCodec, ColorKeyMatchesAllFourChannels) {
  WORD pixels[3] = {0xF81F, 0xF81E, 0x07E0};  // magenta, nearly magenta, green
  // Keys are ARGB. R5G6B5 has no alpha and reads as opaque, so a key with alpha 0 matches nothing
  // here, not even the same magenta. A keyed pixel comes back with all four channels 0.
  struct Case {
    D3DCOLOR key;
    bool keyed[3];
  } cases[] = {
      {0xFFFF00FF, {true, false, false}}, {0x00FF00FF, {false, false, false}}, {0xFF00FF00, {false, false, true}}};
  for (const Case& c : cases) {
    ImageRegion r = Region(pixels, D3DFMT_R5G6B5, 6, 3, 1);
    r.ColorKey = c.key;
    FloatPixel row[3];
    Codec(r)->ReadRow(0, 0, row);
    for (int i = 0; i < 3; ++i) {
      const bool cleared = row[i].R == 0 && row[i].G == 0 && row[i].B == 0 && row[i].A == 0;
      EXPECT_EQ(cleared, c.keyed[i]) << std::hex << c.key << " pixel " << i;
    }
  }
}

TEST(PixelCodec, PaletteWritesPickTheNearestEntry) {
  PaletteColor palette[256];
  // This ramp has no green, so it stays far from the three planted entries with green 100. Entries
  // 20 and 30 share a colour and differ in alpha alone.
  for (int i = 0; i < 256; ++i) palette[i] = {static_cast<BYTE>(i), 0, static_cast<BYTE>(255 - i), 255};
  palette[10] = {100, 100, 100, 255};
  palette[20] = {200, 100, 100, 255};
  palette[30] = {200, 100, 100, 0};
  const FloatPixel in[4] = {
      {150 / 255.f, 100 / 255.f, 100 / 255.f, 1},  // halfway between 10 and 20: the lower index
      {200 / 255.f, 100 / 255.f, 100 / 255.f, 0},  // alpha decides for P8
      {5 / 255.f, 0, 250 / 255.f, 1},
      {200 / 255.f, 100 / 255.f, 100 / 255.f, 0},  // A8P8 ignores alpha in the choice
  };
  BYTE p8[4];
  ImageRegion r = Region(p8, D3DFMT_P8, 4, 4, 1);
  r.Palette = palette;
  Codec(r)->WriteRow(0, 0, in);
  EXPECT_EQ(p8[0], 10);
  EXPECT_EQ(p8[1], 30);
  EXPECT_EQ(p8[2], 5);
  WORD a8p8[4];
  r = Region(a8p8, D3DFMT_A8P8, 8, 4, 1);
  r.Palette = palette;
  Codec(r)->WriteRow(0, 0, in);
  // The high byte holds the pixel's own alpha and the low byte the index. In the last pixel, 20
  // and 30 tie on colour, so the lower wins: alpha 0 and index 20 make 0x0014.
  EXPECT_EQ(a8p8[0], 0xFF0A);
  EXPECT_EQ(a8p8[3], 0x0014);
  // Read back through the palette; without one every entry reads as white.
  FloatPixel out[4];
  Codec(r)->ReadRow(0, 0, out);
  EXPECT_FLOAT_EQ(out[3].R, 200 / 255.f);
  // Alpha comes from the stored byte; entry 20 in the palette has 255.
  EXPECT_FLOAT_EQ(out[3].A, 0);
  r.Palette = nullptr;
  Codec(r)->ReadRow(0, 0, out);
  EXPECT_FLOAT_EQ(out[0].G, 1);
}

TEST(PixelCodec, PackedRegionsStartAtTheirBox) {
  DWORD pixels[3][4] = {};
  ImageRegion r = Region(pixels, D3DFMT_A8R8G8B8, 16, 4, 3);
  // Rows and columns count from the corner of the box: its row 1 is surface row 2, and its two
  // pixels are columns 1 and 2. The pixels around them must stay 0.
  r.Box = {1, 1, 3, 3, 0, 1};
  auto codec = Codec(r);
  EXPECT_EQ(codec->Width, 2u);
  EXPECT_EQ(codec->RowBytes, 8u);
  const FloatPixel white[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
  codec->WriteRow(1, 0, white);
  EXPECT_EQ(pixels[2][1], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[2][2], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[2][3], 0u);
  EXPECT_EQ(pixels[1][1], 0u);
}

TEST(PixelCodec, YuvDecodesStudioRangeInBothByteOrders) {
  struct Case {
    // Luma runs from 16 (black) to 235 (white), and 128 is neutral chroma. YUY2 puts luma first in
    // each byte pair and UYVY puts it second, so both arrays hold one white and one black pixel.
    D3DFORMAT format;
    BYTE bytes[4];
  } cases[] = {{D3DFMT_YUY2, {235, 128, 16, 128}}, {D3DFMT_UYVY, {128, 235, 128, 16}}};
  for (const Case& c : cases) {
    BYTE bytes[4];
    std::memcpy(bytes, c.bytes, 4);
    auto codec = Codec(Region(bytes, c.format, 4, 2, 1));
    EXPECT_FALSE(codec->Packed);
    FloatPixel row[2];
    codec->ReadRow(0, 0, row);
    EXPECT_NEAR(row[0].R, 1, 1e-4);
    EXPECT_NEAR(row[0].G, 1, 1e-4);
    EXPECT_NEAR(row[0].B, 1, 1e-4);
    EXPECT_EQ(row[1].R, 0);
    EXPECT_EQ(row[1].A, 1);
  }
}

TEST(PixelCodec, YuvRoundTripsWithinAStep) {
  // Pairs share their chroma, so each pair holds one colour.
  const FloatPixel colors[] = {{0, 0, 0, 1},          {1, 1, 1, 1},          {0.5f, 0.5f, 0.5f, 1},
                               {0.8f, 0.3f, 0.2f, 1}, {0.1f, 0.6f, 0.9f, 1}, {0.25f, 0.75f, 0.25f, 1}};
  const UINT width = 2 * std::size(colors);
  std::vector<FloatPixel> in;
  for (const FloatPixel& c : colors) in.insert(in.end(), {c, c});
  for (D3DFORMAT format : {D3DFMT_YUY2, D3DFMT_UYVY}) {
    std::vector<BYTE> bytes(width * 2 * 2);
    ImageRegion r = Region(bytes.data(), format, width * 2, width, 2);
    {
      auto writer = Codec(r);
      writer->WriteRow(0, 0, in.data());
      writer->WriteRow(1, 0, in.data());
    }  // destroying the codec writes the cached row back
    // One step of luma plus the largest step of chroma in any channel (blue's).
    const float step = 0.00456621f + 0.00791071f;
    std::vector<FloatPixel> out(width);
    auto reader = Codec(r);
    for (UINT y = 0; y < 2; ++y) {
      reader->ReadRow(y, 0, out.data());
      for (UINT x = 0; x < width; ++x) {
        EXPECT_NEAR(out[x].R, in[x].R, step) << format << " " << x;
        EXPECT_NEAR(out[x].G, in[x].G, step) << format << " " << x;
        EXPECT_NEAR(out[x].B, in[x].B, step) << format << " " << x;
      }
    }
  }
}

TEST(PixelCodec, YuvWriteOfAnOddColumnKeepsItsNeighbour) {
  BYTE bytes[4] = {200, 128, 50, 128};  // YUY2: two greys
  ImageRegion r = Region(bytes, D3DFMT_YUY2, 4, 2, 1);
  // The box starts at the second pixel of a pair, so the codec has to read the pair and merge the
  // new luma into it. Without that, the first pixel's 200 would be lost.
  r.Box = {1, 0, 2, 1, 0, 1};
  {
    const FloatPixel black{0, 0, 0, 1};
    Codec(r)->WriteRow(0, 0, &black);
  }
  EXPECT_EQ(bytes[0], 200);
  EXPECT_EQ(bytes[2], 16);
}

// DXT surfaces as codec regions: RowPitch is the bytes of one block row.
struct DxtSurface {
  DxtSurface(D3DFORMAT f, UINT w, UINT h) : format(f), width(w), height(h) {
    blockBytes = f == D3DFMT_DXT1 ? 8 : 16;
    // Rounds up to whole blocks: a width of 2 takes one block, 8 takes two. Rows of blocks are
    // counted the same way.
    pitch = (w + 3) / 4 * blockBytes;
    bytes.assign(pitch * ((h + 3) / 4), 0);
  }
  ImageRegion Region(ImageBox box) {
    // The leading :: is needed because this member hides the free function of the same name.
    ImageRegion r = ::Region(bytes.data(), format, pitch, width, height);
    r.Box = box;
    return r;
  }
  void Write(ImageBox box, const FloatPixel& c) {
    // The codec is local, so the last block row is written out when this method returns, before a
    // test reads the bytes.
    auto codec = Codec(Region(box));
    std::vector<FloatPixel> row(box.Right - box.Left, c);
    for (UINT y = 0; y < box.Bottom - box.Top; ++y) codec->WriteRow(y, 0, row.data());
  }
  FloatPixel Read(UINT x, UINT y) {
    FloatPixel p;
    // Each read makes a new codec for a single pixel, so the value comes from the stored blocks
    // and not from a writer's cache.
    Codec(Region({x, y, x + 1, y + 1, 0, 1}))->ReadRow(0, 0, &p);
    return p;
  }
  D3DFORMAT format;
  UINT width, height, blockBytes, pitch;
  std::vector<BYTE> bytes;
};

TEST(DxtPixelCodec, SmallSurfacesRepeatTheirPixelsAcrossTheBlock) {
  DxtSurface s(D3DFMT_DXT1, 2, 2);
  const FloatPixel red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  {
    auto codec = Codec(s.Region({0, 0, 2, 2, 0, 1}));
    const FloatPixel row0[2] = {red, blue}, row1[2] = {blue, red};
    codec->WriteRow(0, 0, row0);
    codec->WriteRow(1, 0, row1);
  }
  DWORD argb[16];
  // Decodes the raw block and does not use a codec, because a codec for a 2 x 2 surface would not
  // show the other twelve pixels. Block pixel (2, 0) repeats surface pixel (0, 0) and must be red.
  DecodeDxt1Block(s.bytes.data(), argb);
  for (int i = 0; i < 16; ++i) {
    const bool isRed = ((i % 4) & 1) == ((i / 4) & 1);
    EXPECT_EQ(argb[i], isRed ? 0xFFFF0000u : 0xFF0000FFu) << i;
  }
}

TEST(DxtPixelCodec, PartialBlockRowsKeepTheSurfacesOtherPixels) {
  for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
    DxtSurface s(format, 8, 8);
    const FloatPixel red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    s.Write({0, 0, 8, 8, 0, 1}, red);
    // Rows 2 to 5 cut through both block rows, 0 to 3 and 4 to 7, so each block must be decoded,
    // changed in part and encoded again. Red and blue fit as endpoints, which allows exact
    // comparison.
    s.Write({0, 2, 8, 6, 0, 1}, blue);  // top and bottom inside block rows
    for (UINT y = 0; y < 8; ++y) {
      const FloatPixel p = s.Read(5, y);
      const bool inside = y >= 2 && y < 6;
      EXPECT_EQ(p.R, inside ? 0 : 1) << format << " row " << y;
      EXPECT_EQ(p.B, inside ? 1 : 0) << format << " row " << y;
    }
  }
}

TEST(DxtPixelCodec, PremultipliedFormatsDivideAlphaBack) {
  for (D3DFORMAT format : {D3DFMT_DXT2, D3DFMT_DXT4}) {
    DxtSurface s(format, 4, 4);
    s.Write({0, 0, 4, 4, 0, 1}, {1, 0.5f, 0, 0.6f});
    const FloatPixel p = s.Read(0, 0);
    EXPECT_EQ(p.R, 1) << format;
    EXPECT_NEAR(p.G, 0.5f, 0.03f) << format;
    EXPECT_EQ(p.B, 0) << format;
    EXPECT_NEAR(p.A, 0.6f, 0.04f) << format;
    // With alpha 0 the stored colour is 0 and there is nothing to divide by. The read must give
    // black, not the white that was written.
    s.Write({0, 0, 4, 4, 0, 1}, {1, 1, 1, 0});
    EXPECT_EQ(s.Read(2, 2).G, 0) << format;
  }
}

TEST(PixelCodec, FactoryRefusesFormatsWithoutACodec) {
  DWORD pixel = 0;
  for (DWORD f : {0u, 70u, 100u, 0x12345678u})
    EXPECT_EQ(CreatePixelCodec(Region(&pixel, D3DFORMAT(f), 4, 1, 1)), nullptr);
  ImageRegion r = Region(&pixel, D3DFMT_A8R8G8B8, 4, 1, 1);
  // The left edge is beyond the right one, so the box is refused although the format has a codec.
  r.Box = {1, 0, 0, 1, 0, 1};
  EXPECT_EQ(CreatePixelCodec(r), nullptr);
  // Boxes so large that widening them to whole blocks would wrap.
  r.Format = D3DFMT_DXT1;
  // Adding 3 to round 0xFFFFFFFE up to a block edge would wrap to 1, making a huge box look almost
  // empty.
  r.Box = {0, 0, 0xFFFFFFFEu, 4, 0, 1};
  EXPECT_EQ(CreatePixelCodec(r), nullptr);
}

}  // namespace
