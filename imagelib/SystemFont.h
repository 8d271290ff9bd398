// A GDI font drawn on one Direct3D device through the device's text rasteriser.
#pragma once

#include "imagelib/TextRasterizer.h"
#include "platform/text/gdi.h"

inline constexpr IID IID_SystemFont{0x3C1B9E41, 0x52D7, 0x4F0A, {0xB1, 0x6E, 0x0D, 0x88, 0x27, 0x5A, 0xC4, 0x12}};

struct SystemFont final {
  virtual HRESULT QueryInterface(REFIID iid, void** out);
  virtual ULONG AddRef();
  virtual ULONG Release();
  virtual HRESULT GetDevice(IDirect3DDevice8** out);
  virtual HRESULT GetLogFont(LOGFONTA* out);
  virtual HRESULT Begin();
  // The height of the text drawn, 0 when nothing was drawn. count -1: up to the terminating NUL.
  virtual int DrawTextA(const char* text, int count, RECT* rect, UINT format, D3DCOLOR colour);
  virtual int DrawTextW(const char16_t* text, int count, RECT* rect, UINT format, D3DCOLOR colour);
  virtual HRESULT End();

  HRESULT Init(IDirect3DDevice8* device, const LOGFONTA& logFont);

  ULONG RefCount = 1;
  HFONT Font = nullptr;
  LOGFONTA LogFont{};
  TextRasterizer* Rasterizer = nullptr;
  IDirect3DDevice8* Device = nullptr;

 private:
  friend HRESULT CreateSystemFontFromLogFont(IDirect3DDevice8*, const LOGFONTA*, SystemFont**);
  SystemFont() = default;
  ~SystemFont();
};

HRESULT CreateSystemFontFromHandle(IDirect3DDevice8* device, HFONT font, SystemFont** out);
HRESULT CreateSystemFontFromLogFont(IDirect3DDevice8* device, const LOGFONTA* logFont, SystemFont** out);
