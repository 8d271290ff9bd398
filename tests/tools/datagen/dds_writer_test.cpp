// The generator's pictures must read back through the game's own decoder exactly as they were drawn.

#include <gtest/gtest.h>

#include <cstring>

#include "imagelib/ImageDecoders.h"
#include "tools/datagen/Canvas.h"
#include "tools/datagen/DdsWriter.h"

namespace {

// Encodes pixel lists as DDS files, decodes them with the game's decoder and compares the result
// pixel by pixel, then checks the drawing canvas by itself. The encoder is also given sizes it
// must refuse. PixelAt steps through rows by the decoder's own pitch, so padded rows would still
// compare correctly.
uint32_t PixelAt(const DecodedImage& image, int x, int y) {
  uint32_t p;
  std::memcpy(&p, image.Pixels + size_t(y) * image.RowPitch + size_t(x) * 4, 4);
  return p;
}

TEST(DdsWriter, RoundTripsThroughTheGameDecoder) {
  struct Case {
    const char* name;
    uint32_t width, height;
    std::vector<uint32_t> pixels;
    bool opaque;
    D3DFORMAT format;
  };
  const Case cases[] = {
      {"transparent",
       3,
       2,
       {0x00000000, 0x80FF0000, 0xFF00FF00, 0x400000FF, 0xFFFFFFFF, 0x01020304},
       false,
       D3DFMT_A8R8G8B8},
      {"opaque", 2, 3, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF000000}, true, D3DFMT_X8R8G8B8},
      {"one pixel", 1, 1, {0x7F123456}, false, D3DFMT_A8R8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = datagen::EncodeDds(c.width, c.height, c.pixels, c.opaque);
    DecodedImage image;
    ImageInfo info{};
    ASSERT_EQ(image.Decode(file.data(), file.size(), &info), 0);
    EXPECT_EQ(image.Format, c.format);
    EXPECT_EQ(image.Rect.right, LONG(c.width));
    EXPECT_EQ(image.Rect.bottom, LONG(c.height));
    EXPECT_EQ(image.NextMip, nullptr);
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) {
        const uint32_t want = c.pixels[y * c.width + x], got = PixelAt(image, int(x), int(y));
        // The fourth byte of X8R8G8B8 carries no meaning, so an opaque picture is compared by its
        // three colour bytes only.
        if (c.opaque)
          EXPECT_EQ(got & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
        else
          EXPECT_EQ(got, want) << x << "," << y;
      }
  }
}

TEST(DdsWriter, RefusesPixelsThatDoNotMatchTheSize) {
  EXPECT_THROW(datagen::EncodeDds(2, 2, std::vector<uint32_t>(3), false), std::invalid_argument);
  // An empty list does match 0 x 1 pixels, so here the refusal has to come from the zero width
  // itself.
  EXPECT_THROW(datagen::EncodeDds(0, 1, {}, false), std::invalid_argument);
}

// cairo draws with premultiplied colour; the files hold straight colour and empty pixels are all zero.
TEST(Canvas, GivesStraightColourAndZeroForEmptyPixels) {
  datagen::Canvas canvas(4, 1);
  cairo_t* cr = canvas.cr();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, 0, 0, 1, 1);
  cairo_set_source_rgba(cr, 1.0, 0.5, 0.0, 0.5);
  cairo_fill(cr);
  cairo_rectangle(cr, 1, 0, 1, 1);
  cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 1.0);
  cairo_fill(cr);
  const std::vector<uint32_t> px = canvas.Pixels();
  ASSERT_EQ(px.size(), 4u);
  EXPECT_EQ(px[0] >> 24, 0x80u);
  EXPECT_NEAR(double((px[0] >> 16) & 0xFF), 255, 1);
  // Green 0.5 at alpha 0.5 is stored premultiplied as about 64, and 64 * 255 / 128 gives back
  // about 128. Rounding twice in 8 bits is why a small tolerance is allowed.
  EXPECT_NEAR(double((px[0] >> 8) & 0xFF), 128, 2);
  EXPECT_EQ(px[0] & 0xFF, 0u);
  // At full alpha nothing is lost: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, or 0x33, 0x66 and
  // 0x99.
  EXPECT_EQ(px[1], 0xFF336699u);
  EXPECT_EQ(px[2], 0u);
  EXPECT_EQ(px[3], 0u);
}

}  // namespace
