/*
 * Draws text by having GDI paint it white on black into a 32-bit DIB, then copying the DIB piece
 * by piece into small textures, with brightness as alpha and plain white as colour. The sprite
 * drawer puts each piece on screen, and its vertex colour gives the text its colour. RenderText
 * measures, aligns, clips and enlarges the DIB where needed, then hands over to DrawTiles. Fonts
 * on one device share the DIB, the tile ring and the Begin state.
 */
#include "imagelib/TextRasterizer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imagelib/SurfaceLoader.h"
#include "imagelib/TextureFit.h"

// The list holds no references: an entry stays until Destroy unlinks it.
TextRasterizer* pTextRasterizerList = nullptr;

namespace {
// Starting sizes only. MakeTiles may adjust them to the device, and a larger DIB replaces the
// tiles with larger ones.
constexpr UINT kTileWidth = 64;
constexpr UINT kTileHeight = 16;
constexpr LONG kDibSide = 256;
}  // namespace

HRESULT AcquireTextRasterizer(IDirect3DDevice8* device, TextRasterizer** out) {
  if (!device || !out) return D3DERR_INVALIDCALL;
  for (TextRasterizer* r = pTextRasterizerList; r; r = r->Next)
    if (r->Device == device) {
      r->AddRef();
      *out = r;
      return D3D_OK;
    }
  auto* r = new (std::nothrow) TextRasterizer;
  if (!r) return E_OUTOFMEMORY;
  HRESULT hr = r->Init(device);
  if (FAILED(hr)) {
    // Init links the object into the list before anything can fail, so Destroy has to unlink it
    // here or the list would keep a dangling pointer.
    r->Destroy();
    delete r;
    return hr;
  }
  *out = r;
  return D3D_OK;
}

ULONG TextRasterizer::AddRef() { return ++RefCount; }

ULONG TextRasterizer::Release() {
  ULONG left = --RefCount;
  if (left == 0) {
    Destroy();
    delete this;
  }
  return left;
}

HRESULT TextRasterizer::Init(IDirect3DDevice8* device) {
  Next = pTextRasterizerList;
  pTextRasterizerList = this;
  Device = device;
  Device->AddRef();
  D3DDEVICE_CREATION_PARAMETERS params{};
  HRESULT hr = Device->GetCreationParameters(&params);
  if (FAILED(hr)) return hr;
  hr = MakeTiles(kTileWidth, kTileHeight);
  if (FAILED(hr)) return hr;
  // These blocks hold only ZENABLE, which the sprite drawer's own blocks do not record. SavedState
  // gets its real value when Begin captures.
  for (DWORD* block : {&SavedState, &DrawState}) {
    hr = Device->BeginStateBlock();
    if (FAILED(hr)) return hr;
    Device->SetRenderState(D3DRS_ZENABLE, 0);
    hr = Device->EndStateBlock(block);
    if (FAILED(hr)) return hr;
  }
  hr = CreateSpriteDrawer(Device, &Sprite);
  if (FAILED(hr)) return hr;
  MemoryDc = CreateCompatibleDC(nullptr);
  if (!MemoryDc) return E_OUTOFMEMORY;
  hr = MakeDib(kDibSide, kDibSide);
  if (FAILED(hr)) return hr;
  // White on an opaque black ground makes each pixel's brightness its coverage, which DrawTiles
  // reads from the low byte.
  SetBkMode(MemoryDc, OPAQUE);
  SetBkColor(MemoryDc, RGB(0, 0, 0));
  SetTextColor(MemoryDc, RGB(255, 255, 255));
  return D3D_OK;
}

// Also cleans up after a partly failed Init, so each member is tested first. State blocks, tiles
// and the sprite drawer go before the device reference they depend on.
void TextRasterizer::Destroy() {
  if (Device) {
    if (SavedState) Device->DeleteStateBlock(SavedState);
    if (DrawState) Device->DeleteStateBlock(DrawState);
  }
  SavedState = DrawState = 0;
  ReleaseTiles();
  if (Sprite) Sprite->Release();
  Sprite = nullptr;
  if (Device) Device->Release();
  Device = nullptr;
  if (Dib) DeleteObject(Dib);
  Dib = nullptr;
  DibBits = nullptr;
  if (MemoryDc) DeleteDC(MemoryDc);
  MemoryDc = nullptr;
  // p points at the link itself, not at the entry, so the head and a later entry are unlinked the
  // same way.
  for (TextRasterizer** p = &pTextRasterizerList; *p; p = &(*p)->Next)
    if (*p == this) {
      *p = Next;
      break;
    }
  Next = nullptr;
}

void TextRasterizer::ReleaseTiles() {
  for (int i = 0; i < kRingSize; ++i) {
    if (Surfaces[i]) Surfaces[i]->Release();
    if (Textures[i]) Textures[i]->Release();
    Surfaces[i] = nullptr;
    Textures[i] = nullptr;
  }
}

// Expects an empty ring, since it writes over the pointers. The size is a wish that the device may
// change: 384 becomes 512 where powers of two are required. A failure can leave the ring partly
// filled, and the callers then clean up.
HRESULT TextRasterizer::MakeTiles(UINT width, UINT height) {
  UINT levels = 1;
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  HRESULT hr = ResolveTextureDesc(Device, &width, &height, &levels, 0, &format, D3DPOOL_MANAGED);
  if (FAILED(hr)) return hr;
  TileFormat = format;
  TileWidth = width;
  TileHeight = height;
  for (int i = 0; i < kRingSize; ++i) {
    hr = CreateFittedTexture(Device, width, height, levels, 0, format, D3DPOOL_MANAGED, &Textures[i]);
    if (FAILED(hr)) return hr;
    hr = Textures[i]->GetSurfaceLevel(0, &Surfaces[i]);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

HRESULT TextRasterizer::MakeDib(LONG width, LONG height) {
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, so row 0 of the text lies at DibBits.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(MemoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) return E_OUTOFMEMORY;
  // The new bitmap is selected first, because GDI does not delete one that is still selected into
  // a DC.
  SelectObject(MemoryDc, dib);
  if (Dib) DeleteObject(Dib);
  Dib = dib;
  DibBits = static_cast<uint32_t*>(bits);
  DibHeader = info.bmiHeader;
  return D3D_OK;
}

HRESULT TextRasterizer::Begin() {
  if (Begun) return E_FAIL;
  HRESULT hr = Device->CaptureStateBlock(SavedState);
  if (FAILED(hr)) return hr;
  // The two saved states nest: End closes the sprite drawer first and restores ZENABLE after it.
  // While the drawer is open, its Draw calls do not swap state for each tile.
  hr = Sprite->Begin();
  if (FAILED(hr)) return hr;
  Device->ApplyStateBlock(DrawState);
  Begun = true;
  return D3D_OK;
}

HRESULT TextRasterizer::End() {
  if (!Begun) return E_FAIL;
  Sprite->End();
  HRESULT hr = Device->ApplyStateBlock(SavedState);
  Begun = false;
  return hr;
}

int TextRasterizer::RenderText(HFONT font, const void* text, int count, RECT* rect, UINT format, D3DCOLOR colour,
                               bool wide) {
  if (!text || !rect) return 0;
  auto drawText = [&](RECT* r, UINT f) {
    return wide ? DrawTextW(MemoryDc, static_cast<const char16_t*>(text), count, r, f)
                : DrawTextA(MemoryDc, static_cast<const char*>(text), count, r, f);
  };
  SelectObject(MemoryDc, font);
  LONG rectWidth = rect->right - rect->left, rectHeight = rect->bottom - rect->top;
  RECT measured{0, 0, rectWidth, rectHeight};
  // DT_CALCRECT measures without painting. The rectangle's width goes in because DT_WORDBREAK
  // wraps lines at it.
  int measuredResult = drawText(&measured, format | DT_CALCRECT);
  LONG tw = measured.right - measured.left, th = measured.bottom - measured.top;

  // A rectangle of no width (or height) bounds nothing in that direction: callers pass (x, y, 0, 0).
  LONG width = tw, height = th;
  if (!(format & DT_CALCRECT)) {
    // Clipping only shrinks: text 120 wide in a rectangle 100 wide gets 100, but keeps 120 with
    // DT_NOCLIP or a rectangle of width 0.
    if (!(format & DT_NOCLIP) && rectWidth > 0 && tw >= rectWidth) width = rectWidth;
    if (!(format & DT_NOCLIP) && rectHeight > 0 && th >= rectHeight) height = rectHeight;
  }
  LONG x = rect->left, y = rect->top;
  // In a rectangle from 100 to 300, text 50 wide starts at 250 when right-aligned and at (400 -
  // 50) >> 1 = 175 when centred.
  if (format & DT_RIGHT)
    x = rect->right - width;
  else if (format & DT_CENTER)
    x = (rect->left + rect->right - width) >> 1;
  if (format & DT_BOTTOM)
    y = rect->bottom - height;
  else if (format & DT_VCENTER)
    y = (rect->top + rect->bottom - height) >> 1;
  // A caller that only measures gets the aligned rectangle back, and nothing is drawn.
  if (format & DT_CALCRECT) {
    *rect = {x, y, x + width, y + height};
    return measuredResult;
  }
  if (width <= 0 || height <= 0) return 0;

  LONG dibWidth = DibHeader.biWidth, dibHeight = -DibHeader.biHeight;
  // Each side grows by half until the text fits, so a width of 500 takes 256 through 384 to 576.
  // The larger DIB is kept for later calls, and the tiles are remade at its size so that fewer are
  // needed.
  if (dibWidth < width || dibHeight < height) {
    while (dibWidth < width) dibWidth += dibWidth / 2;
    while (dibHeight < height) dibHeight += dibHeight / 2;
    if (FAILED(MakeDib(dibWidth, dibHeight))) return 0;
    ReleaseTiles();
    if (FAILED(MakeTiles(static_cast<UINT>(dibWidth), static_cast<UINT>(dibHeight)))) {
      ReleaseTiles();
      return 0;
    }
  }

  // Only the part about to be used is cleared. GDI paints just the text's own cells, so pixels of
  // an earlier string would otherwise show through.
  for (LONG row = 0; row < height; ++row)
    std::memset(DibBits + static_cast<size_t>(row) * dibWidth, 0, static_cast<size_t>(width) * 4);
  RECT area{0, 0, width, height};
  // The alignment is already in x and y, so the text is painted from the DIB's corner.
  int result = drawText(&area, format);

  bool implicit = !Begun;
  if (implicit && FAILED(Begin())) return result;
  DrawTiles(x, y, width, height, colour);
  if (implicit) End();
  return result;
}

// Cuts the text into tiles, with smaller ones at the right and bottom: 150 by 20 in 64 by 16 tiles
// gives widths 64, 64, 22 and heights 16, 4, six tiles in all.
HRESULT TextRasterizer::DrawTiles(int x, int y, int width, int height, D3DCOLOR colour) {
  const LONG pitch = DibHeader.biWidth;
  bool converted = false;
  for (int top = 0; top < height; top += static_cast<int>(TileHeight)) {
    for (int left = 0; left < width; left += static_cast<int>(TileWidth)) {
      // The ring is empty after MakeTiles has failed in RenderText.
      if (!Textures[Ring] || !Surfaces[Ring]) return E_FAIL;
      LONG w = std::min<LONG>(TileWidth, width - left), h = std::min<LONG>(TileHeight, height - top);
      // Each tile goes to the texture's top-left corner and is drawn from there.
      RECT tile{0, 0, w, h};
      HRESULT hr;
      if (TileFormat == D3DFMT_A8R8G8B8) {
        D3DLOCKED_RECT locked{};
        hr = Surfaces[Ring]->LockRect(&locked, &tile, 0);
        if (FAILED(hr)) return hr;
        for (LONG row = 0; row < h; ++row) {
          const uint32_t* src = DibBits + static_cast<size_t>(top + row) * pitch + left;
          auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch);
          // The low byte becomes alpha over white: 0x00808080 turns into 0x80FFFFFF, and black
          // into the fully transparent 0x00FFFFFF.
          for (LONG col = 0; col < w; ++col) dst[col] = (src[col] << 24) | 0xFFFFFF;
        }
        Surfaces[Ring]->UnlockRect();
      } else {
        // Converts the whole text in place, once. A second pass would read 0xFF from the low byte
        // of converted pixels and make them all opaque.
        if (!converted) {
          for (int row = 0; row < height; ++row) {
            uint32_t* p = DibBits + static_cast<size_t>(row) * pitch;
            for (int col = 0; col < width; ++col) p[col] = (p[col] << 24) | 0xFFFFFF;
          }
          converted = true;
        }
        RECT src{left, top, left + w, top + h};
        hr = LoadSurfaceFromMemory(Surfaces[Ring], nullptr, &tile, DibBits, DibFormat, static_cast<UINT>(pitch * 4),
                                   nullptr, &src, 2, 0);
        if (FAILED(hr)) return hr;
      }
      float translation[2] = {static_cast<float>(x + left), static_cast<float>(y + top)};
      hr = Sprite->Draw(Textures[Ring], &tile, nullptr, nullptr, 0.0f, translation, colour);
      // Moving on after each tile means the next one does not lock the texture just drawn, which
      // the device may still be using. The mask wraps 7 + 1 to 0 and needs kRingSize to be a power
      // of two.
      Ring = (Ring + 1) & (kRingSize - 1);
      if (FAILED(hr)) return hr;
    }
  }
  return D3D_OK;
}
