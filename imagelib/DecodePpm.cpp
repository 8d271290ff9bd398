// Portable pixmaps: "P3" (text samples) and "P6" (byte samples).
#include <algorithm>

#include "imagelib/DecodeCommon.h"
#include "imagelib/ImageDecoders.h"

namespace {

// Small enough that one more value * 10 + 9 cannot overflow 64 bits, nor can the later
// multiplication of a sample by 255.
constexpr uint64_t kSaturated = 0xFFFFFFFFu;

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Skips blanks and "#" comments, then reads a decimal field ended by a blank or the end of the data.
// Values saturate, so a huge field reads as a large value instead of wrapping round.
bool ReadField(const uint8_t*& p, const uint8_t* end, uint64_t& value) {
  // Loops because a comment may be followed by more blanks or by another comment.
  for (;;) {
    while (p < end && IsBlank(*p)) ++p;
    if (p == end || *p != '#') break;
    while (p < end && *p != '\n') ++p;
  }
  if (p == end || !IsDigit(*p)) return false;
  value = 0;
  for (; p < end && IsDigit(*p); ++p) value = std::min(value * 10 + (*p - '0'), kSaturated);
  // The terminating blank is left unread for the caller. A field such as "12a" or "12#" is
  // refused.
  return p == end || IsBlank(*p);
}

// Writes blue first, the byte order of X8R8G8B8 in memory.
void StorePixel(uint8_t* out, uint64_t red, uint64_t green, uint64_t blue) {
  out[0] = static_cast<uint8_t>(blue);
  out[1] = static_cast<uint8_t>(green);
  out[2] = static_cast<uint8_t>(red);
  out[3] = 0xFF;
}

}  // namespace

HRESULT DecodedImage::DecodePpm(const uint8_t* data, size_t size) {
  if (size < 2 || data[0] != 'P' || (data[1] != '3' && data[1] != '6')) return E_FAIL;
  const bool text = data[1] == '3';
  const uint8_t* p = data + 2;
  const uint8_t* end = data + size;
  uint64_t width = 0, height = 0, maximum = 0;
  if (!ReadField(p, end, width) || !ReadField(p, end, height)) return E_FAIL;
  if (!decode::SideOk(static_cast<int64_t>(width)) || !decode::SideOk(static_cast<int64_t>(height)) ||
      !decode::PictureOk(4 * width, height))
    return E_FAIL;
  uint8_t* out = AllocatePixels(4 * width * height);
  if (out == nullptr) return E_OUTOFMEMORY;
  Format = D3DFMT_X8R8G8B8;
  RowPitch = static_cast<uint32_t>(4 * width);
  Rect = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  // Zero is refused because every sample is divided by the maximum. Failing this late leaves
  // pixels allocated; Decode releases them.
  if (!ReadField(p, end, maximum) || maximum == 0) return E_FAIL;
  const uint64_t pixels = width * height;

  if (text) {
    for (uint64_t i = 0; i < pixels; ++i) {
      uint64_t sample[3];
      for (uint64_t& s : sample) {
        if (!ReadField(p, end, s)) return E_FAIL;
        // Clamping first keeps the result within a byte. With a maximum of 1023, a sample of 512
        // becomes 512 * 255 / 1023 = 127.
        s = std::min(s, maximum) * 255 / maximum;
      }
      StorePixel(out + 4 * i, sample[0], sample[1], sample[2]);
    }
    return S_OK;
  }

  // Samples are read as single bytes below, so a larger maximum cannot be handled in this form,
  // though the text form takes it.
  if (maximum > 255) return E_FAIL;
  if (p < end) p += (*p == '\r' && end - p > 1) ? 2 : 1;
  // Checked once for the whole picture so the loop needs no bounds test. A 2 x 2 picture needs 12
  // bytes: with 11, 11 / 3 = 3 is below 4 and it fails. Extra bytes are ignored.
  if (static_cast<uint64_t>(end - p) / 3 < pixels) return E_FAIL;
  auto scale = [maximum](uint8_t sample) { return std::min<uint64_t>(sample, maximum) * 255 / maximum; };
  for (uint64_t i = 0; i < pixels; ++i, p += 3) StorePixel(out + 4 * i, scale(p[0]), scale(p[1]), scale(p[2]));
  return S_OK;
}
