/*
 * Checks how DecodedImage reads DDS files: the choice of format, the layout of mip levels and cube
 * faces, and the refusal of bad headers. Files are a 128-byte header from MakeDdsHeader followed
 * by zeros, since the tests compare addresses and sizes rather than pixel values. Decoded surfaces
 * point into the file buffer and form linked lists, NextMip for smaller levels and NextFace for
 * cube faces, which the tests walk in file order.
 */
#include <gtest/gtest.h>

#include "imagelib/ImageDecoders.h"
#include "tests/imagelib/decoders/Fixtures.h"

using fixtures::Bytes;
using fixtures::DdsLayout;
using fixtures::MakeDdsHeader;

namespace {

// MakeDdsHeader always writes the red and blue masks of a 32-bit format, even for 16-bit layouts,
// so flags, depth, green and alpha alone must tell the formats apart.
DdsLayout Plain(uint32_t flags, uint32_t bits, uint32_t green, uint32_t alpha) {
  DdsLayout s;
  s.flags = flags, s.bits = bits, s.green = green, s.alpha = alpha;
  return s;
}

// Without a four-character code this is X8R8G8B8, four bytes per pixel, which the data sizes in
// the tests below rely on.
DdsLayout Sized(uint32_t width, uint32_t height, uint32_t mips, uint32_t fourCc = 0) {
  DdsLayout s = Plain(0x40, 32, 0xFF00, 0);
  s.width = width, s.height = height, s.mipCount = mips, s.fourCc = fourCc;
  return s;
}

}  // namespace

TEST(DdsDecoder, PlainFormatsByFlagsBitsAndMasks) {
  struct Case {
    DdsLayout layout;
    D3DFORMAT format;  // D3DFMT_UNKNOWN: refused
    uint32_t pitch;
  };
  const Case cases[] = {
      {Plain(0x41, 32, 0xFF00, 0xFF000000), D3DFMT_A8R8G8B8, 16},
      {Plain(0x40, 32, 0xFF00, 0), D3DFMT_X8R8G8B8, 16},
      {Plain(0x40, 16, 0x7E0, 0), D3DFMT_R5G6B5, 8},
      {Plain(0x40, 16, 0x3E0, 0), D3DFMT_X1R5G5B5, 8},
      {Plain(0x41, 16, 0x3E0, 0x8000), D3DFMT_A1R5G5B5, 8},
      {Plain(0x41, 16, 0xF0, 0xF000), D3DFMT_A4R4G4B4, 8},
      {Plain(0x43, 32, 0xFF00, 0xFF000000), D3DFMT_UNKNOWN, 0},  // flags are compared whole
      {Plain(0x41, 32, 0xFF00, 0), D3DFMT_UNKNOWN, 0},
      {Plain(0x40, 24, 0xFF00, 0), D3DFMT_UNKNOWN, 0},
      {Plain(0x40, 16, 0xF0, 0), D3DFMT_UNKNOWN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.layout.flags << " bits " << c.layout.bits << " alpha "
                                    << c.layout.alpha);
    Bytes file = MakeDdsHeader(c.layout);
    // Enough for 4x4 pixels at 32 bits. The 16-bit cases use only half, so spare bytes at the end
    // must be accepted.
    file.Zeros(4 * 4 * 4);
    DecodedImage image;
    if (c.format == D3DFMT_UNKNOWN) {
      EXPECT_EQ(image.DecodeDds(file.data(), file.size()), E_FAIL);
      continue;
    }
    ASSERT_EQ(image.DecodeDds(file.data(), file.size()), S_OK);
    EXPECT_EQ(image.Format, c.format);
    EXPECT_EQ(image.RowPitch, c.pitch);
    // The pixels start after the 4-byte magic and the 124-byte header, and are borrowed from the
    // file.
    EXPECT_EQ(image.Pixels, file.data() + 128);
    EXPECT_FALSE(image.OwnsPixels);
    EXPECT_EQ(image.NextMip, nullptr);
  }
}

TEST(DdsDecoder, BlockFormatsWithMipChains) {
  struct Case {
    const char* code;
    D3DFORMAT format;
    uint32_t blockBytes;
  };
  const Case cases[] = {{"DXT1", D3DFMT_DXT1, 8},
                        {"DXT2", D3DFMT_DXT2, 16},
                        {"DXT3", D3DFMT_DXT3, 16},
                        {"DXT4", D3DFMT_DXT4, 16},
                        {"DXT5", D3DFMT_DXT5, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The D3DFMT_DXT values are the four-character codes themselves, so the enum can be written
    // straight into the header.
    DdsLayout layout = Sized(8, 4, 4, static_cast<uint32_t>(c.format));
    layout.flags = 0;  // the four-character code decides, whatever the flags say
    Bytes file = MakeDdsHeader(layout);
    // Levels 8x4, 4x2, 2x1 and 1x1: two blocks, then one block each.
    file.Zeros(5 * c.blockBytes);
    DecodedImage image;
    ImageInfo info{};
    ASSERT_EQ(image.Decode(file.data(), file.size(), &info), S_OK);
    EXPECT_EQ(info.Width, 8u);
    EXPECT_EQ(info.Height, 4u);
    EXPECT_EQ(info.Depth, 1u);
    EXPECT_EQ(info.MipLevels, 4u);
    EXPECT_EQ(info.Format, static_cast<uint32_t>(c.format));
    const LONG sizes[4][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
    const uint8_t* expected = file.data() + 128;
    const DecodedImage* level = &image;
    for (int i = 0; i < 4; ++i, level = level->NextMip.get()) {
      ASSERT_NE(level, nullptr);
      EXPECT_EQ(level->Format, c.format);
      EXPECT_EQ(level->Rect.right, sizes[i][0]);
      EXPECT_EQ(level->Rect.bottom, sizes[i][1]);
      // The pitch counts a row of 4x4 blocks: 8 pixels are two blocks, 16 bytes in DXT1, and
      // narrower levels still take one whole block.
      EXPECT_EQ(level->RowPitch, (i == 0 ? 2 : 1) * c.blockBytes);
      EXPECT_EQ(level->Pixels, expected);
      // Each level is a single block row high, so its pitch is also its size in bytes.
      expected += level->RowPitch;
    }
    EXPECT_EQ(level, nullptr);
    // One missing byte cuts into the last level, and that refuses the whole file.
    EXPECT_EQ(image.DecodeDds(file.data(), file.size() - 1), E_FAIL);
  }
}

// Halving 4x4 down to 1x1 gives three levels, so the 20 in the header is cut to 3 and no data is
// expected for the rest.
TEST(DdsDecoder, MipCountIsLimitedToTheFullChain) {
  Bytes file = MakeDdsHeader(Sized(4, 4, 20));
  file.Zeros(64 + 16 + 4);  // 4x4, 2x2 and 1x1 in X8R8G8B8
  DecodedImage image;
  ImageInfo info{};
  ASSERT_EQ(image.Decode(file.data(), file.size(), &info), S_OK);
  EXPECT_EQ(info.MipLevels, 3u);
}

TEST(DdsDecoder, CubeMapsNeedAllSixFaces) {
  DdsLayout layout = Sized(2, 2, 2);
  // 0x200 marks a cube map, and 0xFC00 has one bit for each of the six faces.
  layout.caps2 = 0x200 | 0xFC00;
  Bytes file = MakeDdsHeader(layout);
  file.Zeros(6 * (16 + 4));
  DecodedImage image;
  ASSERT_EQ(image.DecodeDds(file.data(), file.size()), S_OK);
  const uint8_t* expected = file.data() + 128;
  int faces = 0;
  // Each face is stored with its own mips before the next face begins: 16 bytes for 2x2 and 4 for
  // 1x1, so faces are 20 bytes apart. Only the top level of a face links to the next face.
  for (const DecodedImage* face = &image; face != nullptr; face = face->NextFace.get(), ++faces) {
    SCOPED_TRACE(faces);
    EXPECT_EQ(face->Pixels, expected);
    EXPECT_EQ(face->Rect.right, 2);
    ASSERT_NE(face->NextMip, nullptr);
    EXPECT_EQ(face->NextMip->Pixels, expected + 16);
    EXPECT_EQ(face->NextMip->Rect.right, 1);
    EXPECT_EQ(face->NextMip->NextMip, nullptr);
    EXPECT_EQ(face->NextMip->NextFace, nullptr);
    expected += 20;
  }
  EXPECT_EQ(faces, 6);
  EXPECT_EQ(image.DecodeDds(file.data(), file.size() - 1), E_FAIL);

  // One face, then five without the highest bit, then five without the lowest. The data is full
  // length, so the face bits alone cause the refusal.
  for (uint32_t someFaces : {0x400u, 0x7C00u, 0xF800u}) {
    layout.caps2 = 0x200 | someFaces;
    Bytes partial = MakeDdsHeader(layout);
    partial.Zeros(6 * 20);
    EXPECT_EQ(image.DecodeDds(partial.data(), partial.size()), E_FAIL) << someFaces;
  }
}

TEST(DdsDecoder, RefusesBadHeaders) {
  struct Case {
    const char* name;
    Bytes file;
    size_t cut;  // bytes left off the end
  };
  Bytes wrongMagic = MakeDdsHeader(Sized(1, 1, 1));
  wrongMagic[3] = 'X';
  // The side above the cap comes with all its 4 * 16385 bytes, so missing data cannot explain that
  // refusal. The last case is the reverse: 16384x16384 needs 1 GiB and gets 4 bytes.
  const Case cases[] = {
      {"shorter than the header", MakeDdsHeader(Sized(1, 1, 1)), 1},
      {"wrong magic", wrongMagic.Zeros(4), 0},
      {"width 0", MakeDdsHeader(Sized(0, 1, 1)).Zeros(4), 0},
      {"height 0", MakeDdsHeader(Sized(1, 0, 1)).Zeros(4), 0},
      {"side above the cap", MakeDdsHeader(Sized(1, 16385, 1)).Zeros(4 * 16385), 0},
      {"level larger than the data", MakeDdsHeader(Sized(16384, 16384, 1)).Zeros(4), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    EXPECT_EQ(image.DecodeDds(c.file.data(), c.file.size() - c.cut), E_FAIL);
  }
}
