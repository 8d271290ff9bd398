// The loading front: fills a rectangle of a surface from an image file in memory or on disk, or from a
// block of pixels, converting the format and resampling through the blitter.
#pragma once

#include <cstddef>

#include "imagelib/ImageBlitter.h"  // the filter values
#include "imagelib/ImageInfo.h"
#include "imagelib/PixelCodec.h"
#include "platform/gfx/d3d8.h"

// Filter value that picks the default: point with dither for signed formats, triangle with dither else.
constexpr DWORD ImageFilterDefault = 0xFFFFFFFFu;

// Surface, data and a non-zero size are required; the palette, both rectangles and the info may be null.
// Only the first level of the first face is loaded; `info` reports the whole file (its mip count too).
HRESULT LoadSurfaceFromFileInMemory(IDirect3DSurface8* surface, const PaletteColor* destPalette, const RECT* destRect,
                                    const void* data, size_t size, const RECT* srcRect, DWORD filter, D3DCOLOR colorKey,
                                    ImageInfo* info);

// Maps the file (a game path, through the resolver) and loads it as above. File errors come back as
// 0x8007xxxx codes.
HRESULT LoadSurfaceFromFile(IDirect3DSurface8* surface, const PaletteColor* destPalette, const RECT* destRect,
                            const char* path, const RECT* srcRect, DWORD filter, D3DCOLOR colorKey, ImageInfo* info);

// Source pixels and source rectangle are required; the palettes and the destination rectangle may be null.
// A colour key other than 0 turns source pixels of exactly that ARGB colour into transparent black.
HRESULT LoadSurfaceFromMemory(IDirect3DSurface8* surface, const PaletteColor* destPalette, const RECT* destRect,
                              const void* srcPixels, D3DFORMAT srcFormat, UINT srcPitch, const PaletteColor* srcPalette,
                              const RECT* srcRect, DWORD filter, D3DCOLOR colorKey);
