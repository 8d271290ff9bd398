/*
 * Builds PNG files from a layout, decodes them with DecodedImage::DecodePng and compares format
 * and exact bytes, which is possible because PNG is lossless. Grey and colour pictures are widened
 * or stripped to 8 bits a channel, while palette pictures keep their indices and get a separate
 * 256-entry table. File gamma and transparency change the expected bytes. The last test damages a
 * good file in several ways and expects refusal.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "imagelib/ImageDecoders.h"
#include "tests/imagelib/decoders/Fixtures.h"

using fixtures::EncodePng;
using fixtures::PngLayout;
using Row = std::vector<uint8_t>;

namespace {

PngLayout Png(unsigned width, unsigned height, int colorType, int bitDepth, std::vector<Row> rows) {
  PngLayout s;
  s.width = width, s.height = height, s.colorType = colorType, s.bitDepth = bitDepth;
  s.rows = std::move(rows);
  return s;
}

// Steps by the pitch but copies only the given number of bytes, so padding at the end of a row
// would not matter.
std::vector<Row> RowsOf(const DecodedImage& image, size_t bytes) {
  std::vector<Row> rows;
  for (LONG y = 0; y < image.Rect.bottom; ++y)
    rows.emplace_back(image.Pixels + y * image.RowPitch, image.Pixels + y * image.RowPitch + bytes);
  return rows;
}

// A copy with other sides in the header chunk (and its checksum mended), so nothing huge is encoded.
std::vector<uint8_t> WithSides(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
  // Skips the 8-byte signature. From here the length takes 4 bytes and the type 4, so the width is
  // at 8, the height at 12 and the checksum at 8 + 13 = 21.
  uint8_t* ihdr = png.data() + 8;  // length, "IHDR", data, checksum
  for (int i = 0; i < 4; ++i) {
    ihdr[8 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    ihdr[12 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  // The checksum covers the type and the 13 data bytes but not the length. Left stale, it would
  // give the reader a reason to refuse the file that has nothing to do with its sides.
  const uLong crc = crc32(crc32(0, nullptr, 0), ihdr + 4, 4 + 13);
  for (int i = 0; i < 4; ++i) ihdr[21 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

}  // namespace

TEST(PngDecoder, ColourTypesDepthsAndTransparency) {
  // The level 200 is the transparent one: it keeps its grey value but gets alpha 0, while level 0
  // gets 255.
  PngLayout greyKey = Png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{0, 200}});
  greyKey.trnsColor = true, greyKey.trnsGray = 200;
  PngLayout colourKey = Png(2, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}});
  colourKey.trnsColor = true, colourKey.trnsRed = 1, colourKey.trnsGreen = 2, colourKey.trnsBlue = 3;
  PngLayout interlaced = Png(3, 3, PNG_COLOR_TYPE_GRAY, 8, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  interlaced.interlaced = true;
  PngLayout srgb = Png(1, 1, PNG_COLOR_TYPE_RGB, 8, {{10, 128, 250}});
  srgb.srgb = true;
  PngLayout linear = Png(1, 1, PNG_COLOR_TYPE_GRAY, 8, {{128}});
  // With a linear file, 128 becomes 255 * (128 / 255)^(1 / 2.2), about 186.
  linear.gamma = 1.0;
  PngLayout matched = Png(1, 1, PNG_COLOR_TYPE_GRAY, 8, {{128}});
  // This gamma times the screen's 2.2 is 1, so the sample must come out unchanged.
  matched.gamma = 1 / 2.2;
  struct Case {
    const char* name;
    PngLayout layout;
    D3DFORMAT format;
    std::vector<Row> expected;
  };
  // Colour pixels are expected blue first. Narrow grey is scaled to the full range: 0xA0 holds the
  // bits 1010 0000, giving 255, 0, 255 and zeros, and the nibble 5 becomes 0x55. Of 16-bit samples
  // only the high byte is kept.
  const Case cases[] = {
      {"grey 8", Png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{0, 200}}), D3DFMT_L8, {{0, 200}}},
      {"grey 1 widened", Png(8, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA0}}), D3DFMT_L8, {{255, 0, 255, 0, 0, 0, 0, 0}}},
      {"grey 4 widened", Png(2, 1, PNG_COLOR_TYPE_GRAY, 4, {{0x5F}}), D3DFMT_L8, {{0x55, 0xFF}}},
      {"grey 16 stripped", Png(2, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34, 0xAB, 0xCD}}), D3DFMT_L8, {{0x12, 0xAB}}},
      {"grey with a transparent level", greyKey, D3DFMT_A8L8, {{0, 255, 200, 0}}},
      {"grey with alpha", Png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{10, 20}}), D3DFMT_A8L8, {{10, 20}}},
      {"colour gets a filler", Png(1, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3}}), D3DFMT_X8R8G8B8, {{3, 2, 1, 255}}},
      {"colour 16 stripped",
       Png(1, 1, PNG_COLOR_TYPE_RGB, 16, {{1, 9, 2, 9, 3, 9}}),
       D3DFMT_X8R8G8B8,
       {{3, 2, 1, 255}}},
      {"colour with a transparent colour", colourKey, D3DFMT_A8R8G8B8, {{3, 2, 1, 0, 6, 5, 4, 255}}},
      {"colour with alpha", Png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 4}}), D3DFMT_A8R8G8B8, {{3, 2, 1, 4}}},
      {"interlaced", interlaced, D3DFMT_L8, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
      {"sRGB sets no gamma", srgb, D3DFMT_X8R8G8B8, {{250, 128, 10, 255}}},
      {"linear file gamma against screen gamma 2.2", linear, D3DFMT_L8, {{186}}},
      {"file gamma matching the screen", matched, D3DFMT_L8, {{128}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = EncodePng(c.layout);
    DecodedImage image;
    ASSERT_EQ(image.DecodePng(file.data(), file.size()), S_OK);
    EXPECT_EQ(image.Format, c.format);
    EXPECT_EQ(image.Rect.right, static_cast<LONG>(c.layout.width));
    EXPECT_EQ(image.Rect.bottom, static_cast<LONG>(c.layout.height));
    EXPECT_TRUE(image.OwnsPixels);
    EXPECT_EQ(image.Palette, nullptr);
    EXPECT_EQ(RowsOf(image, c.expected[0].size()), c.expected);
  }
}

TEST(PngDecoder, PaletteKeepsIndicesAndTakesAlphaFromTransparency) {
  struct Case {
    const char* name;
    int bitDepth;
    Row packed, indices;
    double gamma;
    Row entries;  // the first three palette entries
  };
  // Palette entries run red, green, blue, alpha, unlike the pixels. The transparency list below
  // has just two values, so the third entry gets 255.
  const Row asStored = {10, 20, 30, 0, 128, 128, 128, 99, 250, 240, 230, 255};
  // 0x19 is 00 01 10 01, the indices 0, 1, 2, 1. In the gamma case the exponent is 1 / (0.44 *
  // 2.2), about 1.033, so 30 becomes 28; alpha is not corrected.
  const Case cases[] = {
      {"8 bits", 8, {0, 1, 2, 1}, {0, 1, 2, 1}, 0, asStored},
      {"2 bits unpacked", 2, {0x19}, {0, 1, 2, 1}, 0, asStored},
      // Screen gamma times this file gamma is close enough to 1 for the library to leave the palette alone.
      {"file gamma through our table",
       8,
       {0, 1, 2, 1},
       {0, 1, 2, 1},
       0.44,
       {9, 18, 28, 0, 125, 125, 125, 99, 250, 240, 229, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PngLayout layout = Png(4, 1, PNG_COLOR_TYPE_PALETTE, c.bitDepth, {c.packed});
    layout.palette = {10, 20, 30, 128, 128, 128, 250, 240, 230};
    layout.trnsAlpha = {0, 99};
    layout.gamma = c.gamma;
    const std::vector<uint8_t> file = EncodePng(layout);
    DecodedImage image;
    ASSERT_EQ(image.DecodePng(file.data(), file.size()), S_OK);
    EXPECT_EQ(image.Format, D3DFMT_P8);
    EXPECT_EQ(RowsOf(image, 4), std::vector<Row>{c.indices});
    ASSERT_NE(image.Palette, nullptr);
    EXPECT_TRUE(image.OwnsPalette);
    EXPECT_EQ(Row(image.Palette, image.Palette + 12), c.entries);
    // Entries the file doesn't define are opaque white, so an index past the file's palette still
    // reads a set colour.
    for (int i = 3; i < 256; ++i) ASSERT_EQ(Row(image.Palette + 4 * i, image.Palette + 4 * i + 4), Row(4, 255)) << i;
  }
}

TEST(PngDecoder, RefusesDamagedOrOversizedFiles) {
  const std::vector<uint8_t> good = EncodePng(Png(2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {Row(8, 7), Row(8, 9)}));
  std::vector<uint8_t> badSignature = good;
  badSignature[1] = 'Q';
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    size_t size;
  };
  // Byte 20 falls inside the header chunk, which ends at 33. Dropping the last 20 bytes takes the
  // 12-byte end chunk and the tail of the chunk before it. A 16384 square at 4 bytes a pixel would
  // need 1 GiB.
  const Case cases[] = {
      {"bad signature", badSignature, good.size()},
      {"signature only", good, 8},
      {"cut in the header", good, 20},
      {"cut in the image data", good, good.size() - 20},
      {"wider than the cap", WithSides(good, 16385, 1), good.size()},
      {"larger than the size cap", WithSides(good, 16384, 16384), good.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    EXPECT_EQ(image.DecodePng(c.file.data(), c.size), E_FAIL);
    EXPECT_EQ(image.Decode(c.file.data(), c.size, nullptr), InvalidImageData);
  }
}
