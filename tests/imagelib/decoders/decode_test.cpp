/*
 * Hands DecodedImage::Decode one tiny file of each kind without saying which kind it is, and
 * checks the ImageInfo it fills. Then it feeds bytes that match no format. The second test decodes
 * a good picture into the same object first, so the failing calls have old state to clear.
 */
#include <gtest/gtest.h>
#include <png.h>

#include "imagelib/ImageDecoders.h"
#include "tests/imagelib/decoders/Fixtures.h"

using fixtures::Bytes;

namespace {

fixtures::PngLayout GreyPng() {
  fixtures::PngLayout s;
  s.width = 3, s.height = 2, s.colorType = PNG_COLOR_TYPE_GRAY, s.bitDepth = 8;
  s.rows = {{1, 2, 3}, {4, 5, 6}};
  return s;
}

Bytes Tga() {
  fixtures::TgaLayout s;
  s.width = 5, s.height = 1, s.imageType = 3, s.pixelBits = 8, s.pixels = {1, 2, 3, 4, 5};
  return fixtures::MakeTga(s);
}

Bytes Dds() {
  fixtures::DdsLayout s;
  // A 4 x 8 picture holds two 16-byte blocks, and the 2 x 4 and 1 x 2 levels still take one whole
  // block each, hence 32 + 16 + 16.
  s.width = 4, s.height = 8, s.mipCount = 3, s.fourCc = D3DFMT_DXT5;
  return fixtures::MakeDdsHeader(s).Zeros(32 + 16 + 16);
}

}  // namespace

TEST(DecodedImageFront, EveryKindOfFileFillsTheInfo) {
  const Bytes dib = fixtures::MakeDib(fixtures::Dib(2, 3, 32, 0, std::vector<uint8_t>(24, 0)));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    ImageInfo info;
  };
  const Case cases[] = {
      {"bmp", fixtures::MakeBmp(dib), {2, 3, 1, 1, D3DFMT_X8R8G8B8}},
      {"bare dib", dib, {2, 3, 1, 1, D3DFMT_X8R8G8B8}},
      {"ppm", Bytes().Str("P3 1 2 1 1 1 1 0 0 0"), {1, 2, 1, 1, D3DFMT_X8R8G8B8}},
      {"dds", Dds(), {4, 8, 1, 3, D3DFMT_DXT5}},
      {"jpeg", fixtures::EncodeJpeg(8, 16, 1, std::vector<uint8_t>(128, 9)), {8, 16, 1, 1, D3DFMT_L8}},
      {"png", fixtures::EncodePng(GreyPng()), {3, 2, 1, 1, D3DFMT_L8}},
      {"tga", Tga(), {5, 1, 1, 1, D3DFMT_L8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    // The sevens match no expected field, so a field that Decode left unwritten would show up.
    ImageInfo info{7, 7, 7, 7, 7};
    ASSERT_EQ(image.Decode(c.file.data(), c.file.size(), &info), S_OK);
    EXPECT_EQ(info.Width, c.info.Width);
    EXPECT_EQ(info.Height, c.info.Height);
    EXPECT_EQ(info.Depth, 1u);
    EXPECT_EQ(info.MipLevels, c.info.MipLevels);
    EXPECT_EQ(info.Format, c.info.Format);
    // The info pointer is optional, and decoding again into a filled object must also work.
    EXPECT_EQ(image.Decode(c.file.data(), c.file.size(), nullptr), S_OK);
  }
}

TEST(DecodedImageFront, UnreadableBytesLeaveTheNodeEmptyAndTheInfoAlone) {
  const std::vector<uint8_t> png = fixtures::EncodePng(GreyPng());
  const Bytes junk = Bytes().Str("not an image at all, just some words");
  DecodedImage image;
  // Gives the object pixels of its own, so the null checks below prove that a failed Decode
  // dropped them.
  ASSERT_EQ(image.Decode(png.data(), png.size(), nullptr), S_OK);
  ImageInfo info{7, 7, 7, 7, 7};
  EXPECT_EQ(image.Decode(junk.data(), junk.size(), &info), InvalidImageData);
  EXPECT_EQ(image.Decode(junk.data(), 0, &info), InvalidImageData);
  EXPECT_EQ(image.Decode(nullptr, 10, &info), InvalidImageData);
  // Still the sevens from above: a failed Decode must not write to the caller's info.
  EXPECT_EQ(info.Width, 7u);
  EXPECT_EQ(info.Format, 7u);
  EXPECT_EQ(image.Pixels, nullptr);
  EXPECT_EQ(image.Palette, nullptr);
  EXPECT_FALSE(image.OwnsPixels);
  EXPECT_EQ(image.NextMip, nullptr);
  EXPECT_EQ(image.NextFace, nullptr);
}
