/*
 * Keeps a GDI font handle and the Direct3D font object made from it under separate lifetimes. The
 * handle is made once and kept, while the device-side object is released and built again from it
 * on every device set-up or RecreateSystemFont.
 */
#include "engine/GE_D3DDevice.h"
#include "engine/GE_Log.h"
#include "imagelib/SystemFont.h"
#include "platform/text/gdi.h"

namespace {
HRESULT BuildFromHandle() {
  if (!pd3dDevice) return D3DERR_INVALIDCALL;
  SystemFont* font = nullptr;
  HRESULT hr = CreateSystemFontFromHandle(pd3dDevice, SystemHFont, &font);
  if (SUCCEEDED(hr)) pSystemFont = font;
  return hr;
}
}  // namespace

HRESULT CreateSystemFont() {
  // The GDI font lives from the first device set-up to Cleanup; a re-initialised device reuses it.
  if (!SystemHFont)
    SystemHFont = CreateFontA(12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Verdana");
  if (pSystemFont) pSystemFont->Release();
  pSystemFont = nullptr;
  return BuildFromHandle();
}

// Without a current font object this does nothing, so a font already released, or lost to a failed
// rebuild, is not brought back here.
void GE_D3DDevice::RecreateSystemFont() {
  if (!pSystemFont) return;
  pSystemFont->Release();
  pSystemFont = nullptr;
  BuildFromHandle();
}

void ReleaseSystemFont() {
  if (pSystemFont) pSystemFont->Release();
  pSystemFont = nullptr;
  if (pLog) pLog->Write("pSystemFont -> Release\n");
}

void DeleteSystemHFont() {
  if (SystemHFont) DeleteObject(SystemHFont);
  SystemHFont = nullptr;
}
