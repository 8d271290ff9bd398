// Draws one textured screen-space quad per call, under a render state of its own that it swaps in at Begin
// and restores at End.
#pragma once

#include "imagelib/Matrix4.h"
#include "platform/gfx/d3d8.h"

inline constexpr IID IID_SpriteDrawer{0x3C1B9E40, 0x52D7, 0x4F0A, {0xB1, 0x6E, 0x0D, 0x88, 0x27, 0x5A, 0xC4, 0x11}};

// Pre-transformed position with reciprocal w, diffuse colour, one texture coordinate pair.
constexpr DWORD kScreenQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144
struct ScreenQuadVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(ScreenQuadVertex) == 28);

struct SpriteDrawer final {
  virtual HRESULT QueryInterface(REFIID iid, void** out);
  virtual ULONG AddRef();
  virtual ULONG Release();
  virtual HRESULT GetDevice(IDirect3DDevice8** out);
  virtual HRESULT Begin();
  virtual HRESULT End();
  // Any pointer argument may be null (no source rectangle: the whole texture). An angle of 0 rotates nothing.
  virtual HRESULT Draw(IDirect3DTexture8* texture, const RECT* source, const float* scaling,
                       const float* rotationCentre, float angle, const float* translation, D3DCOLOR colour);
  virtual HRESULT DrawTransform(IDirect3DTexture8* texture, const RECT* source, const Matrix4* matrix, D3DCOLOR colour);

  HRESULT Init(IDirect3DDevice8* device);

  ULONG RefCount = 1;
  IDirect3DDevice8* Device = nullptr;
  bool Begun = false;
  DWORD SavedState = 0;
  DWORD DrawState = 0;

 private:
  friend HRESULT CreateSpriteDrawer(IDirect3DDevice8*, SpriteDrawer**);
  SpriteDrawer() = default;
  ~SpriteDrawer();
  HRESULT RecordState(DWORD* block, bool container);
};

HRESULT CreateSpriteDrawer(IDirect3DDevice8* device, SpriteDrawer** out);

// True for the formats that carry alpha (a quad drawn from them blends).
bool FormatHasAlpha(D3DFORMAT format);
