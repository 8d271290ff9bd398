/*
 * Runs short text (P3) and byte (P6) files through DecodedImage::DecodePpm and compares whole
 * pixels. Samples are clamped to the file's maximum and scaled to 0..255, and alpha is filled with
 * 255. The second test lists headers and data that must give E_FAIL.
 */
#include <gtest/gtest.h>

#include <string>

#include "imagelib/ImageDecoders.h"
#include "tests/imagelib/decoders/Fixtures.h"

using fixtures::Bytes;

namespace {

std::vector<uint32_t> PixelsOf(const DecodedImage& image) {
  std::vector<uint32_t> out;
  for (LONG y = 0; y < image.Rect.bottom; ++y)
    for (LONG x = 0; x < image.Rect.right; ++x) {
      const uint8_t* p = image.Pixels + y * image.RowPitch + 4 * x;
      // Bytes lie blue, green, red, alpha, so the result reads 0xAARRGGBB. The top byte is made
      // unsigned before the shift, since 255 << 24 does not fit an int.
      out.push_back(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24));
    }
  return out;
}

}  // namespace

TEST(PpmDecoder, DecodesTextAndByteSamples) {
  struct Case {
    const char* name;
    Bytes file;
    LONG width, height;
    std::vector<uint32_t> pixels;
  };
  // Scaling rounds down: 50 of 100 is 127.5 and gives 0x7F. In the CR LF case the first sample is
  // 10, itself a line feed, so just the one line end may be skipped before the samples.
  const Case cases[] = {
      {"P3 with comments",
       Bytes().Str("P3\n# made by hand\n2 1 # size\n255\n255 0 0\t0 128 255\n"),
       2,
       1,
       {0xFFFF0000, 0xFF0080FF}},
      {"P3 with maximum 65535", Bytes().Str("P3 1 1 65535 65535 32768 0"), 1, 1, {0xFFFF7F00}},
      {"P3 sample above the maximum clamps", Bytes().Str("P3 1 1 100 200 50 0"), 1, 1, {0xFFFF7F00}},
      {"P3 ends at the last pixel", Bytes().Str("P3 1 1 255 1 2 3 not read"), 1, 1, {0xFF010203}},
      {"P6 after CR LF",
       Bytes().Str("P6\n1 2\n255\r\n").List({10, 20, 30, 40, 50, 60}),
       1,
       2,
       {0xFF0A141E, 0xFF28323C}},
      {"P6 scaled, sample above the maximum clamps",
       Bytes().Str("P6 #c\n2 1 15 ").List({15, 0, 5, 1, 2, 200}),
       2,
       1,
       {0xFFFF0055, 0xFF1122FF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    ASSERT_EQ(image.DecodePpm(c.file.data(), c.file.size()), S_OK);
    EXPECT_EQ(image.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(image.Rect.right, c.width);
    EXPECT_EQ(image.Rect.bottom, c.height);
    EXPECT_EQ(image.RowPitch, static_cast<uint32_t>(4 * c.width));
    EXPECT_EQ(PixelsOf(image), c.pixels);
  }
}

TEST(PpmDecoder, RefusesBadHeadersAndShortData) {
  // A number must end at white space or at the end of the data, so "1x" and "3x" fail. The very
  // long width must not wrap round to a small one. P6 with maximum 65535 is refused even with six
  // bytes present.
  const std::vector<Bytes> files = {
      Bytes().Str("P"),
      Bytes().Str("P5 1 1 255 ").List({1}),
      Bytes().Str("P3"),
      Bytes().Str("P3 0 1 255 "),
      Bytes().Str("P3 1 0 255 "),
      Bytes().Str("P3 1 1 0 1 1 1"),
      Bytes().Str("P3 16385 1 255 "),
      Bytes().Str("P3 99999999999999999999999 1 255 "),
      Bytes().Str("P6 16384 16384 255 "),
      Bytes().Str("P3 1x 1 255 1 1 1"),
      Bytes().Str("P3 1 1 255 1 2"),
      Bytes().Str("P3 1 1 255 1 2 3x"),
      Bytes().Str("P6 1 1 65535 ").List({1, 2, 3, 4, 5, 6}),
      Bytes().Str("P6 1 1 255 ").List({1, 2}),
      Bytes().Str("P6 2 2 255"),
  };
  for (const Bytes& file : files) {
    SCOPED_TRACE(std::string(file.begin(), file.end()));
    DecodedImage image;
    EXPECT_EQ(image.DecodePpm(file.data(), file.size()), E_FAIL);
  }
}
