// BMP files and bare DIBs (a BITMAPINFOHEADER, its colour table and the bits).
#include <algorithm>
#include <cstring>

#include "imagelib/DecodeCommon.h"
#include "imagelib/ImageDecoders.h"

using decode::Read16;
using decode::Read32;

namespace {

// One accepted set of channel masks. A file must match the depth and all four masks exactly; the
// first two rows differ in alpha alone.
struct BitFieldFormat {
  uint16_t bits;
  uint32_t blue, green, red, alpha;
  D3DFORMAT format;
};

// clang-format off
constexpr BitFieldFormat kBitFieldFormats[] = {
    {32, 0xFF, 0xFF00, 0xFF0000, 0,          D3DFMT_X8R8G8B8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, D3DFMT_A8R8G8B8},
    {24, 0xFF, 0xFF00, 0xFF0000, 0,          D3DFMT_R8G8B8},
    {16, 0xFF, 0xFF,   0xFF,     0xFF00,     D3DFMT_A8L8},
    {16, 0x1F, 0x7E0,  0xF800,   0,          D3DFMT_R5G6B5},
    {16, 0x1F, 0x3E0,  0x7C00,   0,          D3DFMT_X1R5G5B5},
    {16, 0x1F, 0x3E0,  0x7C00,   0x8000,     D3DFMT_A1R5G5B5},
    {16, 0xF,  0xF0,   0xF00,    0xF000,     D3DFMT_A4R4G4B4},
    {16, 0x3,  0x1C,   0xE0,     0xFF00,     D3DFMT_A8R3G3B2},
};
// clang-format on

// Run-length bits (RLE8, or RLE4 with one nibble per pixel) into a zeroed bottom-first picture. Runs and
// deltas that leave the picture are clipped; data ending early keeps what was decoded.
void DecodeRle(const uint8_t* p, const uint8_t* end, bool nibbles, uint8_t* out, uint32_t pitch, uint64_t width,
               uint64_t height) {
  uint64_t x = 0, y = 0;  // y counts rows from the bottom of the picture
  // x advances even when the pixel is clipped, so a run that is too long is lost at the right edge
  // and does not wrap into the next row. Only an end-of-line or delta code changes y.
  auto put = [&](uint8_t index) {
    if (x < width && y < height) out[(height - 1 - y) * pitch + x] = index;
    ++x;
  };
  while (y < height && end - p >= 2) {
    const uint8_t count = p[0], value = p[1];
    p += 2;
    if (count > 0) {
      // With nibbles the two halves of the value alternate, high half first: count 5 with value
      // 0x12 gives 1, 2, 1, 2, 1.
      for (unsigned k = 0; k < count; ++k) put(nibbles ? ((k & 1) ? value & 0xF : value >> 4) : value);
      continue;
    }
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      // A delta moves right and up by unsigned bytes, so the position can only go forward. The
      // skipped pixels keep the zero of the fresh buffer.
      if (end - p < 2) return;
      x += p[0];
      y += p[1];
      p += 2;
    } else {
      // A literal stretch: value counts pixels, not bytes. Five nibble pixels take 3 bytes.
      const size_t bytes = nibbles ? (value + 1u) / 2 : value;
      const size_t available = static_cast<size_t>(end - p);
      for (unsigned k = 0; k < value; ++k) {
        const size_t at = nibbles ? k / 2 : k;
        if (at >= available) return;
        put(nibbles ? ((k & 1) ? p[at] & 0xF : p[at] >> 4) : p[at]);
      }
      // Literal data is padded to an even length, so those 3 bytes advance p by 4. The cap keeps p
      // from passing end when the padding byte is absent.
      p += std::min((bytes + 1) & ~size_t{1}, available);
    }
  }
}

}  // namespace

// The size stored in the file may be smaller than the buffer but not larger. Everything after the
// 14-byte file header goes to DecodeDib, including any trailing bytes.
HRESULT DecodedImage::DecodeBmp(const uint8_t* data, size_t size) {
  // The file header's bits offset is not used: the bits follow the colour table.
  if (size < 14 || data[0] != 'B' || data[1] != 'M' || Read32(data + 2) > size) return E_FAIL;
  return DecodeDib(data + 14, size - 14);
}

HRESULT DecodedImage::DecodeDib(const uint8_t* data, size_t size) {
  if (size < 40) return E_FAIL;
  const uint32_t headerSize = Read32(data);
  // Must come before the colour count check, where size - headerSize would wrap around for an
  // oversized header.
  if (headerSize < 40 || headerSize > size) return E_FAIL;
  const int64_t width = static_cast<int32_t>(Read32(data + 4));
  const int64_t signedHeight = static_cast<int32_t>(Read32(data + 8));
  const uint16_t planes = Read16(data + 12);
  const uint16_t bitCount = Read16(data + 14);
  const uint32_t compression = Read32(data + 16);
  const uint32_t colorsUsed = Read32(data + 32);
  // A zero count means a full table for indexed pictures, such as 16 entries at 4 bits, and no
  // table above 8 bits.
  const uint64_t colorCount = colorsUsed != 0 ? colorsUsed : (bitCount <= 8 ? uint64_t{1} << bitCount : 0);
  // Dividing the remaining size, instead of multiplying the count, ensures that the whole table
  // lies inside data and that bitsOffset cannot pass its end.
  if (colorCount > (size - headerSize) / 4 || planes != 1) return E_FAIL;
  const bool topFirst = signedHeight < 0;
  // Run-length data is refused here because DecodeRle places its rows bottom first.
  if (topFirst && compression != 0 && compression != 3) return E_FAIL;
  // The 64-bit type lets even the lowest 32-bit height be negated without overflow; SideOk then
  // refuses it.
  const int64_t height = topFirst ? -signedHeight : signedHeight;
  if (!decode::SideOk(width) || !decode::SideOk(height)) return E_FAIL;
  if (compression > 3) return E_NOTIMPL;

  D3DFORMAT format = D3DFMT_UNKNOWN;
  if (compression == 3) {
    // The masks are read from inside the header, so a 40-byte header with masks after it is
    // refused.
    if (headerSize < 108) return E_FAIL;
    const uint32_t red = Read32(data + 40), green = Read32(data + 44), blue = Read32(data + 48),
                   alpha = Read32(data + 52);
    for (const BitFieldFormat& row : kBitFieldFormats)
      if (row.bits == bitCount && row.blue == blue && row.green == green && row.red == red && row.alpha == alpha)
        format = row.format;
    if (format == D3DFMT_UNKNOWN) return E_FAIL;
  } else {
    switch (bitCount) {
      case 1:
      case 4:
      case 8:
        format = D3DFMT_P8;
        break;
      case 16:
        format = D3DFMT_X1R5G5B5;
        break;
      case 24:
        format = D3DFMT_R8G8B8;
        break;
      case 32:
        format = D3DFMT_X8R8G8B8;
        break;
      default:
        return E_FAIL;
    }
    if ((compression == 1 && bitCount != 8) || (compression == 2 && bitCount != 4)) return E_FAIL;
  }

  if (format == D3DFMT_P8) {
    uint8_t* palette = AllocatePalette();
    if (palette == nullptr) return E_OUTOFMEMORY;
    const uint8_t* table = data + headerSize;
    // The file stores blue, green, red; the palette takes red first. The fourth byte is left as
    // AllocatePalette made it. Entries past 256 are not copied, though bitsOffset still skips
    // them.
    for (uint64_t i = 0; i < std::min<uint64_t>(colorCount, 256); ++i) {
      palette[i * 4 + 0] = table[i * 4 + 2];
      palette[i * 4 + 1] = table[i * 4 + 1];
      palette[i * 4 + 2] = table[i * 4 + 0];
    }
  }

  const uint64_t bitsOffset = headerSize + 4 * colorCount;
  const uint64_t outBytesPerPixel = bitCount <= 8 ? 1 : bitCount / 8;
  // Rows are padded to 4 bytes on both sides, but 1- and 4-bit pixels grow to one byte each. At
  // width 5 and 4 bits, pitch is 8 and fileRow is 4; from 8 bits up the two are equal.
  const uint64_t pitch = (width * outBytesPerPixel + 3) & ~uint64_t{3};
  const uint64_t fileRow = (width * bitCount + 31) / 32 * 4;
  // Must precede both AllocatePixels calls, since it bounds the size they ask for.
  if (!decode::PictureOk(pitch, height)) return E_FAIL;
  Format = format;
  RowPitch = static_cast<uint32_t>(pitch);
  Rect = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};

  if (compression == 1 || compression == 2) {
    uint8_t* out = AllocatePixels(pitch * height);
    if (out == nullptr) return E_OUTOFMEMORY;
    // The packed length is not known in advance, so no size check is made here; DecodeRle stops at
    // the end of data by itself.
    DecodeRle(data + bitsOffset, data + size, compression == 2, out, RowPitch, width, height);
    return S_OK;
  }

  // Every row must be present with its padding, the last one included.
  if (bitsOffset + fileRow * height > size) return E_FAIL;
  const uint8_t* bits = data + bitsOffset;
  if (topFirst && bitCount >= 8 && compression == 0) {
    // Possible because pitch equals fileRow at these depths. The image then refers to the caller's
    // data, which must outlive it.
    Pixels = bits;  // already in our layout: no copy
    return S_OK;
  }
  uint8_t* out = AllocatePixels(pitch * height);
  if (out == nullptr) return E_OUTOFMEMORY;
  for (uint64_t r = 0; r < static_cast<uint64_t>(height); ++r) {
    const uint8_t* src = bits + r * fileRow;
    uint8_t* dst = out + (topFirst ? r : height - 1 - r) * pitch;
    if (bitCount == 1) {
      // The leftmost pixel is in the highest bit: pixel 10 is bit 5 of the second byte.
      for (uint64_t i = 0; i < static_cast<uint64_t>(width); ++i) dst[i] = (src[i / 8] >> (7 - i % 8)) & 1;
    } else if (bitCount == 4) {
      for (uint64_t i = 0; i < static_cast<uint64_t>(width); ++i) dst[i] = (i & 1) ? src[i / 2] & 0xF : src[i / 2] >> 4;
    } else {
      std::memcpy(dst, src, width * outBytesPerPixel);
    }
  }
  return S_OK;
}
