// The Direct3D device part of the engine chain. The device, its vertex buffers, the presentation parameters
// and the screen size are process-wide, so every object of the chain draws through the same device.
#pragma once

#include <cstdint>

#include "engine/GE_Window.h"
#include "platform/gfx/d3d8.h"

struct SystemFont;  // the image library's text object that draws GDI text through textures

// Display settings from Config.ini, read at start-up.
extern int32_t FullScreen;
extern int32_t LoadingLog;
extern int32_t D3DManaged;

extern IDirect3D8* pD3D;
extern IDirect3DDevice8* pd3dDevice;
extern D3DPRESENT_PARAMETERS PresentParameters;
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
extern int32_t ColorDepth;
extern int32_t VSyncEnabled;
extern IDirect3DVertexBuffer8* pSpriteVB;    // 4 x (x, y, z, diffuse, u, v): 96 bytes
extern IDirect3DVertexBuffer8* pViewportVB;  // 4 x (x, y, z, diffuse): 64 bytes
extern SystemFont* pSystemFont;
extern HFONT SystemHFont;

constexpr DWORD kSpriteFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142
constexpr DWORD kViewportFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;            // 0x42

struct SpriteVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
struct ViewportVertex {
  float x, y, z;
  uint32_t colour;
};
static_assert(sizeof(SpriteVertex) == 24 && sizeof(ViewportVertex) == 16);

// The Direct3D object's factory, process-wide. Null stands for a graphics library that cannot be loaded.
using Direct3DCreate8Func = IDirect3D8* (*)(UINT sdkVersion);
extern Direct3DCreate8Func Direct3DCreate8Proc;

class GE_D3DDevice : public GE_Window {
 public:
  // 0 to go on, 1 to skip this frame (device lost, or re-created just now).
  int CheckDevice();
  static void RecreateSystemFont();
  // 1 when adapter 0 lists the mode at any refresh rate.
  static int IsDisplayModeSupported(int width, int height, D3DFORMAT format);
};

// Device set-up and teardown; 0 or E_FAIL.
HRESULT InitD3D(int width, int height, int depth, int vsync);
HRESULT ReInitD3D(int width, int height, int depth, int vsync);
void Cleanup();
void InitScene(int width, int height);
HRESULT CreateVB();
HRESULT CreateSystemFont();
// Releases pSystemFont (and logs it, whether or not it existed); deletes the GDI font behind it.
void ReleaseSystemFont();
void DeleteSystemHFont();

extern GE_D3DDevice D3DDevice;

// The address shown after the missing-library message.
extern const char* const kGraphicsDownloadAddress;
