// Image files held in memory turned into pixels in a device format the pixel codecs can read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "imagelib/ImageInfo.h"
#include "platform/gfx/d3d8.h"
#include "platform/wintypes.h"

// Returned by Decode when no decoder accepts the bytes.
constexpr HRESULT InvalidImageData = static_cast<HRESULT>(0x88760B59u);

// One image level or cube face. Rows run top first; Pixels either points into an owned buffer or into the
// caller's file bytes, which must then outlive the node.
class DecodedImage {
 public:
  DecodedImage() = default;
  ~DecodedImage() = default;
  DecodedImage(const DecodedImage&) = delete;
  DecodedImage& operator=(const DecodedImage&) = delete;

  // Tries every decoder in turn; the first that accepts the bytes fills this node and its chains.
  // 0 or InvalidImageData; a refusal leaves the node empty.
  HRESULT Decode(const void* data, size_t size, ImageInfo* info);

  // Each decoder fills this node or refuses (E_FAIL, E_OUTOFMEMORY, E_NOTIMPL); a refusal may leave
  // partial state behind, which Decode (or Free) clears.
  HRESULT DecodeBmp(const uint8_t* data, size_t size);
  HRESULT DecodePpm(const uint8_t* data, size_t size);
  HRESULT DecodeDds(const uint8_t* data, size_t size);
  HRESULT DecodeJpeg(const uint8_t* data, size_t size);
  HRESULT DecodePng(const uint8_t* data, size_t size);
  HRESULT DecodeTga(const uint8_t* data, size_t size);
  HRESULT DecodeDib(const uint8_t* data, size_t size);

  // Gives back what the node owns and its mip and face chains; the node is then empty.
  void Free();

  D3DFORMAT Format = D3DFMT_UNKNOWN;
  const uint8_t* Pixels = nullptr;
  uint32_t RowPitch = 0;
  RECT Rect{0, 0, 0, 0};             // always (0, 0, width, height)
  const uint8_t* Palette = nullptr;  // 256 entries of red, green, blue, alpha; P8 only
  bool OwnsPixels = false;
  bool OwnsPalette = false;
  std::unique_ptr<DecodedImage> NextMip;   // next smaller level of the same face
  std::unique_ptr<DecodedImage> NextFace;  // first level of the next cube face (set on first levels)

  // Zero-filled pixel buffer owned by the node; null when out of memory.
  uint8_t* AllocatePixels(uint64_t bytes);
  // 256 entries of opaque white owned by the node; null when out of memory.
  uint8_t* AllocatePalette();

 private:
  struct FreeBytes {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  // From calloc: large pictures get pages that are zero until written, so a file that fails early
  // costs no clearing.
  std::unique_ptr<uint8_t, FreeBytes> pixelStore_;
  std::unique_ptr<uint8_t[]> paletteStore_;
};
