#include "engine/GE_D3DDevice.h"
#include "engine/GE_Log.h"

// The system font (the frame-rate text and the editor caption) is built by the text rasteriser from a GDI
// font. Until that rasteriser is part of the build there is no font object: pSystemFont stays null and every
// caller draws nothing, as after a failed build of the font.

HRESULT CreateSystemFont() { return E_FAIL; }

void GE_D3DDevice::RecreateSystemFont() {}

void ReleaseSystemFont() {
  pSystemFont = nullptr;
  if (pLog) pLog->Write("pSystemFont -> Release\n");
}

void DeleteSystemHFont() { SystemHFont = nullptr; }
