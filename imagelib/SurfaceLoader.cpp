/*
 * Fills part of a surface through three entry points that narrow to one: a path is mapped to
 * bytes, the bytes are decoded to pixels, and LoadSurfaceFromMemory locks the target, describes
 * both sides as regions and has the blitter convert and resample. The mapped file and the decoded
 * image are locals of the functions that make them, so they stay alive until the copy has
 * finished.
 */
#include "imagelib/SurfaceLoader.h"

#include "imagelib/ImageDecoders.h"
#include "imagelib/PixelFormat.h"
#include "platform/fs/fs.h"

namespace {

// A rectangle that lies inside (0, 0, width, height), empty ones included.
bool RectInside(const RECT& r, LONG width, LONG height) {
  // Right and bottom are exclusive: (0, 0, 256, 256) fits a 256 by 256 surface, while a right edge
  // of 257 does not.
  return r.left >= 0 && r.right <= width && r.left <= r.right && r.top >= 0 && r.bottom <= height && r.top <= r.bottom;
}

// Formats whose lock covers the whole surface: their pixels are not addressable one by one.
bool LocksWholeSurface(D3DFORMAT format) {
  // DXT formats pack pixels in 4 by 4 blocks, and YUY2 and UYVY share chroma between two
  // neighbours.
  switch (format) {
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
    case D3DFMT_YUY2:
    case D3DFMT_UYVY:
      return true;
    default:
      return false;
  }
}

// The casts need edges that are not negative, which LoadSurfaceFromMemory makes sure of before it
// calls. A surface is a single slice, hence the depth range 0 to 1.
ImageBox BoxOf(const RECT& r) {
  return ImageBox{static_cast<UINT>(r.left),
                  static_cast<UINT>(r.top),
                  static_cast<UINT>(r.right),
                  static_cast<UINT>(r.bottom),
                  0,
                  1};
}

}  // namespace

HRESULT LoadSurfaceFromFileInMemory(IDirect3DSurface8* surface, const PaletteColor* destPalette, const RECT* destRect,
                                    const void* data, size_t size, const RECT* srcRect, DWORD filter, D3DCOLOR colorKey,
                                    ImageInfo* info) {
  if (surface == nullptr || data == nullptr || size == 0) return D3DERR_INVALIDCALL;
  DecodedImage image;
  const HRESULT hr = image.Decode(data, size, info);
  if (FAILED(hr)) return hr;
  RECT source = image.Rect;
  if (srcRect != nullptr) {
    // The decoded rectangle's right and bottom serve as the image size, which counts on it
    // starting at (0, 0).
    if (!RectInside(*srcRect, image.Rect.right, image.Rect.bottom)) return D3DERR_INVALIDCALL;
    source = *srcRect;
  }
  // The palette is reinterpreted, not converted, so the decoder's entries must have the layout of
  // PaletteColor.
  return LoadSurfaceFromMemory(surface, destPalette, destRect, image.Pixels, image.Format, image.RowPitch,
                               reinterpret_cast<const PaletteColor*>(image.Palette), &source, filter, colorKey);
}

HRESULT LoadSurfaceFromFile(IDirect3DSurface8* surface, const PaletteColor* destPalette, const RECT* destRect,
                            const char* path, const RECT* srcRect, DWORD filter, D3DCOLOR colorKey, ImageInfo* info) {
  if (path == nullptr) return D3DERR_INVALIDCALL;
  plat::fs::MappedFile file;
  const HRESULT hr = file.Map(path);
  if (FAILED(hr)) return hr;
  return LoadSurfaceFromFileInMemory(surface, destPalette, destRect, file.Data(), file.Size(), srcRect, filter,
                                     colorKey, info);
}

HRESULT LoadSurfaceFromMemory(IDirect3DSurface8* surface, const PaletteColor* destPalette, const RECT* destRect,
                              const void* srcPixels, D3DFORMAT srcFormat, UINT srcPitch, const PaletteColor* srcPalette,
                              const RECT* srcRect, DWORD filter, D3DCOLOR colorKey) {
  if (surface == nullptr || srcPixels == nullptr || srcRect == nullptr) return D3DERR_INVALIDCALL;
  // The source has no known size, but a negative or inverted rectangle cannot describe any of its pixels.
  if (srcRect->left < 0 || srcRect->top < 0 || srcRect->left > srcRect->right || srcRect->top > srcRect->bottom)
    return D3DERR_INVALIDCALL;
  if (filter == ImageFilterDefault)
    filter = FindPixelFormatInfo(srcFormat).Class == PixelFormatClassSigned ? (ImageFilterPoint | ImageFilterDither)
                                                                            : (ImageFilterTriangle | ImageFilterDither);

  D3DSURFACE_DESC desc{};
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  const LONG width = static_cast<LONG>(desc.Width), height = static_cast<LONG>(desc.Height);
  RECT rect{0, 0, width, height};
  if (destRect != nullptr) {
    // The argument checks all come before the lock, so none of these returns can leave the surface
    // locked.
    if (!RectInside(*destRect, width, height)) return D3DERR_INVALIDCALL;
    rect = *destRect;
  }

  D3DLOCKED_RECT locked{};
  const bool whole = LocksWholeSurface(desc.Format);
  hr = surface->LockRect(&locked, whole ? nullptr : &rect, 0);
  if (FAILED(hr)) return hr;
  // After a partial lock pBits already points at the rectangle's corner, so the box moves to the
  // origin: (10, 20, 50, 60) becomes (0, 0, 40, 40). Keeping the old offsets would apply them
  // twice. After a whole lock pBits is the surface's corner and the box keeps its surface
  // coordinates.
  if (!whole) rect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};

  ImageRegion destination;
  destination.Pixels = locked.pBits;
  destination.Format = desc.Format;
  destination.RowPitch = static_cast<UINT>(locked.Pitch);
  destination.SlicePitch = 0;
  destination.Extent = ImageBox{0, 0, desc.Width, desc.Height, 0, 1};
  destination.Box = BoxOf(rect);
  destination.ColorKey = 0;
  destination.Palette = destPalette;

  ImageRegion source;
  source.Pixels = const_cast<void*>(srcPixels);  // only read
  source.Format = srcFormat;
  source.RowPitch = srcPitch;
  source.SlicePitch = 0;
  source.Box = BoxOf(*srcRect);
  source.ColorKey = colorKey;
  source.Palette = srcPalette;

  ImageBlitter blitter;
  // The result is held back so that a failed blit still reaches UnlockRect.
  hr = blitter.Blit(destination, source, filter);
  surface->UnlockRect();
  return FAILED(hr) ? hr : S_OK;
}
