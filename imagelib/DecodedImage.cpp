/*
 * Tries each format decoder in turn on a block of memory until one accepts it, and manages the
 * image's storage. Decoders fill the image's fields directly and may fail halfway, so Free runs
 * before the first attempt and after each failure.
 */
#include <cstdlib>
#include <new>

#include "imagelib/DecodeCommon.h"
#include "imagelib/ImageDecoders.h"

HRESULT DecodedImage::Decode(const void* data, size_t size, ImageInfo* info) {
  using Decoder = HRESULT (DecodedImage::*)(const uint8_t*, size_t);
  // DecodeTga has no signature to test, only plausible header fields, so it comes after the PPM,
  // JPEG and PNG decoders, which recognise their own data.
  static constexpr Decoder kDecoders[] = {&DecodedImage::DecodeBmp,  &DecodedImage::DecodePpm, &DecodedImage::DecodeDds,
                                          &DecodedImage::DecodeJpeg, &DecodedImage::DecodePng, &DecodedImage::DecodeTga,
                                          &DecodedImage::DecodeDib};
  Free();
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (bytes == nullptr) return InvalidImageData;
  for (Decoder decoder : kDecoders) {
    if (SUCCEEDED((this->*decoder)(bytes, size))) {
      if (info != nullptr) {
        *info = ImageInfo{};
        info->Width = static_cast<uint32_t>(Rect.right);
        info->Height = static_cast<uint32_t>(Rect.bottom);
        info->Depth = 1;
        info->MipLevels = 1;
        for (const DecodedImage* level = NextMip.get(); level != nullptr; level = level->NextMip.get())
          ++info->MipLevels;
        info->Format = static_cast<uint32_t>(Format);
      }
      return S_OK;
    }
    Free();
  }
  return InvalidImageData;
}

void DecodedImage::Free() {
  pixelStore_.reset();
  paletteStore_.reset();
  NextMip.reset();
  NextFace.reset();
  Format = D3DFMT_UNKNOWN;
  Pixels = nullptr;
  Palette = nullptr;
  RowPitch = 0;
  Rect = RECT{0, 0, 0, 0};
  OwnsPixels = false;
  OwnsPalette = false;
}

uint8_t* DecodedImage::AllocatePixels(uint64_t bytes) {
  if (bytes > decode::kMaxPictureBytes) return nullptr;
  // One byte is requested for an empty picture, so a null result always means failure. The memory
  // comes from calloc and must be released with free.
  pixelStore_.reset(static_cast<uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1)));
  Pixels = pixelStore_.get();
  OwnsPixels = Pixels != nullptr;
  return pixelStore_.get();
}

uint8_t* DecodedImage::AllocatePalette() {
  paletteStore_.reset(new (std::nothrow) uint8_t[256 * 4]);
  // Entries a decoder doesn't set stay opaque white.
  if (paletteStore_ != nullptr)
    for (int i = 0; i < 256 * 4; ++i) paletteStore_[i] = 255;
  Palette = paletteStore_.get();
  OwnsPalette = Palette != nullptr;
  return paletteStore_.get();
}
