/*
 * Lays out an uncompressed DDS file by hand: the four-byte mark, the header, then the pixels in
 * the order given.
 */
#include "tools/datagen/DdsWriter.h"

#include <stdexcept>

namespace datagen {

namespace {

// Shifting the bytes out low end first makes the file little-endian whatever the host's own order.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000;  // caps, height, width, pitch, pixel format
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kRgb = 0x40, kAlphaPixels = 0x1;
constexpr uint32_t kCapsTexture = 0x1000;

}  // namespace

std::vector<uint8_t> EncodeDds(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, bool opaque) {
  if (width == 0 || height == 0 || pixels.size() != size_t{width} * height)
    throw std::invalid_argument("DDS picture size does not match its pixels");
  std::vector<uint8_t> out;
  // 128 is the four-byte mark plus the 124-byte header, so a 2 x 2 picture takes 144 bytes.
  out.reserve(128 + pixels.size() * 4);
  out.insert(out.end(), {'D', 'D', 'S', ' '});
  Put32(out, kHeaderSize);
  Put32(out, kFlags);
  Put32(out, height);
  Put32(out, width);
  Put32(out, width * 4);  // pitch
  Put32(out, 0);          // depth
  Put32(out, 0);          // mip levels: just the one
  for (int i = 0; i < 11; ++i) Put32(out, 0);
  Put32(out, kPixelFormatSize);
  Put32(out, opaque ? kRgb : kRgb | kAlphaPixels);
  Put32(out, 0);  // no four-character code
  Put32(out, 32);
  Put32(out, 0x00FF0000);
  Put32(out, 0x0000FF00);
  Put32(out, 0x000000FF);
  // A zero mask tells the reader there is no alpha channel, in step with the flag left out above.
  Put32(out, opaque ? 0 : 0xFF000000);
  Put32(out, kCapsTexture);
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // caps 2..4, reserved
  for (uint32_t p : pixels) Put32(out, opaque ? p | 0xFF000000u : p);
  return out;
}

}  // namespace datagen
