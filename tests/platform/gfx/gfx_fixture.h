// A device as the game sets it up: 800 x 600, orthographic projection, sprites as the game draws them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/d3d8.h"
#include "platform/gfx/gfx_test.h"

namespace gfxtest {

// The layout has to match kSpriteFvf: position, diffuse colour, then one texture coordinate pair,
// 24 bytes in all. DrawQuad passes this size as the stride.
struct SpriteVertex {
  float x, y, z;
  DWORD color;
  float u, v;
};
constexpr DWORD kSpriteFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
struct ColorVertex {
  float x, y, z;
  DWORD color;
};
constexpr DWORD kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Maps a w x h area centred on the origin, with y up, to clip space and leaves z alone. For 800 x
// 600, (-400, 300) becomes (-1, 1), the top left corner.
inline D3DMATRIX Ortho(float w, float h) {
  D3DMATRIX m{};
  m._11 = 2.0f / w;
  m._22 = 2.0f / h;
  m._33 = 1.0f;
  m._44 = 1.0f;
  return m;
}

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gfx::test::ResetDeviceConfig();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    Create(D3DFMT_X8R8G8B8);
  }
  // Also runs after SetUp has failed or skipped, so each pointer may still be null.
  void TearDown() override {
    if (tex) tex->Release();
    if (dev) dev->Release();
    if (d3d) d3d->Release();
    plat::gfx::test::ResetDeviceConfig();
  }
  // Can be called again to change the format: the old device goes first and the scene state is set
  // anew on the new one. Clearing pp leaves the back buffer size at 0, so CreateDevice picks it.
  void Create(D3DFORMAT back) {
    if (dev) dev->Release();
    dev = nullptr;
    pp = {};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = back;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    InitScene();
  }
  // The game's scene set-up.
  void InitScene() {
    D3DMATRIX proj = Ortho(800, 600);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    dev->SetRenderState(D3DRS_ALPHAREF, 0);
    dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // Texture alpha is multiplied by vertex alpha, so a sprite's colour can fade it.
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  }
  // A texture filled from ARGB values (row by row).
  IDirect3DTexture8* MakeTexture(UINT w, UINT h, const std::vector<uint32_t>& argb) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(dev->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Rows are copied one at a time because Pitch may be larger than 4 * w. The vector must hold
    // at least w * h values.
    for (UINT y = 0; y < h; ++y) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &argb[y * w], 4 * w);
    t->UnlockRect(0);
    return t;
  }
  // A quad with the game's vertex mapping: top-left at screen (x, y), w x h pixels, texture corner (0,0)
  // to (su, sv), corners given in vertex space before the transform.
  void DrawQuad(const SpriteVertex (&v)[4], IDirect3DBaseTexture8* t) {
    dev->SetTexture(0, t);
    dev->SetVertexShader(kSpriteFvf);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(SpriteVertex)), D3D_OK);
  }
  void DrawSprite(double x, double y, int w, int h, float su, float sv, IDirect3DBaseTexture8* t,
                  DWORD color = 0xFFFFFFFF) {
    // Direct3D 8 has pixel centres at whole coordinates, so the half pixel shift puts them on
    // texel centres. For x = 100, y = 50 the corner is (-300.5, 250.5), which is (99.5, 49.5) on
    // screen, and pixel 100 samples the middle of texel 0.
    float x0 = static_cast<float>(x - 400 - 0.5), y0 = static_cast<float>(300 - y + 0.5);
    float x1 = x0 + w, y1 = y0 - h;
    SpriteVertex v[4] = {
        {x0, y0, 1, color, 0, 0}, {x1, y0, 1, color, su, 0}, {x1, y1, 1, color, su, sv}, {x0, y1, 1, color, 0, sv}};
    DrawQuad(v, t);
  }
  // Reads back the whole buffer on each call; use Frame() to check many pixels.
  uint32_t Pixel(int x, int y) {
    UINT w;
    auto px = plat::gfx::test::ReadBackBuffer(dev, &w);
    return px[static_cast<size_t>(y) * w + x];
  }
  std::vector<uint32_t> Frame() { return plat::gfx::test::ReadBackBuffer(dev); }

  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* dev = nullptr;
  // Released by TearDown; a test that releases it earlier must set it to null.
  IDirect3DTexture8* tex = nullptr;
  D3DPRESENT_PARAMETERS pp{};
};

}  // namespace gfxtest
