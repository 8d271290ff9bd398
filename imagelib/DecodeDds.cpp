// DDS files: plain 16- and 32-bit formats and DXT1 to DXT5, with mip chains and cube faces. The levels
// are not copied: every node points into the file bytes.
#include <cstring>
#include <new>

#include "imagelib/DecodeCommon.h"
#include "imagelib/ImageDecoders.h"
#include "imagelib/PixelFormat.h"

using decode::Read32;

namespace {

// These format constants have the same values as the four-character codes in the file, so a match
// can be cast directly.
constexpr uint32_t kFourCc[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
// One bit for each of the six cube faces.
constexpr uint32_t kAllCubeFaces = 0xFC00;
// The 4-byte signature and the 124-byte header. Field offsets below count from the start of the
// file, signature included.
constexpr uint64_t kHeaderEnd = 128;

// A compressed code wins whatever the flags say. For the plain formats only the mask that tells
// the candidates apart is compared; red and blue are not looked at.
D3DFORMAT StoredFormat(uint32_t flags, uint32_t fourCc, uint32_t bits, uint32_t green, uint32_t alpha) {
  for (uint32_t code : kFourCc)
    if (fourCc == code) return static_cast<D3DFORMAT>(code);
  // The flags are compared as whole values: RGB 0x40, RGB with alpha 0x41.
  if (flags == 0x41 && bits == 32 && alpha == 0xFF000000) return D3DFMT_A8R8G8B8;
  if (flags == 0x40 && bits == 32) return D3DFMT_X8R8G8B8;
  if (flags == 0x40 && bits == 16 && green == 0x7E0) return D3DFMT_R5G6B5;
  if (flags == 0x40 && bits == 16 && green == 0x3E0) return D3DFMT_X1R5G5B5;
  if (flags == 0x41 && bits == 16 && alpha == 0x8000) return D3DFMT_A1R5G5B5;
  if (flags == 0x41 && bits == 16 && alpha == 0xF000) return D3DFMT_A4R4G4B4;
  return D3DFMT_UNKNOWN;
}

// Row pitch of one level: bytes per row of pixels, or per row of 4 x 4 blocks.
uint64_t LevelPitch(D3DFORMAT format, uint64_t width) {
  // Partial blocks count as whole ones: width 5 needs two blocks, so 16 bytes a row in DXT1 and 32
  // in the other compressed formats. The default covers the 16-bit formats, since an unknown
  // format is refused before this is called.
  switch (format) {
    case D3DFMT_DXT1:
      return (width + 3) / 4 * 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return (width + 3) / 4 * 16;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return width * 4;
    default:
      return width * 2;
  }
}

}  // namespace

HRESULT DecodedImage::DecodeDds(const uint8_t* data, size_t size) {
  if (size < kHeaderEnd || std::memcmp(data, "DDS ", 4) != 0) return E_FAIL;
  const uint64_t height = Read32(data + 12), width = Read32(data + 16);
  uint64_t mipCount = Read32(data + 28);
  const uint32_t flags = Read32(data + 80), fourCc = Read32(data + 84), bits = Read32(data + 88);
  const uint32_t green = Read32(data + 96), alpha = Read32(data + 104), caps2 = Read32(data + 112);
  if (!decode::SideOk(static_cast<int64_t>(width)) || !decode::SideOk(static_cast<int64_t>(height))) return E_FAIL;

  const uint32_t cubeBits = caps2 & kAllCubeFaces;
  // A cube must have all its faces; a file with only some of them is refused.
  if (cubeBits != 0 && cubeBits != kAllCubeFaces) return E_FAIL;
  const int faces = cubeBits == kAllCubeFaces ? 6 : 1;

  const D3DFORMAT format = StoredFormat(flags, fourCc, bits, green, alpha);
  if (format == D3DFMT_UNKNOWN) return E_FAIL;

  uint64_t fullChain = 1;
  // Halves the longer side down to 1: 256 x 64 gives 9 levels. The clamp below stops a larger
  // stored count from adding repeated 1 x 1 levels.
  for (uint64_t side = width > height ? width : height; side > 1; side >>= 1) ++fullChain;
  if (mipCount == 0) mipCount = 1;
  if (mipCount > fullChain) mipCount = fullChain;

  uint64_t offset = kHeaderEnd;
  DecodedImage* faceFirst = this;
  // The file holds one face with all its levels, then the next face, so offset runs on across both
  // loops. Faces are chained through NextFace from this image, and the levels of each hang on its
  // first node through NextMip.
  for (int face = 0; face < faces; ++face) {
    if (face > 0) {
      faceFirst->NextFace.reset(new (std::nothrow) DecodedImage);
      if (faceFirst->NextFace == nullptr) return E_OUTOFMEMORY;
      faceFirst = faceFirst->NextFace.get();
    }
    DecodedImage* node = faceFirst;
    uint64_t w = width, h = height;
    for (uint64_t level = 0; level < mipCount; ++level) {
      if (level > 0) {
        node->NextMip.reset(new (std::nothrow) DecodedImage);
        if (node->NextMip == nullptr) return E_OUTOFMEMORY;
        node = node->NextMip.get();
      }
      const uint64_t pitch = LevelPitch(format, w);
      const uint64_t rows = IsDxtFormat(format) ? (h + 3) / 4 : h;
      const uint64_t levelSize = pitch * rows;
      // offset never exceeds size: it starts at 128, which was checked, and grows only after this
      // test. The subtraction therefore cannot wrap. A failure here leaves the nodes built so far
      // owned by this image.
      if (!decode::PictureOk(pitch, rows) || size - offset < levelSize) return E_FAIL;
      node->Format = format;
      // The nodes do not own their pixels, so data must outlive the whole chain.
      node->Pixels = data + offset;
      node->RowPitch = static_cast<uint32_t>(pitch);
      node->Rect = RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
      offset += levelSize;
      // Each side stops at 1 by itself, so a 4 x 1 level is followed by 2 x 1 and not by an empty
      // one.
      if (w > 1) w /= 2;
      if (h > 1) h /= 2;
    }
  }
  return S_OK;
}
