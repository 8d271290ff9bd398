// Storage layout of every surface format and decoding into the ARGB8888 copy the rasteriser samples.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/d3d8types.h"

namespace plat::gfx {

struct FormatLayout {
  bool known = false;
  bool block = false;      // 4 x 4 compressed blocks
  uint32_t bytes = 0;      // bytes per pixel, or per block for block formats
  bool evenWidth = false;  // two pixels share one 32-bit pair (YUV)
};

FormatLayout LayoutOf(D3DFORMAT f);
bool IsDxt(D3DFORMAT f);

// Row pitch in bytes (a block row for DXT) and number of rows (block rows for DXT) of a w x h surface.
uint32_t PitchOf(D3DFORMAT f, uint32_t w);
uint32_t RowsOf(D3DFORMAT f, uint32_t h);

// Decodes the w x h pixels of a surface into ARGB8888 (dst has w * h entries, tightly packed). Formats
// without an alpha channel read as opaque; formats that are not colours decode as opaque white.
void DecodeToArgb(D3DFORMAT f, const uint8_t* src, uint32_t pitch, uint32_t w, uint32_t h, uint32_t* dst);

// Back-buffer pixel conversions.
inline uint16_t ArgbTo565(uint32_t c) {
  return static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}
inline uint32_t Rgb565ToArgb(uint16_t p) {
  uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
  r = (r << 3) | (r >> 2);
  g = (g << 2) | (g >> 4);
  b = (b << 3) | (b >> 2);
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace plat::gfx
