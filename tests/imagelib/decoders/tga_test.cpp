/*
 * Builds TGA files from a layout and decodes them with DecodedImage::DecodeTga. Pixels keep the
 * file's own format and byte order, while colour maps are turned into a 256-entry palette.
 * Top-first, left-to-right, unpacked pixels are used where they lie in the caller's buffer; other
 * layouts are copied into memory the image owns. The last test changes one thing at a time in
 * valid layouts and expects E_FAIL.
 */
#include <gtest/gtest.h>

#include "imagelib/ImageDecoders.h"
#include "tests/imagelib/decoders/Fixtures.h"

using fixtures::Bytes;
using fixtures::MakeTga;
using fixtures::TgaLayout;
using Rows = std::vector<std::vector<uint8_t>>;

namespace {

TgaLayout Grey(unsigned width, unsigned height, unsigned descriptor, std::vector<uint8_t> pixels,
               bool packets = false) {
  TgaLayout s;
  // Type 3 is plain grey and 11 is the same with bit 3 set, which marks packets.
  s.imageType = packets ? 11 : 3;
  s.width = width, s.height = height, s.pixelBits = 8, s.descriptor = descriptor;
  s.pixels = std::move(pixels);
  return s;
}

TgaLayout Mapped(unsigned mapFirst, unsigned mapLength, unsigned mapBits, std::vector<uint8_t> map,
                 std::vector<uint8_t> pixels) {
  TgaLayout s;
  s.mapType = 1, s.imageType = 1, s.mapFirst = mapFirst, s.mapLength = mapLength, s.mapBits = mapBits;
  // The picture is a single row, one pixel per index given; the height stays at the layout's
  // default.
  s.width = static_cast<unsigned>(pixels.size()), s.pixelBits = 8;
  s.map = std::move(map);
  s.pixels = std::move(pixels);
  return s;
}

// Takes the full pitch of each row, so the comparisons also prove that rows have no padding.
Rows RowsOf(const DecodedImage& image) {
  Rows rows;
  for (LONG y = 0; y < image.Rect.bottom; ++y)
    rows.emplace_back(image.Pixels + y * image.RowPitch, image.Pixels + (y + 1) * image.RowPitch);
  return rows;
}

std::vector<uint8_t> Entry(const DecodedImage& image, int i) {
  return std::vector<uint8_t>(image.Palette + 4 * i, image.Palette + 4 * i + 4);
}

}  // namespace

TEST(TgaDecoder, ColourMapEntriesLandFromTheFirstIndex) {
  struct Case {
    unsigned mapBits;
    std::vector<uint8_t> map;  // two entries
    std::vector<uint8_t> second, third;
  };
  // The file stores blue first, the palette red first. The bytes 0x1F, 0x80 form 0x801F: blue 31
  // widens to 255 and the top bit gives alpha 255. With 0x03E0 that bit is clear, so a 16-bit
  // entry gets alpha 0, whereas a 15-bit one is opaque either way.
  const Case cases[] = {
      {24, {10, 20, 30, 40, 50, 60}, {30, 20, 10, 255}, {60, 50, 40, 255}},
      {32, {10, 20, 30, 0, 40, 50, 60, 128}, {30, 20, 10, 0}, {60, 50, 40, 128}},
      // 5-bit channels widen as (c << 3) | (c >> 2); bit 15 is alpha only in 16-bit entries.
      {16, {0x1F, 0x80, 0xE0, 0x03}, {0, 0, 255, 255}, {0, 255, 0, 0}},
      {15, {0x1F, 0x80, 0x00, 0x7C}, {0, 0, 255, 255}, {255, 0, 0, 255}},
      {16, {0x21, 0x84, 0x00, 0x00}, {8, 8, 8, 255}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapBits);
    // The two entries are for indices 1 and 2, so 0 and 3 must keep the white filling checked
    // below.
    TgaLayout layout = Mapped(1, 2, c.mapBits, c.map, {1, 2, 0});
    // Three bytes of id stand between header and map; a decoder that didn't skip them would read
    // the map shifted.
    layout.id = {'i', 'd', '!'};
    const Bytes file = MakeTga(layout);
    DecodedImage image;
    ASSERT_EQ(image.DecodeTga(file.data(), file.size()), S_OK);
    EXPECT_EQ(image.Format, D3DFMT_P8);
    EXPECT_EQ(RowsOf(image), (Rows{{1, 2, 0}}));
    ASSERT_NE(image.Palette, nullptr);
    EXPECT_EQ(Entry(image, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(Entry(image, 1), c.second);
    EXPECT_EQ(Entry(image, 2), c.third);
    EXPECT_EQ(Entry(image, 3), (std::vector<uint8_t>{255, 255, 255, 255}));
  }
}

TEST(TgaDecoder, TrueColourAndGreyFormats) {
  struct Case {
    unsigned imageType, pixelBits;
    D3DFORMAT format;
  };
  const Case cases[] = {{2, 15, D3DFMT_X1R5G5B5},
                        {2, 16, D3DFMT_A1R5G5B5},
                        {2, 24, D3DFMT_R8G8B8},
                        {2, 32, D3DFMT_A8R8G8B8},
                        {3, 8, D3DFMT_L8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixelBits);
    TgaLayout layout;
    layout.imageType = c.imageType, layout.pixelBits = c.pixelBits, layout.width = 2;
    layout.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    // Rounds up to whole bytes, so 15-bit pixels take 2. The eight sample bytes are then cut to
    // two pixels, for instance 6 bytes at 24 bits.
    const size_t bytes = (c.pixelBits + 7) / 8;
    layout.pixels.resize(2 * bytes);
    // A colour map on a true-colour picture is skipped over.
    layout.mapType = 1, layout.mapLength = 1, layout.mapBits = 24, layout.map = {9, 9, 9};
    const Bytes file = MakeTga(layout);
    DecodedImage image;
    ASSERT_EQ(image.DecodeTga(file.data(), file.size()), S_OK);
    EXPECT_EQ(image.Format, c.format);
    EXPECT_EQ(image.RowPitch, 2 * bytes);
    EXPECT_EQ(image.Palette, nullptr);
    EXPECT_EQ(RowsOf(image), (Rows{layout.pixels}));
  }
}

TEST(TgaDecoder, FourOrientationsAndPackets) {
  struct Case {
    const char* name;
    TgaLayout layout;
    Rows expected;
    bool inPlace;
  };
  // Descriptor bit 0x20 means top row first and 0x10 right to left. A packet byte holds the count
  // less one in its low seven bits, and its top bit means repeat: 0x83, 7 gives four sevens, which
  // run on into the second row of a 3-wide picture. 0xFF asks for 128 pixels where three are left.
  const Case cases[] = {
      {"top first, left to right", Grey(2, 2, 0x20, {1, 2, 3, 4}), {{1, 2}, {3, 4}}, true},
      {"bottom first", Grey(2, 2, 0x00, {1, 2, 3, 4}), {{3, 4}, {1, 2}}, false},
      {"right to left", Grey(2, 2, 0x30, {1, 2, 3, 4}), {{2, 1}, {4, 3}}, false},
      {"bottom first, right to left", Grey(2, 2, 0x10, {1, 2, 3, 4}), {{4, 3}, {2, 1}}, false},
      {"packets across rows", Grey(3, 2, 0x20, {0x83, 7, 0x01, 8, 9}, true), {{7, 7, 7}, {7, 8, 9}}, false},
      {"packets bottom first", Grey(2, 2, 0x00, {0x81, 5, 0x81, 6}, true), {{6, 6}, {5, 5}}, false},
      {"a packet running past the picture is clipped",
       Grey(2, 2, 0x20, {0x00, 1, 0xFF, 2}, true),
       {{1, 2}, {2, 2}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = MakeTga(c.layout);
    DecodedImage image;
    ASSERT_EQ(image.DecodeTga(file.data(), file.size()), S_OK);
    EXPECT_EQ(image.Format, D3DFMT_L8);
    EXPECT_EQ(RowsOf(image), c.expected);
    EXPECT_EQ(image.OwnsPixels, !c.inPlace);
    if (c.inPlace) {
      // The pixels start right after the 18-byte header, as these files have no id or map. Since
      // the image only points into the file's bytes, they must outlive its use.
      EXPECT_EQ(image.Pixels, file.data() + 18);
    }
  }

  TgaLayout colour;
  colour.imageType = 10, colour.width = 3, colour.pixelBits = 32;
  // A repeat packet copies a whole pixel, here four bytes three times, not a single byte.
  colour.pixels = {0x82, 1, 2, 3, 4};
  const Bytes file = MakeTga(colour);
  DecodedImage image;
  ASSERT_EQ(image.DecodeTga(file.data(), file.size()), S_OK);
  EXPECT_EQ(image.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(RowsOf(image), (Rows{{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}}));
}

TEST(TgaDecoder, RefusesBadHeadersAndShortData) {
  // The layout is taken by value, so each change works on its own copy and the base layouts stay
  // valid for the next case.
  auto with = [](TgaLayout layout, auto change) {
    change(layout);
    return MakeTga(layout);
  };
  const TgaLayout grey = Grey(2, 2, 0x20, {1, 2, 3, 4});
  const TgaLayout mapped = Mapped(0, 2, 24, {1, 2, 3, 4, 5, 6}, {0, 1});
  struct Case {
    const char* name;
    Bytes file;
  };
  // Where a change needs more pixel data, as with the 16385 width, it is supplied, so shortness
  // isn't the cause of the refusal. First index 255 plus two entries ends at 257, past the 256 the
  // palette holds. Clearing the descriptor makes the rows bottom first, which tests the length
  // check on the copying path as well.
  const Case cases[] = {
      {"shorter than the header", Bytes().Zeros(17)},
      {"colour-map type 2", with(grey, [](TgaLayout& s) { s.mapType = 2; })},
      {"image type with bit 2", with(grey, [](TgaLayout& s) { s.imageType = 7; })},
      {"image type 0", with(grey, [](TgaLayout& s) { s.imageType = 8; })},
      {"width 0", with(grey, [](TgaLayout& s) { s.width = 0; })},
      {"height 0", with(grey, [](TgaLayout& s) { s.height = 0; })},
      {"side above the cap", with(grey, [](TgaLayout& s) { s.width = 16385, s.pixels.assign(4 * 16385, 0); })},
      {"grey at 16 bits", with(grey, [](TgaLayout& s) { s.pixelBits = 16, s.pixels.resize(8); })},
      {"true colour at 8 bits", with(grey, [](TgaLayout& s) { s.imageType = 2; })},
      {"colour-mapped without a map", with(mapped, [](TgaLayout& s) { s.mapType = 0, s.map.clear(); })},
      {"colour-mapped at 16 bits", with(mapped, [](TgaLayout& s) { s.pixelBits = 16, s.pixels.resize(4); })},
      {"map entries of 8 bits", with(mapped, [](TgaLayout& s) { s.mapBits = 8, s.map.resize(2); })},
      {"map beyond 256 entries", with(mapped, [](TgaLayout& s) { s.mapFirst = 255; })},
      {"id longer than the data",
       [&] {
         Bytes b = MakeTga(grey);
         // Byte 0 is the id length. It is set after the file is built, so it claims 200 bytes in a
         // file of 22.
         b[0] = 200;
         return b;
       }()},
      {"map longer than the data", with(mapped, [](TgaLayout& s) { s.mapLength = 40, s.pixels.clear(); })},
      {"pixels short in place", with(grey, [](TgaLayout& s) { s.pixels.pop_back(); })},
      {"pixels short when copied", with(grey, [](TgaLayout& s) { s.descriptor = 0, s.pixels.pop_back(); })},
      {"packets end early", MakeTga(Grey(2, 2, 0x20, {0x81, 1}, true))},
      {"repeat packet without its pixel", MakeTga(Grey(2, 2, 0x20, {0x83}, true))},
      {"raw packet short", MakeTga(Grey(2, 2, 0x20, {0x03, 1, 2, 3}, true))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    EXPECT_EQ(image.DecodeTga(c.file.data(), c.file.size()), E_FAIL);
  }
}
