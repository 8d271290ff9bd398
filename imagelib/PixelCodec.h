// Pixel codecs: one per side of a blit, reading rows of a region into float RGBA and writing them back.
#pragma once

#include <vector>

#include "platform/gfx/d3d8types.h"

// One palette entry; a palette is 256 of them.
struct PaletteColor {
  BYTE Red, Green, Blue, Alpha;
};

// left, top, right, bottom, front, back; right, bottom and back exclusive.
struct ImageBox {
  UINT Left, Top, Right, Bottom, Front, Back;
};

// A block of pixels to read or write, filled by the caller of a blit.
struct ImageRegion {
  void* Pixels = nullptr;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  UINT RowPitch = 0;      // bytes between rows (block rows for DXT)
  UINT SlicePitch = 0;    // bytes between slices
  ImageBox Extent{};      // the whole surface; read only for a DXT destination
  ImageBox Box{};         // the pixels to read or write
  BOOL Dither = 0;        // set by the blit from its filter
  D3DCOLOR ColorKey = 0;  // ARGB; 0: none
  const PaletteColor* Palette = nullptr;
};

struct FloatPixel {
  float R, G, B, A;
};

enum PixelCodecKind : UINT { PixelCodecUnsigned = 1, PixelCodecPalette = 2, PixelCodecSigned = 3 };

class PixelCodec {
 public:
  virtual ~PixelCodec() = default;
  // Row y and slice z are relative to the Box; `out` and `in` hold Width pixels.
  virtual void ReadRow(UINT y, UINT z, FloatPixel* out);
  virtual void WriteRow(UINT y, UINT z, const FloatPixel* in);

  D3DFORMAT Format;
  UINT Kind;    // PixelCodecUnsigned (palette formats included) or PixelCodecSigned
  BOOL Packed;  // a fixed number of bits per pixel: every format but YUV and DXT
  BOOL HasColorKey;
  BYTE* Pixels;  // packed formats: the Box's first pixel, and the Box rebased to 0
  FloatPixel KeyColor;
  const float (*OffsetTable)[4];  // [y & 3][(x + z) & 3]
  FloatPixel Palette[256];
  BOOL HasPalette;
  ImageBox Box;
  UINT RowPitch, SlicePitch;
  UINT Width, Height, Depth;
  UINT RowBytes, BytesPerPixel;

 protected:
  PixelCodec(const ImageRegion& region, UINT bitsPerPixel, UINT kind, BOOL packed);
  void ApplyColorKey(FloatPixel* row) const;
};

// Null when the format has no codec or memory runs out. Destroying a codec writes back cached rows.
PixelCodec* CreatePixelCodec(const ImageRegion& region);

// Ordered-dither offsets, and the plain rounding table (every entry 0.5).
extern const float PixelDitherMatrix[4][4];
extern const float PixelRoundTable[4][4];
