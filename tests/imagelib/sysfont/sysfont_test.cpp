/*
 * Drives the sprite drawer and the text rasterizer on top of it through a fake device that keeps
 * states, reference counts, texture locks and a copy of the state at each draw. Expected text
 * sizes come from GDI itself, so the tests hold for whichever face the font request resolves to.
 * Fonts on one device share a rasterizer, and the rasterizers hang on a global list. A test
 * therefore has to release its fonts, or the list checks in other tests of the same process would
 * see what it left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imagelib/SystemFont.h"
#include "tests/imagelib/sysfont/fake_device.h"

namespace {

// The structure starts zeroed and strcpy fills only the front of lfFaceName, so the rest stays
// zero. The memcmp in FactoriesCheckArgumentsAndKeepTheDescription compares those bytes as well.
LOGFONTA MakeLogFont(LONG height) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = 700;
  lf.lfPitchAndFamily = 0x20;
  std::strcpy(lf.lfFaceName, "Verdana");
  return lf;
}

// The caller owns the one reference returned and must release it. A failed creation is reported
// with EXPECT, because ASSERT cannot be used in a function that returns a value.
SystemFont* MakeFont(IDirect3DDevice8* device, LONG height = 12) {
  LOGFONTA lf = MakeLogFont(height);
  SystemFont* font = nullptr;
  EXPECT_EQ(CreateSystemFontFromLogFont(device, &lf, &font), D3D_OK);
  return font;
}

// The size DrawText gives the text with the font, measured directly through GDI.
RECT Measure(const char* text, LONG height) {
  LOGFONTA lf = MakeLogFont(height);
  HFONT f = CreateFontIndirectA(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, f);
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT only updates the rectangle. Since it starts at 0, 0, r.right and r.bottom are the
  // width and height.
  DrawTextA(dc, text, -1, &r, DT_CALCRECT);
  // The context goes first, because GDI does not delete a font that is still selected into one.
  DeleteDC(dc);
  DeleteObject(f);
  return r;
}

TEST(SpriteDrawer, StateBlocksSwapTheDrawStateInAndTheCallersStateBack) {
  // With both caps the drawer blends. Without the destination cap it falls back to an alpha test,
  // which keeps texels whose alpha is at least 0x7F.
  struct Case {
    DWORD srcCaps, destCaps;
    bool blends;
  } cases[] = {{D3DPBLENDCAPS_SRCALPHA, D3DPBLENDCAPS_INVSRCALPHA, true}, {D3DPBLENDCAPS_SRCALPHA, 0, false}};
  for (const Case& k : cases) {
    fake::Device dev;
    dev.caps.SrcBlendCaps = k.srcCaps;
    dev.caps.DestBlendCaps = k.destCaps;
    SpriteDrawer* s = nullptr;
    ASSERT_EQ(CreateSpriteDrawer(&dev, &s), D3D_OK);
    // One reference is the test's own and one is held by the drawer; after the drawer's release
    // the count is back to 1.
    EXPECT_EQ(dev.refs, 2);
    // The caller's values differ from the ones Begin sets (cull mode 3 against 1), so both the
    // swap in and the swap back show up in the checks.
    dev.SetRenderState(D3DRS_CULLMODE, 3);
    dev.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    dev.SetVertexShader(0x142);
    EXPECT_EQ(s->End(), E_FAIL);
    ASSERT_EQ(s->Begin(), D3D_OK);
    EXPECT_EQ(s->Begin(), E_FAIL);
    // The first argument of Get picks the kind of state: 0 is a render state, 1 a texture stage
    // state with the stage in the high 16 bits, 2 a texture and 4 the vertex shader.
    EXPECT_EQ(dev.Get(0, D3DRS_CULLMODE), 1u);
    EXPECT_EQ(dev.Get(0, D3DRS_FILLMODE), 3u);
    EXPECT_EQ(dev.Get(4, 0), 0x144u);
    EXPECT_EQ(dev.Get(1, D3DTSS_COLOROP), D3DTOP_MODULATE);
    EXPECT_EQ(dev.Get(1, D3DTSS_ADDRESSU), D3DTADDRESS_CLAMP);
    EXPECT_EQ(dev.Get(1, 1u << 16 | D3DTSS_COLOROP), D3DTOP_DISABLE);
    EXPECT_EQ(dev.Get(0, D3DRS_ALPHABLENDENABLE), k.blends ? 1u : 0u);
    // 0xFFFFFFFF is what Get gives for a state that was never set, so when blending works Begin
    // must leave the alpha test alone.
    EXPECT_EQ(dev.Get(0, D3DRS_ALPHATESTENABLE), k.blends ? 0xFFFFFFFFu : 1u);
    if (!k.blends) {
      EXPECT_EQ(dev.Get(0, D3DRS_ALPHAFUNC), D3DCMP_GREATEREQUAL);
      EXPECT_EQ(dev.Get(0, D3DRS_ALPHAREF), 0x7Fu);
    }
    // The device's address is recast as a non-null texture pointer, so that End has a changed
    // texture to undo.
    dev.SetTexture(0, reinterpret_cast<IDirect3DBaseTexture8*>(&dev));
    EXPECT_EQ(s->End(), D3D_OK);
    EXPECT_EQ(dev.Get(0, D3DRS_CULLMODE), 3u);
    EXPECT_EQ(dev.Get(4, 0), 0x142u);
    EXPECT_EQ(dev.Get(2, 0), 0xFFFFFFFFu);  // the texture the caller had (none ever set) is back
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_EQ(dev.refs, 1);
    EXPECT_TRUE(dev.blocks.empty());
  }
}

TEST(SpriteDrawer, QuadCornersTexelsAndBlending) {
  fake::Device dev;
  SpriteDrawer* s = nullptr;
  ASSERT_EQ(CreateSpriteDrawer(&dev, &s), D3D_OK);
  IDirect3DTexture8 *argb = nullptr, *xrgb = nullptr;
  dev.CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &argb);
  dev.CreateTexture(64, 32, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &xrgb);

  RECT src{16, 8, 48, 24};
  float t[2] = {100, 50};
  ASSERT_EQ(s->Draw(xrgb, &src, nullptr, nullptr, 0.0f, t, 0xFFFFFFFF), D3D_OK);
  ASSERT_EQ(dev.draws.size(), 1u);
  const auto& v = dev.draws[0].vertices;
  // The columns are x, y, u, v. The source is 32 x 16 texels, so x runs from 100 - 0.5 to 131.5
  // and y from 49.5 to 65.5; the half pixel lines texel centres up with pixel centres. On the 64 x
  // 32 texture u is 16/64 to 48/64 and v is 8/32 to 24/32.
  float expected[4][4] = {{99.5f, 49.5f, 0.25f, 0.25f},
                          {131.5f, 49.5f, 0.75f, 0.25f},
                          {131.5f, 65.5f, 0.75f, 0.75f},
                          {99.5f, 65.5f, 0.25f, 0.75f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
    EXPECT_FLOAT_EQ(v[i].u, expected[i][2]);
    EXPECT_FLOAT_EQ(v[i].v, expected[i][3]);
    EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
  }
  // Drawn without Begin: the draw state was applied for the call and the caller's is back.
  EXPECT_EQ(dev.draws[0].state.at({4, 0}), 0x144u);
  EXPECT_EQ(dev.Get(4, 0), 0xFFFFFFFFu);
  EXPECT_FALSE(s->Begun);

  // Blending is switched off only when nothing can be translucent. A texture format with alpha
  // turns it on, and so does a colour whose alpha is below 0xFF, even by one.
  struct Blend {
    IDirect3DTexture8* texture;
    D3DCOLOR colour;
    uintptr_t on;
  } blends[] = {{xrgb, 0xFFFFFFFF, 0}, {xrgb, 0xFEFFFFFF, 1}, {argb, 0xFFFFFFFF, 1}};
  for (const Blend& b : blends) {
    dev.draws.clear();
    s->Draw(b.texture, nullptr, nullptr, nullptr, 0.0f, nullptr, b.colour);
    EXPECT_EQ(dev.draws.at(0).state.at({0, D3DRS_ALPHABLENDENABLE}), b.on);
    EXPECT_EQ(dev.draws[0].vertices[0].colour, b.colour);
  }

  // Each rectangle breaks one rule on the 64 x 32 texture: a negative edge, an edge past its
  // opposite, or a start beyond the texture, first for x and then for y.
  RECT bad[] = {{-1, 0, 4, 4}, {5, 0, 4, 4}, {65, 0, 70, 4}, {0, -1, 4, 4}, {0, 5, 4, 4}, {0, 33, 4, 40}};
  dev.draws.clear();
  for (const RECT& r : bad) EXPECT_EQ(s->Draw(xrgb, &r, nullptr, nullptr, 0, nullptr, 0xFFFFFFFF), D3DERR_INVALIDCALL);
  EXPECT_TRUE(dev.draws.empty());
  EXPECT_EQ(s->Draw(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0), D3DERR_INVALIDCALL);

  // A quarter turn about the quad's own corner, scaled by 2.
  float scale[2] = {2, 2}, centre[2] = {0, 0};
  dev.draws.clear();
  s->Draw(xrgb, &src, scale, centre, 3.14159265f / 2, nullptr, 0xFFFFFFFF);
  // The 32-texel width scaled by 2 puts corner 1 at (64, 0), and a quarter turn about (0, 0) takes
  // it to x = 0 with y 64 away. Adding 0.5 takes the half-pixel shift out again, and abs leaves
  // the direction of the turn open.
  EXPECT_NEAR(dev.draws.at(0).vertices[1].x + 0.5f, 0.0f, 1e-4);
  EXPECT_NEAR(std::abs(dev.draws[0].vertices[1].y + 0.5f), 64.0f, 1e-3);

  void* out = nullptr;
  EXPECT_EQ(s->QueryInterface(IID_SpriteDrawer, &out), S_OK);
  EXPECT_EQ(out, s);
  EXPECT_EQ(s->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(s->QueryInterface(IID_SystemFont, &out), E_NOINTERFACE);
  // The two successful queries each added a reference to the first one and the refused query added
  // none, so the count goes 3, 2, 1, 0.
  EXPECT_EQ(s->Release(), 2u);
  EXPECT_EQ(s->Release(), 1u);
  EXPECT_EQ(s->Release(), 0u);
  argb->Release();
  xrgb->Release();
}

TEST(SystemFont, FactoriesCheckArgumentsAndKeepTheDescription) {
  fake::Device dev;
  LOGFONTA lf = MakeLogFont(12);
  SystemFont* font = nullptr;
  EXPECT_EQ(CreateSystemFontFromLogFont(nullptr, &lf, &font), D3DERR_INVALIDCALL);
  EXPECT_EQ(CreateSystemFontFromLogFont(&dev, nullptr, &font), D3DERR_INVALIDCALL);
  EXPECT_EQ(CreateSystemFontFromLogFont(&dev, &lf, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(CreateSystemFontFromHandle(&dev, nullptr, &font), D3DERR_INVALIDCALL);
  EXPECT_EQ(font, nullptr);

  // These arguments repeat the fields of MakeLogFont(12), so the description read back from the
  // handle has to equal lf byte for byte.
  HFONT h = CreateFontA(12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0x20, "Verdana");
  ASSERT_EQ(CreateSystemFontFromHandle(&dev, h, &font), D3D_OK);
  DeleteObject(h);  // the font object made its own GDI font
  LOGFONTA back{};
  EXPECT_EQ(font->GetLogFont(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(font->GetLogFont(&back), D3D_OK);
  EXPECT_EQ(std::memcmp(&back, &lf, sizeof(lf)), 0);
  IDirect3DDevice8* d = nullptr;
  EXPECT_EQ(font->GetDevice(&d), D3D_OK);
  EXPECT_EQ(d, &dev);
  // GetDevice hands out a reference of its own; keeping it would leave dev.refs at 2 below.
  d->Release();
  void* out = nullptr;
  EXPECT_EQ(font->QueryInterface(IID_SystemFont, &out), S_OK);
  // Gives back the reference the successful query added, so that the last Release can reach 0.
  font->Release();
  EXPECT_EQ(font->QueryInterface(IID_SpriteDrawer, &out), E_NOINTERFACE);
  EXPECT_EQ(font->Release(), 0u);
  EXPECT_EQ(dev.refs, 1);
  EXPECT_EQ(dev.liveTextures, 0);

  // A tile texture that cannot be made fails the whole build, and nothing is left behind.
  dev.failCreateTexture = E_OUTOFMEMORY;
  EXPECT_EQ(CreateSystemFontFromLogFont(&dev, &lf, &font), E_OUTOFMEMORY);
  EXPECT_EQ(dev.refs, 1);
  EXPECT_EQ(pTextRasterizerList, nullptr);
}

TEST(TextRasterizer, FontsOnOneDeviceShareOneRasterizer) {
  fake::Device a, b;
  SystemFont* f1 = MakeFont(&a);
  SystemFont* f2 = MakeFont(&a, 20);
  SystemFont* f3 = MakeFont(&b);
  EXPECT_EQ(f1->Rasterizer, f2->Rasterizer);
  EXPECT_NE(f1->Rasterizer, f3->Rasterizer);
  EXPECT_EQ(f1->Rasterizer->RefCount, 2u);
  // Eight tile textures serve both fonts; a rasterizer for each font would have made sixteen.
  EXPECT_EQ(a.liveTextures, 8);
  EXPECT_EQ(f1->Rasterizer->TileWidth, 64u);
  EXPECT_EQ(f1->Rasterizer->TileHeight, 16u);
  EXPECT_EQ(f1->Rasterizer->DibHeader.biWidth, 256);
  // A negative height makes the DIB top-down, so row y starts at y * biWidth. The tile test below
  // reads DibBits that way.
  EXPECT_EQ(f1->Rasterizer->DibHeader.biHeight, -256);
  f1->Release();
  EXPECT_EQ(f2->Rasterizer->RefCount, 1u);
  f2->Release();
  EXPECT_EQ(a.liveTextures, 0);
  EXPECT_EQ(a.refs, 1);
  EXPECT_EQ(pTextRasterizerList, f3->Rasterizer);
  EXPECT_EQ(pTextRasterizerList->Next, nullptr);
  f3->Release();
  EXPECT_EQ(pTextRasterizerList, nullptr);
}

TEST(TextRasterizer, CutsTheTextIntoTilesOnTheRingInOrder) {
  fake::Device dev;
  SystemFont* font = MakeFont(&dev, 30);
  TextRasterizer* r = font->Rasterizer;
  // A long, tall text clipped to 100 x 20.
  const char* text = "WWWWWWWWWWWW";
  // The 100 x 20 rectangle is cut by 64 x 16 tiles into columns of 64 and 36 and rows of 16 and 4,
  // drawn row by row. At height 30 the text is taller than the rectangle, so the clip decides the
  // tile sizes.
  RECT rect{10, 20, 110, 40};
  ASSERT_GT(font->DrawTextA(text, -1, &rect, 0, 0xFF80FF80), 0);
  ASSERT_EQ(dev.draws.size(), 4u);
  struct Tile {
    float x, y;
    int w, h;
  } tiles[] = {{10, 20, 64, 16}, {74, 20, 36, 16}, {10, 36, 64, 4}, {74, 36, 36, 4}};
  for (int i = 0; i < 4; ++i) {
    const fake::Draw& d = dev.draws[i];
    EXPECT_EQ(d.texture, r->Textures[i]) << i;
    EXPECT_FLOAT_EQ(d.vertices[0].x, tiles[i].x - 0.5f) << i;
    EXPECT_FLOAT_EQ(d.vertices[0].y, tiles[i].y - 0.5f) << i;
    EXPECT_FLOAT_EQ(d.vertices[2].u, tiles[i].w / 64.0f) << i;  // source (0, 0, w, h) of the tile texture
    EXPECT_FLOAT_EQ(d.vertices[2].v, tiles[i].h / 16.0f) << i;
    EXPECT_EQ(d.vertices[0].colour, 0xFF80FF80u);
    auto* t = static_cast<fake::Texture*>(r->Textures[i]);
    ASSERT_EQ(t->locks.size(), 1u);
    EXPECT_EQ(t->locks[0].left, 0);
    EXPECT_EQ(t->locks[0].top, 0);
    EXPECT_EQ(t->locks[0].right, tiles[i].w);
    EXPECT_EQ(t->locks[0].bottom, tiles[i].h);
    // Grey levels of the DIB became alpha under white.
    int tx = static_cast<int>(tiles[i].x) - 10, ty = static_cast<int>(tiles[i].y) - 20;
    for (int y = 0; y < tiles[i].h; ++y)
      for (int x = 0; x < tiles[i].w; ++x) {
        uint32_t dib = r->DibBits[(ty + y) * r->DibHeader.biWidth + tx + x];
        // The low byte of the DIB pixel moves to the alpha and the colour is plain white, so 0x80
        // gives 0x80FFFFFF. The text colour comes in through the vertices, which is why the tiles
        // need not depend on it.
        ASSERT_EQ(t->At(x, y), ((dib & 0xFF) << 24) | 0xFFFFFF);
      }
  }
  EXPECT_EQ(r->Ring, 4);
  rect = {10, 20, 110, 40};
  font->DrawTextA(text, -1, &rect, 0, 0xFFFFFFFF);
  font->DrawTextA(text, -1, &rect, 0, 0xFFFFFFFF);
  ASSERT_EQ(dev.draws.size(), 12u);
  // The ring runs on across calls: draws 4 to 7 use textures 4 to 7 and draw 8 wraps to texture 0.
  // After twelve draws it stands at 12 % 8 = 4.
  for (int i = 4; i < 12; ++i) EXPECT_EQ(dev.draws[i].texture, r->Textures[i % 8]) << i;
  EXPECT_EQ(r->Ring, 4);
  // Implicit Begin and End around each call: the caller's state is back.
  EXPECT_EQ(dev.Get(4, 0), 0xFFFFFFFFu);
  font->Release();
}

TEST(TextRasterizer, ZeroSizedRectangleDrawsTheMeasuredSize) {
  fake::Device dev;
  SystemFont* font = MakeFont(&dev);
  RECT m = Measure("60.", 12);
  ASSERT_GT(m.right, 0);
  RECT rect{5, 5, 0, 0};
  // The return value is the height of the text, one 12-pixel line here, and not its width.
  EXPECT_EQ(font->DrawTextA("60.", -1, &rect, 0, 0xFFFFFFFF), 12);
  ASSERT_EQ(dev.draws.size(), 1u);
  EXPECT_FLOAT_EQ(dev.draws[0].vertices[0].x, 4.5f);
  EXPECT_FLOAT_EQ(dev.draws[0].vertices[2].x, 4.5f + m.right);
  EXPECT_FLOAT_EQ(dev.draws[0].vertices[2].y, 4.5f + 12);
  dev.draws.clear();
  rect = {5, 5, 0, 0};
  // Empty text, null text and a null rectangle are all answered with 0 and no draw.
  EXPECT_EQ(font->DrawTextA("", -1, &rect, 0, 0xFFFFFFFF), 0);
  EXPECT_EQ(font->DrawTextA(nullptr, -1, &rect, 0, 0xFFFFFFFF), 0);
  EXPECT_EQ(font->DrawTextA("x", -1, nullptr, 0, 0xFFFFFFFF), 0);
  EXPECT_TRUE(dev.draws.empty());
  font->Release();
}

TEST(TextRasterizer, CalcRectAlignsTheMeasuredSizeAndDrawsNothing) {
  fake::Device dev;
  SystemFont* font = MakeFont(&dev);
  RECT m = Measure("Abc", 12);
  LONG w = m.right;
  // Odd sums pin down the rounding: vertically (10 + 101 - 12) >> 1 is 99 >> 1 = 49, so the half
  // is dropped. DT_BOTTOM and DT_VCENTER act here without DT_SINGLELINE, which GDI's own DrawText
  // wants beside them.
  struct Case {
    UINT format;
    RECT in, out;
  } cases[] = {
      {DT_CALCRECT, {10, 10, 200, 100}, {10, 10, 10 + w, 22}},
      {DT_CALCRECT | DT_RIGHT, {10, 10, 200, 100}, {200 - w, 10, 200, 22}},
      {DT_CALCRECT | DT_CENTER, {10, 10, 201, 100}, {(211 - w) >> 1, 10, ((211 - w) >> 1) + w, 22}},
      {DT_CALCRECT | DT_BOTTOM, {10, 10, 200, 100}, {10, 88, 10 + w, 100}},
      {DT_CALCRECT | DT_VCENTER, {10, 10, 200, 101}, {10, 49, 10 + w, 61}},
  };
  for (const Case& k : cases) {
    RECT r = k.in;
    EXPECT_EQ(font->DrawTextA("Abc", -1, &r, k.format, 0xFFFFFFFF), 12);
    EXPECT_EQ(r.left, k.out.left) << k.format;
    EXPECT_EQ(r.top, k.out.top) << k.format;
    EXPECT_EQ(r.right, k.out.right) << k.format;
    EXPECT_EQ(r.bottom, k.out.bottom) << k.format;
  }
  EXPECT_TRUE(dev.draws.empty());
  font->Release();
}

TEST(TextRasterizer, WideTextGrowsTheDibByHalvesAndRemakesTheTiles) {
  fake::Device dev;
  SystemFont* font = MakeFont(&dev);
  TextRasterizer* r = font->Rasterizer;
  std::string text(30, 'W');
  RECT m = Measure(text.c_str(), 12);
  // Both bounds are needed. The text must overflow the first 256 pixels yet fit after one growth
  // by half, 256 + 128 = 384, or the widths expected below would not hold.
  ASSERT_GT(m.right, 256);
  ASSERT_LE(m.right, 384);
  // Kept only to compare the pointer; the texture behind it may be gone after the draw.
  IDirect3DTexture8* before = r->Textures[0];
  RECT rect{0, 0, 0, 0};
  ASSERT_EQ(font->DrawTextA(text.c_str(), -1, &rect, 0, 0xFFFFFFFF), 12);
  EXPECT_EQ(r->DibHeader.biWidth, 384);
  EXPECT_EQ(r->DibHeader.biHeight, -256);
  EXPECT_EQ(r->TileWidth, 384u);
  EXPECT_EQ(r->TileHeight, 256u);
  EXPECT_NE(r->Textures[0], before);
  EXPECT_EQ(dev.liveTextures, 8);
  EXPECT_EQ(dev.draws.size(), 1u);  // one tile holds it all now

  std::string longer(40, 'W');
  ASSERT_GT(Measure(longer.c_str(), 12).right, 384);
  rect = {0, 0, 0, 0};
  // The wide call goes through the same DIB. If 30 letters fit in 384, then 40 need about 512 at
  // most, so one more step, 384 + 192 = 576, is enough.
  font->DrawTextW(std::u16string(longer.begin(), longer.end()).c_str(), -1, &rect, 0, 0xFFFFFFFF);
  EXPECT_EQ(r->DibHeader.biWidth, 576);
  EXPECT_EQ(r->TileWidth, 576u);
  font->Release();
  EXPECT_EQ(dev.liveTextures, 0);
}

TEST(TextRasterizer, TilesOfAnotherFormatAreLoadedThroughTheSurfaceLoader) {
  fake::Device dev;
  // With only this format accepted the tiles cannot be 32-bit, so their texels have to be
  // converted on the way in.
  dev.d3d.accepted = {D3DFMT_A4R4G4B4};
  SystemFont* font = MakeFont(&dev);
  TextRasterizer* r = font->Rasterizer;
  EXPECT_EQ(r->TileFormat, D3DFMT_A4R4G4B4);
  RECT rect{0, 0, 0, 0};
  EXPECT_EQ(font->DrawTextA("Hi", -1, &rect, 0, 0xFFFFFFFF), 12);
  ASSERT_EQ(dev.draws.size(), 1u);
  EXPECT_FALSE(static_cast<fake::Texture*>(r->Textures[0])->locks.empty());
  font->Release();
}

TEST(TextRasterizer, BeginAndEndPair) {
  fake::Device dev;
  SystemFont* font = MakeFont(&dev);
  dev.SetRenderState(D3DRS_ZENABLE, 1);
  EXPECT_EQ(font->End(), E_FAIL);
  ASSERT_EQ(font->Begin(), D3D_OK);
  EXPECT_EQ(font->Begin(), E_FAIL);
  EXPECT_EQ(dev.Get(0, D3DRS_ZENABLE), 0u);
  RECT rect{0, 0, 0, 0};
  // Inside a Begin and End pair a draw must not open and close a pair of its own. Begun is still
  // true after both draws, and the caller's depth state returns only at End.
  font->DrawTextA("a", -1, &rect, 0, 0xFFFFFFFF);
  rect = {0, 20, 0, 0};
  font->DrawTextA("b", -1, &rect, 0, 0xFFFFFFFF);
  EXPECT_EQ(dev.draws.size(), 2u);
  EXPECT_TRUE(font->Rasterizer->Sprite->Begun);
  EXPECT_EQ(font->End(), D3D_OK);
  EXPECT_FALSE(font->Rasterizer->Sprite->Begun);
  EXPECT_EQ(dev.Get(0, D3DRS_ZENABLE), 1u);
  font->Release();
}

}  // namespace
