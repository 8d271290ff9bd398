// Image files built byte by byte (or encoded through libpng and libjpeg) for the decoder tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace fixtures {

struct Bytes : std::vector<uint8_t> {
  Bytes& U8(unsigned v) {
    push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& U16(unsigned v) { return U8(v & 0xFF).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& Str(std::string_view s) {
    for (char c : s) push_back(static_cast<uint8_t>(c));
    return *this;
  }
  Bytes& Raw(const std::vector<uint8_t>& v) {
    insert(end(), v.begin(), v.end());
    return *this;
  }
  Bytes& List(std::initializer_list<unsigned> v) {
    for (unsigned b : v) U8(b);
    return *this;
  }
  Bytes& Zeros(size_t n) {
    insert(end(), n, 0);
    return *this;
  }
};

struct DibLayout {
  uint32_t headerSize = 40;
  int32_t width = 1;
  int32_t height = 1;
  unsigned bitCount = 24;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha (108-byte headers)
  std::vector<uint8_t> colorTable;   // blue, green, red, reserved per entry
  std::vector<uint8_t> bits;
};

inline DibLayout Dib(int32_t width, int32_t height, unsigned bitCount, uint32_t compression = 0,
                     std::vector<uint8_t> bits = {}) {
  DibLayout s;
  s.width = width;
  s.height = height;
  s.bitCount = bitCount;
  s.compression = compression;
  s.bits = std::move(bits);
  return s;
}

inline Bytes MakeDib(const DibLayout& s) {
  Bytes b;
  b.U32(s.headerSize).U32(static_cast<uint32_t>(s.width)).U32(static_cast<uint32_t>(s.height)).U16(1);
  b.U16(s.bitCount).U32(s.compression).U32(0).U32(0).U32(0).U32(s.colorsUsed).U32(0);
  if (s.headerSize >= 56)
    for (uint32_t m : s.masks) b.U32(m);
  while (b.size() < s.headerSize) b.U8(0);
  b.Raw(s.colorTable).Raw(s.bits);
  return b;
}

inline Bytes MakeBmp(const std::vector<uint8_t>& dib) {
  Bytes b;
  // The bits offset is deliberately wrong: the decoder must find the bits after the colour table.
  b.Str("BM").U32(static_cast<uint32_t>(14 + dib.size())).U32(0).U32(0xFFFF);
  b.Raw(dib);
  return b;
}

struct DdsLayout {
  uint32_t width = 4, height = 4, mipCount = 1;
  uint32_t flags = 0x41, fourCc = 0, bits = 32;
  uint32_t green = 0xFF00, alpha = 0xFF000000;
  uint32_t caps2 = 0;
};

inline Bytes MakeDdsHeader(const DdsLayout& s) {
  Bytes b;
  b.Str("DDS ").U32(124).U32(0).U32(s.height).U32(s.width).U32(0).U32(0).U32(s.mipCount);
  b.Zeros(44).U32(32).U32(s.flags).U32(s.fourCc).U32(s.bits).U32(0xFF0000).U32(s.green).U32(0xFF).U32(s.alpha);
  b.U32(0x1000).U32(s.caps2).Zeros(12);
  return b;
}

struct TgaLayout {
  std::vector<uint8_t> id;
  unsigned mapType = 0, imageType = 2, mapFirst = 0, mapLength = 0, mapBits = 0;
  unsigned width = 1, height = 1, pixelBits = 32, descriptor = 0x20;
  std::vector<uint8_t> map;
  std::vector<uint8_t> pixels;
};

inline Bytes MakeTga(const TgaLayout& s) {
  Bytes b;
  b.U8(static_cast<unsigned>(s.id.size())).U8(s.mapType).U8(s.imageType).U16(s.mapFirst).U16(s.mapLength);
  b.U8(s.mapBits).U16(0).U16(0).U16(s.width).U16(s.height).U8(s.pixelBits).U8(s.descriptor);
  b.Raw(s.id).Raw(s.map).Raw(s.pixels);
  return b;
}

// PNG through libpng. `rows` hold the samples as the file stores them (big-endian 16-bit samples).
struct PngLayout {
  unsigned width = 1, height = 1;
  int colorType = 2, bitDepth = 8;
  std::vector<std::vector<uint8_t>> rows;
  std::vector<uint8_t> palette;    // red, green, blue per entry
  std::vector<uint8_t> trnsAlpha;  // palette alpha values
  bool trnsColor = false;
  uint16_t trnsRed = 0, trnsGreen = 0, trnsBlue = 0, trnsGray = 0;
  double gamma = 0;  // written as gAMA when above 0
  bool srgb = false;
  bool interlaced = false;
};
std::vector<uint8_t> EncodePng(const PngLayout& layout);

// JPEG through libjpeg: 1 component (grey), 3 (red, green, blue) or 4 (CMYK), rows top first.
std::vector<uint8_t> EncodeJpeg(unsigned width, unsigned height, int components, const std::vector<uint8_t>& samples,
                                bool progressive = false);

}  // namespace fixtures
