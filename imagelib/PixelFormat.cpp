/*
 * Describes the channel layout of each supported format and rates how well one can replace
 * another. FindPixelFormatInfo turns a format code into a table row, and PixelFormatDistance
 * compares two such rows, where a lower cost is a better match. The table is constant and searched
 * from the top.
 */
#include "imagelib/PixelFormat.h"

namespace {
constexpr DWORD kRgb = PixelFormatClassRgb, kPal = PixelFormatClassPalette, kLum = PixelFormatClassLuminance,
                kSig = PixelFormatClassSigned;
}  // namespace

// clang-format off
const PixelFormatInfo PixelFormatTable[PixelFormatTableSize] = {
    {D3DFMT_R8G8B8,    kRgb, 24, 0, 0, 8, 8, 8, 0, 1},
    {D3DFMT_A8R8G8B8,  kRgb, 32, 0, 8, 8, 8, 8, 1, 1},
    {D3DFMT_X8R8G8B8,  kRgb, 32, 0, 0, 8, 8, 8, 1, 1},
    {D3DFMT_R5G6B5,    kRgb, 16, 0, 0, 5, 6, 5, 1, 1},
    {D3DFMT_X1R5G5B5,  kRgb, 16, 0, 0, 5, 5, 5, 1, 1},
    {D3DFMT_A8P8,      kPal, 16, 0, 8, 8, 8, 8, 1, 1},
    {D3DFMT_P8,        kPal,  8, 0, 8, 8, 8, 8, 1, 1},
    {D3DFMT_A1R5G5B5,  kRgb, 16, 0, 1, 5, 5, 5, 1, 1},
    {D3DFMT_A4R4G4B4,  kRgb, 16, 0, 4, 4, 4, 4, 1, 1},
    {D3DFMT_R3G3B2,    kRgb,  8, 0, 0, 3, 3, 2, 1, 1},
    {D3DFMT_A8,        kRgb,  8, 0, 8, 0, 0, 0, 1, 1},
    {D3DFMT_A8R3G3B2,  kRgb, 16, 0, 8, 3, 3, 2, 1, 1},
    {D3DFMT_X4R4G4B4,  kRgb, 16, 0, 0, 4, 4, 4, 1, 1},
    {D3DFMT_L8,        kLum,  8, 0, 0, 8, 8, 8, 1, 1},
    {D3DFMT_A8L8,      kLum, 16, 0, 8, 8, 8, 8, 1, 1},
    {D3DFMT_A4L4,      kLum,  8, 0, 4, 4, 4, 4, 1, 1},
    {D3DFMT_V8U8,      kSig, 16, 0, 0, 0, 8, 8, 1, 1},
    {D3DFMT_L6V5U5,    kSig, 16, 6, 0, 0, 5, 5, 1, 1},
    {D3DFMT_X8L8V8U8,  kSig, 32, 8, 0, 0, 8, 8, 1, 1},
    {D3DFMT_Q8W8V8U8,  kSig, 32, 0, 8, 8, 8, 8, 1, 1},
    {D3DFMT_V16U16,    kSig, 32, 0, 0, 0, 16, 16, 1, 1},
    {D3DFMT_W11V11U10, kSig, 32, 0, 0, 11, 11, 10, 1, 1},
    {D3DFMT_UYVY,      kRgb, 16, 0, 0, 8, 8, 8, 0, 1},
    {D3DFMT_YUY2,      kRgb, 16, 0, 0, 8, 8, 8, 0, 1},
    {D3DFMT_DXT1,      kRgb, 16, 0, 1, 5, 6, 5, 0, 1},
    {D3DFMT_DXT2,      kRgb, 16, 0, 4, 5, 6, 5, 0, 1},
    {D3DFMT_DXT3,      kRgb, 16, 0, 4, 5, 6, 5, 0, 1},
    {D3DFMT_DXT4,      kRgb, 16, 0, 3, 5, 6, 5, 0, 1},
    {D3DFMT_DXT5,      kRgb, 16, 0, 3, 5, 6, 5, 0, 1},
};
// clang-format on

const PixelFormatInfo PixelFormatFallback = {D3DFMT_UNKNOWN, kRgb, 32, 0, 8, 8, 8, 8, 0, 0};

// Never fails: an unlisted code yields the fallback row, whose Known is 0, so callers test that
// field to tell the cases apart. The reference is to static data and stays valid.
const PixelFormatInfo& FindPixelFormatInfo(DWORD format) {
  for (const PixelFormatInfo& row : PixelFormatTable)
    if (row.Format == format) return row;
  return PixelFormatFallback;
}

bool IsDxtFormat(DWORD f) {
  return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

DWORD PixelFormatDistance(const PixelFormatInfo& requested, const PixelFormatInfo& candidate) {
  // Applies even when both rows are the same format, so an exact match has to be handled without
  // this function.
  if (!candidate.Substitutable) return PixelFormatCannotServe;
  if (requested.Class != candidate.Class) {
    // Palette and luminance requests may fall back to RGB. Signed formats are served only by
    // signed ones, and no other class changes are allowed.
    const bool servable = candidate.Class == kRgb && (requested.Class == kPal || requested.Class == kLum);
    if (!servable) return PixelFormatCannotServe;
  }
  const DWORD want[5] = {requested.ExtraBits, requested.ABits, requested.RBits, requested.GBits, requested.BBits};
  const DWORD have[5] = {candidate.ExtraBits, candidate.ABits, candidate.RBits, candidate.GBits, candidate.BBits};
  DWORD cost = 0;
  for (int i = 0; i < 5; ++i) {
    const DWORD r = want[i], c = have[i];
    if (r < c)
      cost += r == 0 ? 256u : c - r;
    else if (r > c)
      cost += c == 0 ? 0x1000000u : (r - c) * 65536u;
  }
  return cost;
}
