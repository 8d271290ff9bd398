// Renders GDI text into a DIB section and draws it through a ring of small tile textures. One per device,
// shared by every system font on it.
#pragma once

#include "imagelib/SpriteDrawer.h"
#include "platform/text/gdi.h"

class TextRasterizer {
 public:
  HRESULT Init(IDirect3DDevice8* device);
  void Destroy();
  ULONG AddRef();
  ULONG Release();
  HRESULT Begin();
  HRESULT End();
  // The height DrawText reports, or 0 when nothing could be drawn. `text` is char16_t when wide.
  int RenderText(HFONT font, const void* text, int count, RECT* rect, UINT format, D3DCOLOR colour, bool wide);

  static constexpr int kRingSize = 8;

  ULONG RefCount = 1;
  IDirect3DDevice8* Device = nullptr;
  int Ring = 0;
  SpriteDrawer* Sprite = nullptr;
  IDirect3DTexture8* Textures[kRingSize] = {};
  IDirect3DSurface8* Surfaces[kRingSize] = {};
  D3DFORMAT TileFormat = D3DFMT_UNKNOWN;
  UINT TileWidth = 0;
  UINT TileHeight = 0;
  bool Begun = false;
  DWORD SavedState = 0;
  DWORD DrawState = 0;
  HDC MemoryDc = nullptr;
  BITMAPINFOHEADER DibHeader{};  // biWidth x -biHeight is the DIB size
  HBITMAP Dib = nullptr;
  uint32_t* DibBits = nullptr;
  D3DFORMAT DibFormat = D3DFMT_A8R8G8B8;
  TextRasterizer* Next = nullptr;

 private:
  HRESULT MakeTiles(UINT width, UINT height);
  void ReleaseTiles();
  HRESULT MakeDib(LONG width, LONG height);
  HRESULT DrawTiles(int x, int y, int width, int height, D3DCOLOR colour);
};

// Every live rasteriser, newest first.
extern TextRasterizer* pTextRasterizerList;

// The device's rasteriser with one more reference, or a new one.
HRESULT AcquireTextRasterizer(IDirect3DDevice8* device, TextRasterizer** out);
