/*
 * Checks how DecodedImage reads device-independent bitmaps, bare through DecodeDib or behind a
 * file header through DecodeBmp. Each test describes a picture in a DibLayout, turns it into bytes
 * with MakeDib, and compares the decoded format, pixels and palette with values worked out by
 * hand. Ownership matters throughout: an image may point straight into the input, so the byte
 * buffers are kept alive until the checks are done. Expected rows are listed top first, whatever
 * order the file uses.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "imagelib/ImageDecoders.h"
#include "tests/imagelib/decoders/Fixtures.h"

using fixtures::Bytes;
using fixtures::DibLayout;
using fixtures::MakeBmp;
using fixtures::MakeDib;
using Rows = std::vector<std::vector<uint8_t>>;

namespace {

// Copies the visible bytes of each row and leaves out the padding up to RowPitch, so the contents
// of the padding cannot affect a comparison.
Rows RowsOf(const DecodedImage& image, size_t bytesPerRow) {
  Rows rows;
  for (LONG y = 0; y < image.Rect.bottom; ++y)
    rows.emplace_back(image.Pixels + y * image.RowPitch, image.Pixels + y * image.RowPitch + bytesPerRow);
  return rows;
}

std::vector<uint8_t> Concat(const Rows& rows) {
  std::vector<uint8_t> out;
  for (const auto& r : rows) out.insert(out.end(), r.begin(), r.end());
  return out;
}

// Builds a row of zero indices except at the given columns: width 33 with {0, 1} and {32, 1} sets
// the first and last pixel to 1.
std::vector<uint8_t> IndexRow(size_t width, std::initializer_list<std::pair<size_t, uint8_t>> set) {
  std::vector<uint8_t> row(width, 0);
  for (auto [at, v] : set) row[at] = v;
  return row;
}

}  // namespace

// Indexed pixels below 8 bits are unpacked to one byte each, high bits first. In the 33-pixel case
// the fifth stored byte holds only column 32 in its top bit: 0x80 sets that pixel, while 0x7F
// fills just the unused bits and must leave it 0.
TEST(DibDecoder, PlainDepthsBothRowOrders) {
  struct Case {
    unsigned bits;
    int32_t width;
    D3DFORMAT format;
    // Decoded bytes per row, rounded up to a multiple of four: 33 indices take 36, and one 16-bit
    // pixel takes 4.
    uint32_t pitch;
    Rows fileRows;  // top row first, padded as stored
    Rows expected;  // top row first
  };
  // clang-format off
  const Case cases[] = {
      // 33 one-bit pixels take 8 bytes per stored row.
      {1, 33, D3DFMT_P8, 36,
       {{0x80, 0, 0, 0, 0x80, 0, 0, 0}, {0x40, 0, 0, 0, 0x7F, 0, 0, 0}},
       {IndexRow(33, {{0, 1}, {32, 1}}), IndexRow(33, {{1, 1}})}},
      {4, 3, D3DFMT_P8, 4, {{0x12, 0x30, 0, 0}, {0xAB, 0xCD, 0, 0}}, {{1, 2, 3}, {10, 11, 12}}},
      {8, 3, D3DFMT_P8, 4, {{5, 6, 7, 0}, {8, 9, 10, 0}}, {{5, 6, 7}, {8, 9, 10}}},
      {16, 1, D3DFMT_X1R5G5B5, 4, {{0x1F, 0x7C, 0, 0}, {0x00, 0x03, 0, 0}}, {{0x1F, 0x7C}, {0x00, 0x03}}},
      {24, 1, D3DFMT_R8G8B8, 4, {{1, 2, 3, 0}, {4, 5, 6, 0}}, {{1, 2, 3}, {4, 5, 6}}},
      {32, 1, D3DFMT_X8R8G8B8, 4, {{1, 2, 3, 4}, {5, 6, 7, 8}}, {{1, 2, 3, 4}, {5, 6, 7, 8}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (bool topFirst : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.bits << " bits, top first " << topFirst);
      // A negative height marks rows stored top first; a positive one means bottom first.
      DibLayout layout = fixtures::Dib(c.width, topFirst ? -2 : 2, c.bits);
      // With colorsUsed at 0 the table is full size, four bytes for each possible index: 64 bytes
      // at 4 bits, 1024 at 8. The pixel bits are looked for after it, so leaving it out would
      // shift them.
      if (c.bits <= 8) layout.colorTable.assign(4u << c.bits, 0);
      // The bottom-first file gets the same two rows swapped, so both orders must decode to the
      // same picture.
      layout.bits = topFirst ? Concat(c.fileRows) : Concat({c.fileRows[1], c.fileRows[0]});
      const Bytes bmp = MakeBmp(MakeDib(layout));
      DecodedImage image;
      ASSERT_EQ(image.DecodeBmp(bmp.data(), bmp.size()), S_OK);
      EXPECT_EQ(image.Format, c.format);
      EXPECT_EQ(image.RowPitch, c.pitch);
      EXPECT_EQ(image.Rect.right, c.width);
      EXPECT_EQ(image.Rect.bottom, 2);
      EXPECT_EQ(RowsOf(image, c.expected[0].size()), c.expected);
      // Top-first rows of whole bytes are already in place and are not copied.
      const bool inPlace = topFirst && c.bits >= 8;
      EXPECT_EQ(image.OwnsPixels, !inPlace);
      if (inPlace) {
        // The bits are the last thing in the file, so their address is the end minus their length.
        // The image borrows that memory, and bmp has to outlive it.
        EXPECT_EQ(image.Pixels, bmp.data() + bmp.size() - layout.bits.size());
      }
    }
  }
}

TEST(DibDecoder, PaletteTakesFileColoursThenOpaqueWhite) {
  // 16 colours leave 240 entries to be filled with white. 300 colours exceed the 256 that are
  // kept, and the last 44 still have to be skipped to reach the bits.
  for (uint32_t colorsUsed : {16u, 300u}) {
    SCOPED_TRACE(colorsUsed);
    DibLayout layout = fixtures::Dib(1, 1, 8, 0, {42, 0, 0, 0});
    layout.colorsUsed = colorsUsed;
    // The file stores blue, green, red, reserved, while the palette holds red, green, blue, alpha.
    // Entry 5 goes in as 5, 2, 3, 9 and comes out as 3, 2, 5, 255, so the reserved 9 never becomes
    // alpha.
    for (uint32_t i = 0; i < colorsUsed; ++i) layout.colorTable.insert(layout.colorTable.end(), {uint8_t(i), 2, 3, 9});
    const Bytes dib = MakeDib(layout);
    DecodedImage image;
    ASSERT_EQ(image.DecodeDib(dib.data(), dib.size()), S_OK);
    ASSERT_NE(image.Palette, nullptr);
    EXPECT_TRUE(image.OwnsPalette);
    EXPECT_EQ(image.Pixels[0], 42);  // the bits follow the whole colour table, extra colours included
    for (uint32_t i = 0; i < 256; ++i) {
      const std::vector<uint8_t> want =
          i < colorsUsed ? std::vector<uint8_t>{3, 2, uint8_t(i), 255} : std::vector<uint8_t>{255, 255, 255, 255};
      ASSERT_EQ(std::vector<uint8_t>(image.Palette + 4 * i, image.Palette + 4 * i + 4), want) << i;
    }
  }
}

TEST(DibDecoder, BitFieldFormats) {
  struct Case {
    unsigned bits;
    uint32_t red, green, blue, alpha;
    D3DFORMAT format;  // D3DFMT_UNKNOWN: refused
  };
  // Depth and all four masks together select the format. The same 16-bit colour masks give
  // X1R5G5B5 with no alpha mask and A1R5G5B5 with 0x8000, and an alpha mask that fits no listed
  // format is refused.
  const Case cases[] = {
      {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
      {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
      {32, 0xFF0000, 0xFF00, 0xFF, 0x0F000000, D3DFMT_UNKNOWN},
      {24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
      {16, 0xFF, 0xFF, 0xFF, 0xFF00, D3DFMT_A8L8},
      {16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
      {16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
      {16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
      {16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
      {16, 0xE0, 0x1C, 0x3, 0xFF00, D3DFMT_A8R3G3B2},
      {16, 0xF800, 0x7E0, 0x1F, 0xFF, D3DFMT_UNKNOWN},
      {8, 0xE0, 0x1C, 0x3, 0, D3DFMT_UNKNOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, format " << c.format);
    // Compression 3 selects bit fields. One row of one pixel is padded to four bytes, so the same
    // data serves each depth, and the height of -1 keeps it in file order.
    DibLayout layout = fixtures::Dib(1, -1, c.bits, 3, {0x11, 0x22, 0x33, 0x44});
    // MakeDib writes the masks only for headers of 56 bytes or more; here they end at byte 56 and
    // zeros fill the rest up to 108.
    layout.headerSize = 108;
    layout.masks[0] = c.red, layout.masks[1] = c.green, layout.masks[2] = c.blue, layout.masks[3] = c.alpha;
    const Bytes dib = MakeDib(layout);
    DecodedImage image;
    if (c.format == D3DFMT_UNKNOWN) {
      EXPECT_EQ(image.DecodeDib(dib.data(), dib.size()), E_FAIL);
      continue;
    }
    ASSERT_EQ(image.DecodeDib(dib.data(), dib.size()), S_OK);
    EXPECT_EQ(image.Format, c.format);
    // Pixels are passed through unconverted, so a 24-bit pixel is still 0x11, 0x22, 0x33.
    EXPECT_EQ(std::vector<uint8_t>(image.Pixels, image.Pixels + c.bits / 8),
              std::vector<uint8_t>(layout.bits.begin(), layout.bits.begin() + c.bits / 8));
  }
}

// Streams fill the picture from the bottom row up. In the first case 2, 9 writes two nines, then
// the absolute run 4, 5, 6 loses its 6 at the right edge and skips a pad byte. After the end of
// line, the delta 1, 1 moves to column 1 of the top row, where 8 is written. The 7, 7 after the
// end of bitmap is ignored.
TEST(DibDecoder, RunLengthStreams) {
  struct Case {
    const char* name;
    unsigned bits, compression;
    int32_t width, height;
    std::vector<uint8_t> stream;
    Rows expected;  // top row first
  };
  // clang-format off
  const Case cases[] = {
      {"rle8 runs, odd absolute run, end of line, delta, end of bitmap",
       8, 1, 4, 3,
       {2, 9, 0, 3, 4, 5, 6, 0, 0, 0, 0, 2, 1, 1, 1, 8, 0, 1, 7, 7},
       {{0, 8, 0, 0}, {0, 0, 0, 0}, {9, 9, 4, 5}}},
      {"rle4 alternating nibbles, absolute run, input ends without end of bitmap",
       4, 2, 5, 2,
       {5, 0x12, 0, 0, 0, 3, 0x34, 0x50},
       {{3, 4, 5, 0, 0}, {1, 2, 1, 2, 1}}},
      {"runs and deltas leaving the picture are clipped, past the top ends",
       8, 1, 3, 2,
       {1, 1, 0, 2, 5, 1, 200, 7, 0, 2, 0, 9, 3, 3},
       {{0, 0, 0}, {1, 0, 0}}},
      {"a cut-off absolute run keeps what was decoded", 8, 1, 4, 1, {0, 6, 1, 2}, {{1, 2, 0, 0}}},
      {"a cut-off delta ends the picture", 8, 1, 2, 1, {1, 4, 0, 2, 1}, {{4, 0}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibLayout layout = fixtures::Dib(c.width, c.height, c.bits, c.compression, c.stream);
    layout.colorTable.assign(4u << c.bits, 0);
    const Bytes dib = MakeDib(layout);
    DecodedImage image;
    ASSERT_EQ(image.DecodeDib(dib.data(), dib.size()), S_OK);
    EXPECT_EQ(image.Format, D3DFMT_P8);
    // Run lengths have to be expanded, so the pixels cannot be borrowed from the input.
    EXPECT_TRUE(image.OwnsPixels);
    EXPECT_EQ(RowsOf(image, static_cast<size_t>(c.width)), c.expected);
  }
}

TEST(DibDecoder, RefusesDamagedHeaders) {
  auto dib = [](DibLayout layout) { return MakeDib(layout); };
  // Overwrites a field, lowest byte first, after the header is built: 1000 becomes E8 03 00 00.
  // This reaches values MakeDib cannot give, such as a plane count other than 1 or a header size
  // that disagrees with the bytes written.
  auto patched = [](Bytes bytes, size_t at, uint32_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
  };
  // Two 24-bit pixels take 6 bytes, padded to 8, so two rows need exactly 16. Cutting the bits to
  // 15 is therefore one byte short.
  const DibLayout plain = fixtures::Dib(2, 2, 24, 0, std::vector<uint8_t>(16, 0));
  // Changes a copy, so each case differs from the plain layout only by its own edit.
  auto with = [&](auto change) {
    DibLayout s = plain;
    change(s);
    return dib(s);
  };
  struct Case {
    const char* name;
    Bytes bytes;
    HRESULT expected;
  };
  // Twenty colours need 80 bytes where 16 follow the header. For 0xFFFFFFFF colours, a 32-bit sum
  // of header and table would wrap to 36 and seem to fit.
  const Case cases[] = {
      {"shorter than a header", Bytes().Zeros(39), E_FAIL},
      {"header size below 40", patched(dib(plain), 0, 39, 4), E_FAIL},
      {"header size beyond the data", patched(dib(plain), 0, 1000, 4), E_FAIL},
      {"more colours than bytes", with([](DibLayout& s) { s.colorsUsed = 20; }), E_FAIL},
      {"colour count that would wrap", with([](DibLayout& s) { s.colorsUsed = 0xFFFFFFFF; }), E_FAIL},
      {"two planes", patched(dib(plain), 12, 2, 2), E_FAIL},
      {"width 0", with([](DibLayout& s) { s.width = 0; }), E_FAIL},
      {"negative width", with([](DibLayout& s) { s.width = -2; }), E_FAIL},
      {"height 0", with([](DibLayout& s) { s.height = 0; }), E_FAIL},
      {"most negative height", with([](DibLayout& s) { s.height = INT_MIN; }), E_FAIL},
      {"width above the cap", with([](DibLayout& s) { s.width = 16385; }), E_FAIL},
      {"picture above the size cap", with([](DibLayout& s) { s.width = s.height = 16384, s.bitCount = 32; }), E_FAIL},
      {"rows beyond the data", with([](DibLayout& s) { s.bits.resize(15); }), E_FAIL},
      {"two bits per pixel", with([](DibLayout& s) { s.bitCount = 2, s.colorTable.assign(16, 0); }), E_FAIL},
      {"top-first run lengths",
       with([](DibLayout& s) { s.height = -2, s.compression = 1, s.bitCount = 8, s.colorTable.assign(1024, 0); }),
       E_FAIL},
      {"rle8 at 4 bits", with([](DibLayout& s) { s.compression = 1, s.bitCount = 4, s.colorTable.assign(64, 0); }),
       E_FAIL},
      {"rle4 at 8 bits", with([](DibLayout& s) { s.compression = 2, s.bitCount = 8, s.colorTable.assign(1024, 0); }),
       E_FAIL},
      {"bit fields with a short header", with([](DibLayout& s) { s.compression = 3; }), E_FAIL},
      {"compression above 3", with([](DibLayout& s) { s.compression = 4; }), E_NOTIMPL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    // Calling DecodeDib directly shows its own result, which separates unsupported compression
    // (E_NOTIMPL) from damaged data (E_FAIL).
    EXPECT_EQ(image.DecodeDib(c.bytes.data(), c.bytes.size()), c.expected);
    // Whatever the decoder's own reason, the front reports bytes it cannot read the same way.
    EXPECT_EQ(image.Decode(c.bytes.data(), c.bytes.size(), nullptr), InvalidImageData);
    // A refused picture must leave no pixel or palette pointer behind, even after two attempts on
    // one object.
    EXPECT_EQ(image.Pixels, nullptr);
    EXPECT_EQ(image.Palette, nullptr);
  }
}

TEST(BmpDecoder, NeedsTheMagicAndAFileSizeWithinTheData) {
  const Bytes dib = MakeDib(fixtures::Dib(1, 1, 32, 0, {1, 2, 3, 4}));
  Bytes bmp = MakeBmp(dib);
  DecodedImage image;
  // One byte less than the 14-byte file header.
  EXPECT_EQ(image.DecodeBmp(bmp.data(), 13), E_FAIL);
  // Byte 2 is the lowest byte of the stored file size, which goes from 58 to 59 here.
  bmp[2] += 1;  // one byte more than there is
  EXPECT_EQ(image.DecodeBmp(bmp.data(), bmp.size()), E_FAIL);
  // The size is restored so that the next refusal can only come from the magic.
  bmp[2] -= 1;
  bmp[1] = 'A';
  EXPECT_EQ(image.DecodeBmp(bmp.data(), bmp.size()), E_FAIL);
}
