/*
 * Turns a wished-for texture description into one the device can create. ResolveResourceDesc
 * checks the arguments, reads the device's limits, then settles size, mip levels and format in
 * that order. It writes through the caller's pointers only at the end, so a failure leaves them
 * untouched. CreateFittedTexture resolves its own copies of the values, so its caller learns the
 * adjusted ones only from the texture.
 */
#include "imagelib/TextureFit.h"

#include <cstdint>

#include "imagelib/PixelFormat.h"

namespace {

// Marks a size or level count the caller leaves open; a null pointer is read the same way.
constexpr UINT kUnspecified = 0xFFFFFFFFu;
constexpr uint64_t kLargestSize = 0x80000000u;

bool IsPowerOfTwo(uint64_t v) { return v && !(v & (v - 1)); }

// Rounds up: 300 gives 512, 256 stays, and both 0 and 1 give 1.
uint64_t NextPowerOfTwo(uint64_t v) {
  uint64_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

// Rounds down: 256 gives 8, 300 also gives 8, and 0 gives 0.
UINT Log2(uint64_t v) {
  UINT n = 0;
  while (v > 1) v >>= 1, ++n;
  return n;
}

// Releases the Direct3D object on every path once it was obtained.
struct Direct3DRef {
  IDirect3D8* p = nullptr;
  ~Direct3DRef() {
    if (p) p->Release();
  }
};

}  // namespace

HRESULT ResolveResourceDesc(IDirect3DDevice8* device, UINT* width, UINT* height, UINT* depth, UINT* mipLevels,
                            DWORD usage, D3DFORMAT* format, D3DPOOL pool, UINT kind) {
  if (!device) return D3DERR_INVALIDCALL;
  if (usage == 0xFFFFFFFFu) usage = 0;
  if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  // kind indexes the three-entry tables below, so it must be in range before they are read.
  if (kind > ResourceKindVolumeTexture) return D3DERR_INVALIDCALL;
  if (kind == ResourceKindVolumeTexture && usage) return D3DERR_INVALIDCALL;
  if (static_cast<DWORD>(pool) > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;

  Direct3DRef d3d;
  HRESULT hr = device->GetDirect3D(&d3d.p);
  if (FAILED(hr)) return hr;
  if (!d3d.p) return E_FAIL;
  D3DCAPS8 caps{};
  hr = device->GetDeviceCaps(&caps);
  if (FAILED(hr)) return hr;
  D3DDISPLAYMODE mode{};
  hr = device->GetDisplayMode(&mode);
  if (FAILED(hr)) return hr;

  // Sizes in 64 bits: raising to powers of two or block multiples must not wrap.
  uint64_t w = width ? *width : kUnspecified;
  uint64_t h = height ? *height : kUnspecified;
  uint64_t d = depth ? *depth : kUnspecified;
  // A single open side copies the other, so a width of 64 alone gives 64 by 64. A size of 0 is not
  // open and becomes 1.
  if (w == kUnspecified && h == kUnspecified) {
    w = h = 256;
  } else if (w == kUnspecified) {
    w = h;
  } else if (h == kUnspecified) {
    h = w;
  }
  if (w == 0) w = 1;
  if (h == 0) h = 1;
  // Cube faces are square, and the larger side wins.
  if (kind == ResourceKindCubeTexture) w = h = w > h ? w : h;
  if (d == kUnspecified || d == 0) d = 1;
  if (kind == ResourceKindVolumeTexture) {
    const uint64_t m = caps.MaxVolumeExtent;
    if (d > m) d = m;
    if (w > m) w = m;
    if (h > m) h = m;
  } else {
    if (w > caps.MaxTextureWidth) w = caps.MaxTextureWidth;
    if (h > caps.MaxTextureHeight) h = caps.MaxTextureHeight;
    if (kind == ResourceKindTexture) {
      // Square-only devices are treated as having a ratio of 1, and a reported ratio of 0 sets no
      // limit. Only the longer side is cut: 1024 by 64 at a ratio of 8 becomes 512 by 64.
      const uint64_t a = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : caps.MaxTextureAspectRatio;
      if (a) {
        if (w > a * h) w = a * h;
        if (h > a * w) h = a * w;
      }
    }
  }
  static constexpr DWORD kPow2Bit[3] = {D3DPTEXTURECAPS_POW2, D3DPTEXTURECAPS_CUBEMAP_POW2,
                                        D3DPTEXTURECAPS_VOLUMEMAP_POW2};
  // The bit tables here and below follow the order of the kind values: texture, cube, volume.
  if (caps.TextureCaps & kPow2Bit[kind]) {
    w = NextPowerOfTwo(w);
    h = NextPowerOfTwo(h);
    d = NextPowerOfTwo(d);
  }
  // DXT data comes in blocks of 4 by 4 pixels, so a side of 30 is raised to 32.
  if (format && IsDxtFormat(*format)) {
    w = (w + 3) & ~uint64_t{3};
    h = (h + 3) & ~uint64_t{3};
  }
  if (w > kLargestSize || h > kLargestSize || d > kLargestSize) return D3DERR_INVALIDCALL;

  static constexpr DWORD kMipBit[3] = {D3DPTEXTURECAPS_MIPMAP, D3DPTEXTURECAPS_MIPCUBEMAP,
                                       D3DPTEXTURECAPS_MIPVOLUMEMAP};
  UINT levels = 1;
  // The longest side sets the full chain: 256 by 64 gives 8 + 1 = 9 levels. A request of 0, or one
  // above 9 such as the open value, gets all 9, while 3 stays 3. Devices without mipmaps and sizes
  // that are not powers of two get 1.
  if ((caps.TextureCaps & kMipBit[kind]) && IsPowerOfTwo(w) && IsPowerOfTwo(h) && IsPowerOfTwo(d)) {
    UINT full = Log2(w) > Log2(h) ? Log2(w) : Log2(h);
    if (kind == ResourceKindVolumeTexture && Log2(d) > full) full = Log2(d);
    full += 1;
    const UINT requested = mipLevels ? *mipLevels : kUnspecified;
    levels = (requested == 0 || requested > full) ? full : requested;
  }

  const DWORD requestedFormat = format ? static_cast<DWORD>(*format) : 0;
  const PixelFormatInfo& reference = FindPixelFormatInfo(requestedFormat);
  static constexpr D3DRESOURCETYPE kResourceType[3] = {D3DRTYPE_TEXTURE, D3DRTYPE_CUBETEXTURE, D3DRTYPE_VOLUMETEXTURE};
  const PixelFormatInfo* chosen = nullptr;
  DWORD bestCost = PixelFormatCannotServe;
  for (const PixelFormatInfo& row : PixelFormatTable) {
    if (!row.Known) continue;
    // Support depends on the display format in use, hence the current mode in the query.
    if (FAILED(d3d.p->CheckDeviceFormat(caps.AdapterOrdinal, caps.DeviceType, mode.Format, usage, kResourceType[kind],
                                        static_cast<D3DFORMAT>(row.Format))))
      continue;
    // The requested format ends the search as soon as the device accepts it, even if its row is
    // not marked as a substitute.
    if (row.Format == requestedFormat) {
      chosen = &row;
      break;
    }
    if (!row.Substitutable) continue;
    const DWORD cost = PixelFormatDistance(reference, row);
    if (cost == PixelFormatCannotServe) continue;
    // The smallest distance wins, then the fewer bits per pixel; on a full tie the earlier table
    // row stays.
    if (!chosen || cost < bestCost || (cost == bestCost && row.BitsPerPixel < chosen->BitsPerPixel)) {
      chosen = &row;
      bestCost = cost;
    }
  }
  if (!chosen) return D3DERR_NOTAVAILABLE;

  if (width) *width = static_cast<UINT>(w);
  if (height) *height = static_cast<UINT>(h);
  if (depth) *depth = static_cast<UINT>(d);
  if (mipLevels) *mipLevels = levels;
  if (format) *format = static_cast<D3DFORMAT>(chosen->Format);
  return D3D_OK;
}

HRESULT ResolveTextureDesc(IDirect3DDevice8* device, UINT* width, UINT* height, UINT* mipLevels, DWORD usage,
                           D3DFORMAT* format, D3DPOOL pool) {
  return ResolveResourceDesc(device, width, height, nullptr, mipLevels, usage, format, pool, ResourceKindTexture);
}

HRESULT CreateFittedTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                            D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // Normalised here too, because CreateTexture below receives this value directly.
  if (usage == 0xFFFFFFFFu) usage = 0;
  HRESULT hr = ResolveTextureDesc(device, &width, &height, &mipLevels, usage, &format, pool);
  if (FAILED(hr)) return hr;
  hr = device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
  return FAILED(hr) ? hr : D3D_OK;
}
