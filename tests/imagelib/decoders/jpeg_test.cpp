/*
 * Encodes small pictures with the fixtures, decodes them with DecodedImage::DecodeJpeg and checks
 * format, pitch and samples within a tolerance, since the codec is lossy. The other tests alter
 * the encoded bytes: they cut them short, rewrite the sides in the header, or repeat a scan. They
 * pin down which damage still gives a picture and which gives E_FAIL.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "imagelib/ImageDecoders.h"
#include "tests/imagelib/decoders/Fixtures.h"

using fixtures::EncodeJpeg;

namespace {

// Two flat 16 x 16 squares side by side (whole blocks even with halved chroma), so the round trip through
// the codec stays close.
std::vector<uint8_t> TwoBlocks(int components, std::vector<uint8_t> left, std::vector<uint8_t> right) {
  std::vector<uint8_t> samples;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      const auto& c = x < 16 ? left : right;
      // Only the first values of each colour are used, so the grey case of {200, 30, 60} is plain
      // 200.
      samples.insert(samples.end(), c.begin(), c.begin() + components);
    }
  return samples;
}

void ExpectNear(const uint8_t* got, std::vector<int> want) {
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 3) << "byte " << i;
}

// A copy with other sides in the frame header.
std::vector<uint8_t> WithSides(std::vector<uint8_t> jpeg, unsigned width, unsigned height) {
  // Looks for a baseline (FF C0) or progressive (FF C2) frame header. After the marker come two
  // length bytes and one precision byte, so the height starts at offset 5 and the width at 7. The
  // bound keeps offset 8 inside the data.
  for (size_t i = 0; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      // Both sides are stored high byte first: 16385 is written as 0x40, 0x01.
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8), jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8), jpeg[i + 8] = static_cast<uint8_t>(width);
      break;
    }
  return jpeg;
}

}  // namespace

TEST(JpegDecoder, GreyAndColour) {
  struct Case {
    const char* name;
    int components;
    bool progressive;
    D3DFORMAT format;
    uint32_t pitch;
  };
  // The pitch is 32 pixels times 1 byte for grey and times 4 for colour, which is widened to
  // X8R8G8B8.
  const Case cases[] = {{"grey", 1, false, D3DFMT_L8, 32},
                        {"colour", 3, false, D3DFMT_X8R8G8B8, 128},
                        {"progressive colour", 3, true, D3DFMT_X8R8G8B8, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file =
        EncodeJpeg(32, 16, c.components, TwoBlocks(c.components, {200, 30, 60}, {40, 90, 250}), c.progressive);
    DecodedImage image;
    ASSERT_EQ(image.DecodeJpeg(file.data(), file.size()), S_OK);
    EXPECT_EQ(image.Format, c.format);
    EXPECT_EQ(image.RowPitch, c.pitch);
    EXPECT_EQ(image.Rect.right, 32);
    EXPECT_EQ(image.Rect.bottom, 16);
    // The first and last rows together show that the pitch steps through the whole picture.
    for (int y : {0, 15}) {
      const uint8_t* row = image.Pixels + y * image.RowPitch;
      if (c.components == 1) {
        ExpectNear(row + 4, {200, 200});
        ExpectNear(row + 28, {40, 40});
      } else {
        // Away from the middle, where smoothed chroma mixes the two squares: blue, green, red, top byte 0.
        ExpectNear(row + 4 * 4, {60, 30, 200, 0});
        ExpectNear(row + 4 * 28, {250, 90, 40, 0});
      }
    }
  }
}

TEST(JpegDecoder, CutOffDataEndsAtAnEndMarker) {
  std::vector<uint8_t> noise(64 * 64 * 3);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 % 251);
  const auto file = EncodeJpeg(64, 64, 3, noise);
  // Makes sure that half of the file lies well past the headers, so the first cut falls in picture
  // data.
  ASSERT_GT(file.size(), 2000u);
  // Cut inside the entropy-coded data: the picture still comes out, with what was there.
  DecodedImage image;
  EXPECT_EQ(image.DecodeJpeg(file.data(), file.size() / 2), S_OK);
  EXPECT_EQ(image.Rect.right, 64);
  // Cut inside the headers: no picture.
  for (size_t size : {size_t{1}, size_t{2}, size_t{20}, size_t{200}}) {
    EXPECT_EQ(image.DecodeJpeg(file.data(), size), E_FAIL) << size;
    // The same failure has two codes: E_FAIL from the format's own decoder, InvalidImageData from
    // the front.
    EXPECT_EQ(image.Decode(file.data(), size, nullptr), InvalidImageData) << size;
  }
}

TEST(JpegDecoder, RefusesOtherComponentCountsAndOversizedPictures) {
  const auto colour = EncodeJpeg(32, 16, 3, TwoBlocks(3, {1, 2, 3}, {4, 5, 6}));
  const auto cmyk = EncodeJpeg(32, 16, 4, TwoBlocks(4, {1, 2, 3, 4}, {5, 6, 7, 8}));
  // 16385 breaks the limit on one side. At 10000 x 10000 both sides are smaller than that, so it
  // is the total size that gets it refused.
  const std::vector<uint8_t> files[] = {cmyk, WithSides(colour, 16385, 16), WithSides(colour, 10000, 10000)};
  for (const auto& file : files) {
    DecodedImage image;
    EXPECT_EQ(image.DecodeJpeg(file.data(), file.size()), E_FAIL);
    EXPECT_EQ(image.Pixels, nullptr);
  }
}

TEST(JpegDecoder, RefusesFilesWithEndlessScans) {
  std::vector<uint8_t> noise(32 * 16 * 3);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 31 % 253);
  const auto progressive = EncodeJpeg(32, 16, 3, noise, true);
  // The last scan, from its marker up to the end-of-image marker, repeated.
  size_t lastScan = 0;
  // Coded data follows each 0xFF byte with a zero, so FF DA inside it can't be mistaken for a scan
  // marker. The last match wins.
  for (size_t i = 0; i + 1 < progressive.size(); ++i)
    if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) lastScan = i;
  ASSERT_GT(lastScan, 0u);
  // The final two bytes are the end marker FF D9. They are left out here and added back once after
  // the copies.
  const std::vector<uint8_t> scan(progressive.begin() + lastScan, progressive.end() - 2);
  for (int copies : {20, 600}) {
    std::vector<uint8_t> file(progressive.begin(), progressive.end() - 2);
    for (int i = 0; i < copies; ++i) file.insert(file.end(), scan.begin(), scan.end());
    file.insert(file.end(), {0xFF, 0xD9});
    DecodedImage image;
    // A moderate number of extra scans must still decode, so the limit lies somewhere between the
    // two counts. The 500 only tells the two cases apart.
    EXPECT_EQ(image.DecodeJpeg(file.data(), file.size()), copies < 500 ? S_OK : E_FAIL) << copies;
  }
}
