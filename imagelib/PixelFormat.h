// Every pixel format the image library can read or write, and how well one format stands in for another.
#pragma once

#include "platform/gfx/d3d8types.h"

enum PixelFormatClass : DWORD {
  PixelFormatClassRgb = 0,
  PixelFormatClassPalette = 1,
  PixelFormatClassLuminance = 2,
  PixelFormatClassSigned = 3,  // bump formats: signed V, U, W, Q and an unsigned L
};

struct PixelFormatInfo {
  DWORD Format;
  DWORD Class;
  DWORD BitsPerPixel;  // 16 for the YUV and DXT formats
  // Channel bits. Luminance counts in R, G and B; palette formats count the entry's channels;
  // bump formats put V in G, U in B, L in Extra, W in R and Q in A.
  DWORD ExtraBits, ABits, RBits, GBits, BBits;
  DWORD Substitutable;  // 0: chosen only when asked for exactly
  DWORD Known;          // 0 only in the fallback entry
};

constexpr int PixelFormatTableSize = 29;
// Row order decides ties between equally good formats.
extern const PixelFormatInfo PixelFormatTable[PixelFormatTableSize];
// Stands for every code outside the table, including 0: 32-bit colour with alpha.
extern const PixelFormatInfo PixelFormatFallback;

const PixelFormatInfo& FindPixelFormatInfo(DWORD format);
// DXT1 .. DXT5: stored in 4 x 4 blocks.
bool IsDxtFormat(DWORD format);

constexpr DWORD PixelFormatCannotServe = 0xFFFFFFFFu;
// Cost of serving `requested` with `candidate`; PixelFormatCannotServe when it may not.
DWORD PixelFormatDistance(const PixelFormatInfo& requested, const PixelFormatInfo& candidate);
