// TGA files: colour-mapped, true-colour and grey pictures, plain or run-length packed, in any of the four
// row and column orders.
#include <cstring>

#include "imagelib/DecodeCommon.h"
#include "imagelib/ImageDecoders.h"

using decode::Read16;

namespace {

// Repeats the top bits at the bottom so that 31 reaches 255 and 0 stays 0; 16 becomes 128 | 4 =
// 132.
uint8_t Expand5(unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }

// Walks the picture's pixels in file order and hands out where each one goes in the top-first buffer.
class PixelCursor {
 public:
  PixelCursor(uint8_t* out, uint64_t width, uint64_t height, uint64_t pitch, uint64_t bytesPerPixel, bool topFirst,
              bool rightToLeft)
      : out_(out),
        width_(width),
        height_(height),
        pitch_(pitch),
        bpp_(bytesPerPixel),
        topFirst_(topFirst),
        rightToLeft_(rightToLeft) {}

  bool Done() const { return row_ == height_; }
  // Pixels not yet handed out, counting the rest of the current row.
  uint64_t Left() const { return (height_ - row_) * width_ - col_; }

  // Must not be called once Done is true. In a 4 x 3 picture stored bottom first, the first call
  // gives row 2, column 0; stored right to left as well, it gives column 3.
  uint8_t* Next() {
    const uint64_t r = topFirst_ ? row_ : height_ - 1 - row_;
    const uint64_t c = rightToLeft_ ? width_ - 1 - col_ : col_;
    if (++col_ == width_) {
      col_ = 0;
      ++row_;
    }
    return out_ + r * pitch_ + c * bpp_;
  }

 private:
  uint8_t* out_;
  uint64_t width_, height_, pitch_, bpp_;
  bool topFirst_, rightToLeft_;
  // Position in file order, not in the buffer; Next turns it into a buffer position.
  uint64_t row_ = 0, col_ = 0;
};

}  // namespace

HRESULT DecodedImage::DecodeTga(const uint8_t* data, size_t size) {
  if (size < 18) return E_FAIL;
  const uint8_t idLength = data[0], mapType = data[1], imageType = data[2];
  const uint16_t mapFirst = Read16(data + 3), mapLength = Read16(data + 5);
  const uint8_t mapBits = data[7];
  const uint64_t width = Read16(data + 12), height = Read16(data + 14);
  const uint8_t pixelBits = data[16], descriptor = data[17];
  // Only bits 0, 1 and 3 may be set: the low two choose the kind of picture and bit 3 marks
  // run-length packing. A kind of 0 passes here but finds no format below.
  if (mapType > 1 || (imageType & ~0x0B) != 0) return E_FAIL;
  if (!decode::SideOk(static_cast<int64_t>(width)) || !decode::SideOk(static_cast<int64_t>(height))) return E_FAIL;
  if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return E_FAIL;

  D3DFORMAT format = D3DFMT_UNKNOWN;
  switch (imageType & 3) {
    case 1:
      if (mapType == 1 && pixelBits == 8) format = D3DFMT_P8;
      break;
    case 2:
      if (pixelBits == 15) format = D3DFMT_X1R5G5B5;
      if (pixelBits == 16) format = D3DFMT_A1R5G5B5;
      if (pixelBits == 24) format = D3DFMT_R8G8B8;
      if (pixelBits == 32) format = D3DFMT_A8R8G8B8;
      break;
    case 3:
      if (pixelBits == 8) format = D3DFMT_L8;
      break;
  }
  if (format == D3DFMT_UNKNOWN) return E_FAIL;
  const bool packets = (imageType & 8) != 0;

  uint64_t offset = 18;
  // Written as a subtraction so it cannot overflow; offset never exceeds size at any of these
  // checks.
  if (size - offset < idLength) return E_FAIL;
  offset += idLength;
  const uint64_t entryBytes = (mapBits + 7u) / 8;
  // A colour map may also accompany a picture that doesn't use it. Its size is still counted, so
  // that the pixels are found behind it.
  const uint64_t mapBytes = mapType == 1 ? mapLength * entryBytes : 0;
  if (size - offset < mapBytes) return E_FAIL;

  if (format == D3DFMT_P8) {
    // Both values are 16-bit, so the sum cannot wrap. The limit keeps every write inside the 256
    // entries of the palette.
    if (mapFirst + mapLength > 256) return E_FAIL;
    uint8_t* palette = AllocatePalette();
    if (palette == nullptr) return E_OUTOFMEMORY;
    for (unsigned i = 0; i < mapLength; ++i) {
      const uint8_t* entry = data + offset + i * entryBytes;
      uint8_t* dst = palette + (mapFirst + i) * 4;
      // The file stores blue first and the palette is red first, as in DecodePng. Entries without
      // an alpha byte are made opaque.
      if (mapBits >= 24) {
        dst[0] = entry[2];
        dst[1] = entry[1];
        dst[2] = entry[0];
        dst[3] = mapBits == 32 ? entry[3] : 255;
      } else {
        const unsigned word = Read16(entry);
        dst[0] = Expand5((word >> 10) & 0x1F);
        dst[1] = Expand5((word >> 5) & 0x1F);
        dst[2] = Expand5(word & 0x1F);
        // Only 16-bit entries use the top bit as alpha, giving 0 or 255; 15-bit entries are
        // opaque.
        dst[3] = mapBits == 16 ? ((word >> 15) & 1) * 255 : 255;
      }
    }
  }
  offset += mapBytes;

  // Rounds up to whole bytes, so 15-bit pixels take 2.
  const uint64_t bpp = (pixelBits + 7u) / 8;
  const uint64_t pitch = width * bpp;
  if (!decode::PictureOk(pitch, height)) return E_FAIL;
  const bool topFirst = (descriptor & 0x20) != 0, rightToLeft = (descriptor & 0x10) != 0;
  Format = format;
  RowPitch = static_cast<uint32_t>(pitch);
  Rect = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  const uint8_t* p = data + offset;
  const uint8_t* end = data + size;

  // The file already has the buffer's layout, so Pixels points into the caller's data without a
  // copy. OwnsPixels stays false, and that data must outlive the image's use.
  if (!packets && topFirst && !rightToLeft) {
    if (static_cast<uint64_t>(end - p) < pitch * height) return E_FAIL;
    Pixels = p;
    return S_OK;
  }

  uint8_t* out = AllocatePixels(pitch * height);
  if (out == nullptr) return E_OUTOFMEMORY;
  PixelCursor cursor(out, width, height, pitch, bpp, topFirst, rightToLeft);
  // Fails when less than a whole pixel is left, so a cut-off file is rejected and not padded.
  auto copyPixel = [&](uint8_t* dst) {
    if (static_cast<uint64_t>(end - p) < bpp) return false;
    std::memcpy(dst, p, bpp);
    p += bpp;
    return true;
  };
  while (!cursor.Done()) {
    if (!packets) {
      if (!copyPixel(cursor.Next())) return E_FAIL;
      continue;
    }
    if (p == end) return E_FAIL;
    const uint8_t header = *p++;
    // The low seven bits hold the count minus one: 0x83 means one pixel repeated 4 times, 0x02
    // means 3 separate pixels follow.
    uint64_t count = (header & 0x7Fu) + 1;
    if (count > cursor.Left()) count = cursor.Left();  // a packet never runs past the picture
    if (header & 0x80) {
      uint8_t* first = cursor.Next();
      if (!copyPixel(first)) return E_FAIL;
      // Later copies read back the first pixel from the output. Packets may cross row ends, since
      // the cursor carries on into the next row.
      for (uint64_t i = 1; i < count; ++i) std::memcpy(cursor.Next(), first, bpp);
    } else {
      for (uint64_t i = 0; i < count; ++i)
        if (!copyPixel(cursor.Next())) return E_FAIL;
    }
  }
  return S_OK;
}
