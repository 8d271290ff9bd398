/*
 * Ties one GDI font to a Direct3D device and leaves the drawing to the device's text rasteriser.
 * Fonts on the same device share that rasteriser, so a Begin through one font is open for the
 * others too, and a second Begin through another fails until End. Both create functions end in
 * Init.
 */
#include "imagelib/SystemFont.h"

#include <new>

HRESULT CreateSystemFontFromHandle(IDirect3DDevice8* device, HFONT font, SystemFont** out) {
  LOGFONTA logFont{};
  // GetObjectA returns the number of bytes it stored, so a failed call shows up as a size
  // mismatch.
  if (GetObjectA(font, sizeof(logFont), &logFont) != static_cast<int>(sizeof(logFont))) return D3DERR_INVALIDCALL;
  return CreateSystemFontFromLogFont(device, &logFont, out);
}

HRESULT CreateSystemFontFromLogFont(IDirect3DDevice8* device, const LOGFONTA* logFont, SystemFont** out) {
  if (!device || !logFont || !out) return D3DERR_INVALIDCALL;
  auto* font = new (std::nothrow) SystemFont;
  if (!font) return E_OUTOFMEMORY;
  HRESULT hr = font->Init(device, *logFont);
  if (FAILED(hr)) {
    // The destructor releases only what Init had obtained by then.
    delete font;
    return hr;
  }
  *out = font;
  return D3D_OK;
}

HRESULT SystemFont::Init(IDirect3DDevice8* device, const LOGFONTA& logFont) {
  HRESULT hr = AcquireTextRasterizer(device, &Rasterizer);
  if (FAILED(hr)) return hr;
  Font = CreateFontIndirectA(&logFont);
  if (!Font) return E_OUTOFMEMORY;
  LogFont = logFont;
  // Stored together with its AddRef, so after an earlier failure the destructor finds null and
  // releases no reference that was not taken.
  Device = device;
  Device->AddRef();
  return D3D_OK;
}

SystemFont::~SystemFont() {
  if (Font) DeleteObject(Font);
  if (Rasterizer) Rasterizer->Release();
  if (Device) Device->Release();
}

HRESULT SystemFont::QueryInterface(REFIID iid, void** out) {
  if (!out) return D3DERR_INVALIDCALL;
  if (iid == IID_SystemFont || iid == IID_IUnknown) {
    AddRef();
    *out = this;
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG SystemFont::AddRef() { return ++RefCount; }

ULONG SystemFont::Release() {
  ULONG left = --RefCount;
  if (left == 0) delete this;
  return left;
}

HRESULT SystemFont::GetDevice(IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  Device->AddRef();
  *out = Device;
  return D3D_OK;
}

HRESULT SystemFont::GetLogFont(LOGFONTA* out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = LogFont;
  return D3D_OK;
}

HRESULT SystemFont::Begin() { return Rasterizer->Begin(); }

HRESULT SystemFont::End() { return Rasterizer->End(); }

int SystemFont::DrawTextA(const char* text, int count, RECT* rect, UINT format, D3DCOLOR colour) {
  // The last argument tells the rasteriser how to read the untyped text pointer.
  return Rasterizer->RenderText(Font, text, count, rect, format, colour, false);
}

int SystemFont::DrawTextW(const char16_t* text, int count, RECT* rect, UINT format, D3DCOLOR colour) {
  return Rasterizer->RenderText(Font, text, count, rect, format, colour, true);
}
