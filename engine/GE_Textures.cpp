/*
 * Turns picture files into Direct3D textures and reads animation layouts from an INI file. A
 * picture is read twice: Probe learns its size and format, then LoadImageSurface reads it into a
 * surface of that size, from which MakeTexture copies a rectangle into a square texture.
 * LoadTexture makes one texture with a power-of-two side, and LoadSlicedTexture cuts a tall strip
 * into pages as wide as the picture. A failed probe or a bad animation key shows an error box and
 * returns E_FAIL.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/GE_BitmapLoader.h"
#include "engine/GE_Log.h"
#include "imagelib/PixelFormat.h"
#include "imagelib/SurfaceLoader.h"
#include "imagelib/TextureFit.h"
#include "platform/crt/crt.h"
#include "platform/ini/ini.h"

namespace {

constexpr DWORD kFilterNone = 1;

struct SurfaceRelease {
  void operator()(IDirect3DSurface8* s) const {
    if (s) s->Release();
  }
};
using SurfacePtr = std::unique_ptr<IDirect3DSurface8, SurfaceRelease>;

// Reads the picture into the surface, from the first archive that holds it, else from the loose file.
HRESULT ReadImage(IDirect3DSurface8* surface, const char* path, ImageInfo* info) {
  uint32_t size = 0;
  // The array returned here is owned by this function and freed with delete[] once the surface has
  // been filled; a null result selects the loose file.
  std::unique_ptr<uint8_t[]> bytes(GE_BitmapLoader::ReadFromArchives(path, &size));
  if (bytes)
    return LoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bytes.get(), size, nullptr, kFilterNone, 0, info);
  return LoadSurfaceFromFile(surface, nullptr, nullptr, path, nullptr, kFilterNone, 0, info);
}

void ShowLoadError(const char* path) {
  std::string text = std::string("Can't load - ") + path;
  GE_Window::ShowError(text.c_str());
}

// Learns the picture's size and format by reading it into a 1 x 1 surface; false when it cannot be read.
bool Probe(const char* path, ImageInfo* info) {
  IDirect3DSurface8* raw = nullptr;
  D3DFORMAT format = ColorDepth == 16 ? D3DFMT_A4R4G4B4 : D3DFMT_A8R8G8B8;
  if (!pd3dDevice || FAILED(pd3dDevice->CreateImageSurface(1, 1, format, &raw)) || !raw) return false;
  SurfacePtr probe(raw);
  *info = ImageInfo{};
  // A zero width or height counts as unreadable: LoadSlicedTexture divides by the width, and
  // LoadTexture by both when it takes the whole picture.
  return SUCCEEDED(ReadImage(probe.get(), path, info)) && info->Width > 0 && info->Height > 0;
}

SurfacePtr LoadImageSurface(const char* path, const ImageInfo& info) {
  IDirect3DSurface8* raw = nullptr;
  if (FAILED(pd3dDevice->CreateImageSurface(info.Width, info.Height, static_cast<D3DFORMAT>(info.Format), &raw)))
    return nullptr;
  SurfacePtr surface(raw);
  ReadImage(surface.get(), path, nullptr);
  return surface;
}

// A square texture in the picture's format (or the nearest the device makes), zeroed, with `rect` of the
// picture copied to its corner. The copy only happens between equal formats, as on the original device.
IDirect3DTexture8* MakeTexture(IDirect3DSurface8* picture, D3DFORMAT format, UINT side, const RECT& rect) {
  IDirect3DTexture8* texture = nullptr;
  D3DPOOL pool = D3DManaged ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  if (FAILED(CreateFittedTexture(pd3dDevice, side, side, 1, 0, format, pool, &texture)) || !texture) return nullptr;
  IDirect3DSurface8* rawLevel = nullptr;
  if (FAILED(texture->GetSurfaceLevel(0, &rawLevel)) || !rawLevel) return texture;
  SurfacePtr level(rawLevel);
  // The description is read back from the texture because CreateFittedTexture may have settled on
  // another size or format than the one asked for.
  D3DSURFACE_DESC desc{};
  level->GetDesc(&desc);
  IDirect3DSurface8* rawZero = nullptr;
  // The zeros go through a separate surface because a D3DPOOL_DEFAULT texture cannot simply be
  // locked. It takes the texture's own size and format, since CopyRects neither stretches nor
  // converts.
  if (SUCCEEDED(pd3dDevice->CreateImageSurface(desc.Width, desc.Height, desc.Format, &rawZero)) && rawZero) {
    SurfacePtr zero(rawZero);
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(zero->LockRect(&locked, nullptr, 0))) {
      // Block formats hold a row of 4 x 4 blocks per pitch.
      UINT rows = IsDxtFormat(desc.Format) ? (desc.Height + 3) / 4 : desc.Height;
      auto* bits = static_cast<uint8_t*>(locked.pBits);
      // Whole pitches are cleared, padding included. For a block format the row count rounds up,
      // so a height of 10 gives (10 + 3) / 4 = 3 rows.
      for (UINT y = 0; y < rows; ++y) std::fill_n(bits + static_cast<size_t>(y) * locked.Pitch, locked.Pitch, 0);
      zero->UnlockRect();
    }
    POINT origin{0, 0};
    pd3dDevice->CopyRects(zero.get(), nullptr, 0, level.get(), &origin);
  }
  // This copy must follow the clearing, which covers the whole level and would wipe the picture.
  POINT origin{0, 0};
  pd3dDevice->CopyRects(picture, &rect, 1, level.get(), &origin);
  return texture;
}

void LogLoaded(const char* path) {
  if (LoadingLog && pLog) pLog->Write("%s Loaded   OK\n", path);
}

}  // namespace

HRESULT GE_BitmapLoader::LoadTexture(SpriteRecord* out, const char* path, const RECT* source) {
  ImageInfo info{};
  if (!out || !path || !Probe(path, &info)) {
    ShowLoadError(path ? path : "");
    return E_FAIL;
  }
  SurfacePtr picture = LoadImageSurface(path, info);
  RECT rect = source ? *source : RECT{0, 0, static_cast<LONG>(info.Width), static_cast<LONG>(info.Height)};
  out->Width = rect.right - rect.left;
  out->Height = rect.bottom - rect.top;
  // The copied rectangle lands in the texture's corner, so Source starts at 0, 0 wherever it lay
  // in the picture.
  out->Source = RECT{0, 0, out->Width, out->Height};
  // The side is the smallest power of two, from 2 up, that holds both dimensions. A 100 x 60
  // picture gets side 128, so ScaleU is 100 / 128 = 0.78125 and ScaleV is 60 / 128 = 0.46875.
  int side = 2;
  while (side < std::max(out->Width, out->Height)) side *= 2;
  out->ScaleU = static_cast<float>(1.0 / (static_cast<double>(side) / out->Width));
  out->ScaleV = static_cast<float>(1.0 / (static_cast<double>(side) / out->Height));
  // Texture may be null although the function returns 0: only the probe decides the result.
  out->Texture = picture
                     ? MakeTexture(picture.get(), static_cast<D3DFORMAT>(info.Format), static_cast<UINT>(side), rect)
                     : nullptr;
  LogLoaded(path);
  return 0;
}

HRESULT GE_BitmapLoader::LoadSlicedTexture(SpriteSheet* out, const char* path) {
  ImageInfo info{};
  if (!out || !path || !Probe(path, &info)) {
    ShowLoadError(path ? path : "");
    return E_FAIL;
  }
  SurfacePtr picture = LoadImageSurface(path, info);
  const int w = static_cast<int>(info.Width), h = static_cast<int>(info.Height);
  out->PageWidth = out->PageHeight = w;
  // The division is done in double so that a partial last page counts. A strip 64 wide and 200
  // high gives ceil(3.125) = 4 pages, the last one holding rows 192 to 199 in its top 8 rows.
  int pages = static_cast<int>(std::ceil(static_cast<double>(h) / w));
  for (int i = 0; i < pages; ++i) {
    RECT rect{0, i * w, w, std::min((i + 1) * w, h)};
    IDirect3DTexture8* page =
        picture ? MakeTexture(picture.get(), static_cast<D3DFORMAT>(info.Format), static_cast<UINT>(w), rect) : nullptr;
    // A page that could not be made is stored as null, which keeps the later pages at their index.
    // Pages is appended to, not cleared, so index i matches strip position i only if it was empty
    // on entry.
    out->Pages.push_back(page);
  }
  LogLoaded(path);
  return 0;
}

HRESULT GE_BitmapLoader::LoadAnimation(AnimationRecord* out, const char* section, const char* name,
                                       const char* iniPath) {
  auto fail = [&](const std::string& key) {
    std::string text = key + " can't load from - " + iniPath;
    GE_Window::ShowError(text.c_str());
    return E_FAIL;
  };
  // Returns an empty string on success, else the full key name for the error text. As -1 is also
  // the default for a missing key, a definition that really says -1 is refused too.
  auto readInt = [&](const char* suffix, int32_t& field, bool mustBePositive) {
    std::string key = std::string(name) + suffix;
    field = static_cast<int32_t>(GetPrivateProfileIntA(section, key.c_str(), -1, iniPath));
    // The frame layout divides by these, so a definition without them cannot be drawn.
    return field != -1 && (!mustBePositive || field > 0) ? std::string() : key;
  };
  auto readDecimal = [&](const char* suffix, double& field) {
    std::string key = std::string(name) + suffix;
    char text[256] = {};
    GetPrivateProfileStringA(section, key.c_str(), "-1", text, sizeof(text), iniPath);
    field = plat::ParseDouble(text);
    return field != -1.0 ? std::string() : key;
  };
  std::string bad;
  // Each field is stored before it is checked, so a failure leaves the record filled up to and
  // including the bad field. NumFrames may be 0 because it is the index of the last frame.
  if (!(bad = readInt("_NumFrames", out->NumFrames, false)).empty()) return fail(bad);
  if (!(bad = readInt("_FramesInLine", out->FramesInLine, true)).empty()) return fail(bad);
  if (!(bad = readDecimal("_Frame", out->Frame)).empty()) return fail(bad);
  if (!(bad = readInt("_FrameWidth", out->FrameWidth, true)).empty()) return fail(bad);
  if (!(bad = readInt("_FrameHeight", out->FrameHeight, true)).empty()) return fail(bad);
  if (!(bad = readDecimal("_AnimSpeed", out->AnimSpeed)).empty()) return fail(bad);
  return 0;
}
