// Moves the Box of one image region into the Box of another, converting the format and resampling
// when the two Boxes differ in size.
#pragma once

#include "imagelib/PixelCodec.h"

// Filter value: the low 16 bits pick the filter; the higher bits below are flags.
constexpr DWORD ImageFilterNone = 1;  // top-left overlap, nothing scaled
constexpr DWORD ImageFilterPoint = 2;
constexpr DWORD ImageFilterLinear = 3;
constexpr DWORD ImageFilterTriangle = 4;
constexpr DWORD ImageFilterBox = 5;
// Footprints clamp at that axis's edges instead of wrapping around.
constexpr DWORD ImageFilterClampU = 0x10000;
constexpr DWORD ImageFilterClampV = 0x20000;
constexpr DWORD ImageFilterClampW = 0x40000;
constexpr DWORD ImageFilterDither = 0x80000;

class ImageBlitter {
 public:
  ImageBlitter() = default;
  ~ImageBlitter();
  ImageBlitter(const ImageBlitter&) = delete;
  ImageBlitter& operator=(const ImageBlitter&) = delete;

  // 0 on success; D3DERR_INVALIDCALL for a bad filter value or a Box outside its region;
  // E_FAIL when no codec exists for a side, the sides are of different kinds, or nothing applies.
  // The destination memory is final when Blit returns.
  HRESULT Blit(const ImageRegion& destination, const ImageRegion& source, DWORD filter);

  PixelCodec* SourceCodec = nullptr;
  PixelCodec* DestinationCodec = nullptr;
  DWORD Filter = 0;

 private:
  void DestroyCodecs();
  HRESULT CopySameFormat();
  HRESULT ConvertSameSize();
  HRESULT BlitNone();
  HRESULT BlitPoint();
  HRESULT BlitBox2D();
  HRESULT BlitBox3D();
  HRESULT BlitLinear2D();
  HRESULT BlitLinear3D();
  HRESULT BlitTriangle2D();
  HRESULT BlitTriangle3D();
};
