/*
 * Runs a Direct3D 8 device through its interface and checks result codes, reference counts,
 * surface layout, copies, state blocks, reset and loss, and finally its memory and thread costs.
 * The fixture supplies the interface d3d, the device dev, the creation parameters pp and the
 * texture slot tex. A texture put in tex is not released by the test that put it there, except in
 * the memory test, which also clears the pointer. Hooks in gt stand in for events a test cannot
 * cause through the interface, such as losing the device or narrowing the caps.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/d3d8.h"
#include "platform/gfx/gfx_test.h"
#include "tests/platform/gfx/gfx_fixture.h"

using gfxtest::DeviceTest;
namespace gt = plat::gfx::test;

// The query and CreateTexture must agree on one set of formats but refuse differently: the query
// answers D3DERR_NOTAVAILABLE, creation D3DERR_INVALIDCALL.
TEST_F(DeviceTest, CheckDeviceFormatFollowsTheAcceptedSet) {
  struct Case {
    D3DFORMAT f;
    HRESULT expected;
  } cases[] = {{D3DFMT_A8R8G8B8, D3D_OK},
               {D3DFMT_X8R8G8B8, D3D_OK},
               {D3DFMT_R5G6B5, D3D_OK},
               {D3DFMT_X1R5G5B5, D3D_OK},
               {D3DFMT_A1R5G5B5, D3D_OK},
               {D3DFMT_A4R4G4B4, D3D_OK},
               {D3DFMT_DXT1, D3D_OK},
               {D3DFMT_DXT5, D3D_OK},
               {D3DFMT_R8G8B8, D3DERR_NOTAVAILABLE},
               {D3DFMT_P8, D3DERR_NOTAVAILABLE},
               {D3DFMT_L8, D3DERR_NOTAVAILABLE},
               {D3DFMT_A8R3G3B2, D3DERR_NOTAVAILABLE},
               {D3DFMT_UNKNOWN, D3DERR_NOTAVAILABLE}};
  for (const Case& c : cases)
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, c.f), c.expected) << c.f;

  // Replaces the accepted set, so A8R8G8B8, which passed in the table above, is now refused.
  gt::SetTextureFormats({D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5});
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
            D3DERR_NOTAVAILABLE);
  IDirect3DTexture8* t = nullptr;
  EXPECT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
  // A refused creation leaves the pointer null, so there is nothing to release before t is used
  // again.
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED, &t), D3D_OK);
  t->Release();
}

TEST_F(DeviceTest, CapsModesAndTestOverrides) {
  D3DCAPS8 caps;
  ASSERT_EQ(dev->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(caps.AdapterOrdinal, 0u);
  // Masking three bits and expecting two checks both that POW2 and MIPMAP are set and that
  // SQUAREONLY is clear.
  EXPECT_EQ(caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_SQUAREONLY),
            D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_MIPMAP);
  EXPECT_EQ(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(caps.MaxTextureHeight, 2048u);
  EXPECT_EQ(caps.MaxTextureAspectRatio, 0u);
  DWORD blends = D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_DESTCOLOR;
  // Comparing against the whole mask needs all three factors present; a plain non-zero test would
  // pass with one. Further factors may be set as well.
  EXPECT_EQ(caps.SrcBlendCaps & blends, blends);
  EXPECT_EQ(caps.DestBlendCaps & blends, blends);

  // The flags only ever go from false to true, so the modes may be listed in any order and with
  // others between them.
  bool has16 = false, has32 = false;
  for (UINT i = 0; i < d3d->GetAdapterModeCount(0); ++i) {
    D3DDISPLAYMODE m;
    ASSERT_EQ(d3d->EnumAdapterModes(0, i, &m), D3D_OK);
    has16 = has16 || (m.Width == 800 && m.Height == 600 && m.Format == D3DFMT_R5G6B5);
    has32 = has32 || (m.Width == 800 && m.Height == 600 && m.Format == D3DFMT_X8R8G8B8);
  }
  EXPECT_TRUE(has16 && has32);
  D3DDISPLAYMODE cur;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &cur), D3D_OK);
  EXPECT_EQ(cur.Format, D3DFMT_X8R8G8B8);

  // Starting from the default caps changes just these two fields. They are set on the module and
  // read back through d3d, not through the device.
  D3DCAPS8 square = gt::DefaultCaps();
  square.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
  square.MaxTextureAspectRatio = 2;
  gt::SetCaps(square);
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
  EXPECT_EQ(caps.MaxTextureAspectRatio, 2u);
}

TEST_F(DeviceTest, ReferenceCountsAndInterfaces) {
  IDirect3D8* again = nullptr;
  ASSERT_EQ(dev->GetDirect3D(&again), D3D_OK);
  EXPECT_EQ(again, d3d);
  // Release returns what is left: GetDirect3D had raised the count to 3, so giving that reference
  // back leaves 2.
  EXPECT_EQ(again->Release(), 2u);  // the test's and the device's references remain

  ASSERT_EQ(dev->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
  // One reference from creation, one from the level surface and one from this AddRef make 3. The
  // next line takes the last one back.
  EXPECT_EQ(tex->AddRef(), 3u);  // the surface holds its texture
  tex->Release();
  level->Release();

  // A successful query adds a reference, which is released through the returned pointer. p then
  // still holds the old address, so the null check after the failed query proves that failure
  // clears it.
  void* p = nullptr;
  EXPECT_EQ(tex->QueryInterface(IID_IDirect3DBaseTexture8, &p), S_OK);
  static_cast<IUnknown*>(p)->Release();
  EXPECT_EQ(tex->QueryInterface(IID_IDirect3DDevice8, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(Direct3DCreate8(119), nullptr);
}

// Rows of plain formats are padded to 4 bytes: R8G8B8 at width 1 needs 3 bytes, so the pitch is 4
// and three rows take 12. Block formats count rows of 4x4 blocks: DXT1 at 6x6 is 2 by 2 blocks of
// 8 bytes, so the pitch is 16 and the size 32.
TEST_F(DeviceTest, LocksHonourPitchAndBlocks) {
  struct Case {
    D3DFORMAT f;
    UINT w, h;
    INT pitch;
    UINT size;
  } cases[] = {
      {D3DFMT_R8G8B8, 1, 3, 4, 12}, {D3DFMT_A8R8G8B8, 3, 2, 12, 24}, {D3DFMT_R5G6B5, 3, 1, 8, 8},
      {D3DFMT_DXT1, 6, 6, 16, 32},  {D3DFMT_DXT5, 2, 2, 16, 16},     {D3DFMT_DXT3, 8, 4, 32, 32},
      {D3DFMT_P8, 5, 1, 8, 8},      {D3DFMT_YUY2, 3, 1, 8, 8},
  };
  for (const Case& c : cases) {
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(dev->CreateImageSurface(c.w, c.h, c.f, &s), D3D_OK) << c.f;
    D3DSURFACE_DESC d;
    ASSERT_EQ(s->GetDesc(&d), D3D_OK);
    EXPECT_EQ(d.Width, c.w);
    EXPECT_EQ(d.Format, c.f);
    EXPECT_EQ(d.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(d.Size, c.size) << c.f;
    D3DLOCKED_RECT lr;
    ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
    EXPECT_EQ(lr.Pitch, c.pitch) << c.f;
    EXPECT_EQ(s->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
    // The refused second lock must leave the first in force, so exactly one unlock succeeds after
    // it.
    EXPECT_EQ(s->UnlockRect(), D3D_OK);
    EXPECT_EQ(s->UnlockRect(), D3DERR_INVALIDCALL);
    s->Release();
  }

  IDirect3DSurface8* s = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(10, 10, D3DFMT_A8R8G8B8, &s), D3D_OK);
  // The base address is taken from a full lock that has ended before the partial one begins, as a
  // surface takes one lock at a time. The comparison relies on the memory staying in place between
  // locks.
  D3DLOCKED_RECT whole, part;
  s->LockRect(&whole, nullptr, 0);
  s->UnlockRect();
  RECT r{2, 3, 5, 9};
  ASSERT_EQ(s->LockRect(&part, &r, 0), D3D_OK);
  // pBits points at the rectangle's top left texel: 3 rows down and 2 texels of 4 bytes across,
  // which is 128 bytes at a pitch of 40. The pitch remains that of the whole surface.
  EXPECT_EQ(static_cast<uint8_t*>(part.pBits) - static_cast<uint8_t*>(whole.pBits), 3 * whole.Pitch + 2 * 4);
  s->UnlockRect();
  // In order: right edge past the width of 10, negative left edge, zero width, and bottom above
  // top.
  RECT outside[] = {{0, 0, 11, 1}, {-1, 0, 1, 1}, {3, 3, 3, 4}, {0, 5, 1, 4}};
  for (const RECT& o : outside) EXPECT_EQ(s->LockRect(&part, &o, 0), D3DERR_INVALIDCALL);
  s->Release();
}

TEST_F(DeviceTest, CopyRectsOnlyBetweenEqualFormats) {
  IDirect3DSurface8 *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &a), D3D_OK);
  ASSERT_EQ(dev->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &b), D3D_OK);
  ASSERT_EQ(dev->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &c), D3D_OK);
  D3DLOCKED_RECT lr;
  a->LockRect(&lr, nullptr, 0);
  // Texels are numbered from 1 to 64, so a 0 read from a target means that nothing was written
  // there.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = y * 8 + x + 1;
  a->UnlockRect();
  // Locks the surface for each read, so it must not be called while the caller holds a lock on the
  // same surface.
  auto at = [](IDirect3DSurface8* s, int x, int y) {
    D3DLOCKED_RECT l;
    s->LockRect(&l, nullptr, D3DLOCK_READONLY);
    uint32_t v = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(l.pBits) + y * l.Pitch)[x];
    s->UnlockRect();
    return v;
  };

  // Rectangle i goes to point i. Texel (1,1) of a holds 1*8+1+1 = 10 and lands at (5,5); texel
  // (6,6) holds 6*8+6+1 = 55 and lands at (0,0).
  RECT rects[] = {{0, 0, 2, 2}, {6, 6, 8, 8}};
  POINT pts[] = {{4, 4}, {0, 0}};
  ASSERT_EQ(dev->CopyRects(a, rects, 2, b, pts), D3D_OK);
  EXPECT_EQ(at(b, 4, 4), 1u);
  EXPECT_EQ(at(b, 5, 5), 10u);
  EXPECT_EQ(at(b, 0, 0), 55u);
  EXPECT_EQ(at(b, 2, 2), 0u);

  // No rectangles means the whole surface. Both formats have 32 bits per texel, yet the copy is
  // refused, since the formats themselves must match.
  EXPECT_EQ(dev->CopyRects(a, nullptr, 0, c, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(at(c, 0, 0), 0u);
  // One bad rectangle among good ones copies nothing.
  RECT mixed[] = {{0, 0, 1, 1}, {7, 7, 9, 9}};
  // The good rectangle aims at (3,0), which the earlier copies did not touch, so a 0 there shows
  // that all rectangles are checked before the first is copied.
  POINT none[] = {{3, 0}, {0, 0}};
  EXPECT_EQ(dev->CopyRects(a, mixed, 2, b, none), D3DERR_INVALIDCALL);
  EXPECT_EQ(at(b, 3, 0), 0u);
  a->Release();
  b->Release();
  c->Release();

  IDirect3DSurface8 *d1 = nullptr, *d2 = nullptr;
  ASSERT_EQ(dev->CreateImageSurface(8, 6, D3DFMT_DXT1, &d1), D3D_OK);
  ASSERT_EQ(dev->CreateImageSurface(8, 6, D3DFMT_DXT1, &d2), D3D_OK);
  d1->LockRect(&lr, nullptr, 0);
  // 8x6 texels in DXT1 are 2 by 2 blocks of 8 bytes, 32 in all. Block (1,1) starts at byte 24 and
  // so begins with the value 25.
  for (int i = 0; i < 32; ++i) static_cast<uint8_t*>(lr.pBits)[i] = static_cast<uint8_t>(i + 1);
  d1->UnlockRect();
  // Rectangles and target points must lie on 4-texel block borders. A shorter side is accepted
  // where it ends at the surface edge, as with rows 4 to 6 of 6, but not inside the surface, as
  // with the width of 3.
  struct Dxt {
    RECT r;
    POINT p;
    HRESULT expected;
  } dxt[] = {{{0, 0, 4, 4}, {4, 0}, D3D_OK},
             {{4, 4, 8, 6}, {0, 4}, D3D_OK},
             {{1, 0, 5, 4}, {0, 0}, D3DERR_INVALIDCALL},
             {{0, 0, 4, 4}, {2, 0}, D3DERR_INVALIDCALL},
             {{0, 0, 3, 4}, {0, 0}, D3DERR_INVALIDCALL}};
  for (const Dxt& c2 : dxt) EXPECT_EQ(dev->CopyRects(d1, &c2.r, 1, d2, &c2.p), c2.expected);
  d2->LockRect(&lr, nullptr, 0);
  const uint8_t* bytes = static_cast<uint8_t*>(lr.pBits);
  EXPECT_EQ(bytes[8], 1);              // block (0,0) landed in block (1,0)
  EXPECT_EQ(bytes[lr.Pitch + 0], 25);  // block (1,1) landed in block (0,1)
  // Only refused copies aimed at block (0,0), so it must still be zero.
  EXPECT_EQ(bytes[0], 0);
  d2->UnlockRect();
  d1->Release();
  d2->Release();
}

TEST_F(DeviceTest, StateBlocksRecordCaptureAndApply) {
  DWORD token = 0;
  // Until EndStateBlock, the setters write into the block and not to the device. Setting a null
  // texture is recorded too, as a state of its own.
  ASSERT_EQ(dev->BeginStateBlock(), D3D_OK);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  dev->SetVertexShader(0x144);
  dev->SetTexture(0, nullptr);
  ASSERT_EQ(dev->EndStateBlock(&token), D3D_OK);
  DWORD v = 0;
  dev->GetRenderState(D3DRS_SRCBLEND, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DBLEND_SRCALPHA));  // recording does not change the device

  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  // Binds a texture first, so that applying the recorded null has something to remove.
  dev->SetTexture(0, tex);
  ASSERT_EQ(dev->ApplyStateBlock(token), D3D_OK);
  dev->GetRenderState(D3DRS_SRCBLEND, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DBLEND_ONE));
  dev->GetTextureStageState(0, D3DTSS_MINFILTER, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_LINEAR));
  dev->GetVertexShader(&v);
  EXPECT_EQ(v, 0x144u);
  // Starts out non-null, so a GetTexture that left its output alone would fail the check.
  IDirect3DBaseTexture8* bound = tex;
  dev->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);

  // Capture takes the device's current values of the recorded states only.
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
  dev->SetTexture(0, tex);
  ASSERT_EQ(dev->CaptureStateBlock(token), D3D_OK);
  // Moves both recorded states away from the captured values, so that only the apply can bring
  // them back. DESTBLEND was never recorded and must keep the ONE set here.
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  dev->SetTexture(0, nullptr);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  ASSERT_EQ(dev->ApplyStateBlock(token), D3D_OK);
  dev->GetRenderState(D3DRS_SRCBLEND, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DBLEND_DESTCOLOR));
  dev->GetRenderState(D3DRS_DESTBLEND, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DBLEND_ONE));
  dev->GetTexture(0, &bound);
  EXPECT_EQ(bound, tex);
  // GetTexture hands out a reference of its own, which the caller has to give back.
  bound->Release();

  EXPECT_EQ(dev->DeleteStateBlock(token), D3D_OK);
  // A deleted token is refused, and EndStateBlock fails when no recording is open.
  EXPECT_EQ(dev->ApplyStateBlock(token), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->EndStateBlock(&token), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ResetRefusedWithDefaultPoolAndRestoresDefaults) {
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, gfxtest::kSpriteFvf, D3DPOOL_DEFAULT, &vb), D3D_OK);
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  // The vertex buffer in the default pool blocks the reset; the managed texture does not, as the
  // later reset succeeds while tex is alive.
  EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
  vb->Release();
  EXPECT_EQ(gt::DefaultPoolResourceCount(dev), 0);

  // Binds a texture and enables stage 1, so that the checks after the reset see a real change
  // back.
  dev->SetTexture(0, tex);
  dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  ASSERT_EQ(dev->Reset(&pp), D3D_OK);
  struct Rs {
    D3DRENDERSTATETYPE s;
    DWORD v;
  } rs[] = {{D3DRS_CULLMODE, D3DCULL_CCW},     {D3DRS_LIGHTING, TRUE},           {D3DRS_ZWRITEENABLE, TRUE},
            {D3DRS_ALPHABLENDENABLE, FALSE},   {D3DRS_SRCBLEND, D3DBLEND_ONE},   {D3DRS_DESTBLEND, D3DBLEND_ZERO},
            {D3DRS_ALPHATESTENABLE, FALSE},    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_FILLMODE, D3DFILL_SOLID},
            {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_COLORWRITEENABLE, 0xF}};
  // These are the values after a reset, not those a test starts with: SRCBLEND is ONE here, while
  // the state block test finds SRCALPHA at its start.
  for (const Rs& c : rs) {
    DWORD v = 0;
    dev->GetRenderState(c.s, &v);
    EXPECT_EQ(v, c.v) << c.s;
  }
  DWORD v = 0;
  dev->GetTextureStageState(0, D3DTSS_ALPHAOP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_SELECTARG1));
  dev->GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_DISABLE));
  // Each stage defaults to the coordinate set of its own number, so stage 1 gives 1 and not 0.
  dev->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &v);
  EXPECT_EQ(v, 1u);
  IDirect3DBaseTexture8* bound = tex;
  dev->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  D3DMATRIX m;
  dev->GetTransform(D3DTS_PROJECTION, &m);
  EXPECT_EQ(m._11, 1.0f);
  // The managed texture survived and still locks.
  D3DLOCKED_RECT lr;
  EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
  tex->UnlockRect(0);
}

// Walks the device from working to lost, to ready for reset, and back to working. Reset fails
// while the device is lost, and Present keeps reporting the loss after it is regained, until a
// Reset succeeds.
TEST_F(DeviceTest, DeviceLossAndRecovery) {
  EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
  gt::LoseDevice(dev);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->Reset(&pp), D3DERR_DEVICELOST);
  gt::RegainDevice(dev);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

  // Resources can be created while the device waits for its reset. One in the default pool makes
  // the reset fail without changing the state, so the caller can release it and try again.
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(64, 0, gfxtest::kColorFvf, D3DPOOL_DEFAULT, &vb), D3D_OK);
  EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  vb->Release();
  EXPECT_EQ(dev->Reset(&pp), D3D_OK);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Full screen needs a listed mode and a named format: 801x600 and D3DFMT_UNKNOWN fail. In a window
// the size may be left at 0, but the format has to be the display's X8R8G8B8.
TEST_F(DeviceTest, CreationChecksParameters) {
  struct Case {
    BOOL windowed;
    UINT w, h;
    D3DFORMAT f;
    HRESULT expected;
  } cases[] = {
      {FALSE, 800, 600, D3DFMT_R5G6B5, D3D_OK},
      {FALSE, 800, 600, D3DFMT_X8R8G8B8, D3D_OK},
      {FALSE, 800, 600, D3DFMT_UNKNOWN, D3DERR_INVALIDCALL},
      {FALSE, 801, 600, D3DFMT_X8R8G8B8, D3DERR_INVALIDCALL},
      {TRUE, 0, 0, D3DFMT_X8R8G8B8, D3D_OK},
      {TRUE, 0, 0, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = c.windowed;
    p.BackBufferWidth = c.w;
    p.BackBufferHeight = c.h;
    p.BackBufferFormat = c.f;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    IDirect3DDevice8* d = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &d), c.expected);
    if (d) {
      // Creation writes the real size back into p, so the windowed cases that passed 0x0 also read
      // 800x600.
      EXPECT_EQ(p.BackBufferWidth, 800u);
      EXPECT_EQ(p.BackBufferHeight, 600u);
      d->Release();
    }
  }
}

TEST_F(DeviceTest, DrawArgumentsAreChecked) {
  IDirect3DVertexBuffer8* vb = nullptr;
  // 96 bytes hold four vertices of 24 bytes, and a fan of n triangles uses n + 2. Two triangles
  // from vertex 0 just fit; starting at vertex 1 or drawing three would need a fifth.
  ASSERT_EQ(dev->CreateVertexBuffer(96, 0, gfxtest::kSpriteFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
  dev->SetVertexShader(gfxtest::kSpriteFvf);
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3DERR_INVALIDCALL);  // no stream
  dev->SetStreamSource(0, vb, 24);
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 1, 2), D3DERR_INVALIDCALL);  // past the end
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 3), D3DERR_INVALIDCALL);
  // One triangle at stride 20 spans only 60 of the 96 bytes, so the refusal comes from the stride
  // and not from the buffer's end.
  dev->SetStreamSource(0, vb, 20);
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 1), D3DERR_INVALIDCALL);  // stride below the vertex
  BYTE* p = nullptr;
  // Bytes 90 to 98 run past the end at 96. Offset 0 with size 0 asks for the whole buffer and is
  // accepted.
  EXPECT_EQ(vb->Lock(90, 8, &p, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  vb->Unlock();
  vb->Release();
}

namespace {

// The second number in statm is the resident page count; with 4096-byte pages each one adds 4 KB.
// The result covers the whole process, so callers compare two readings.
[[maybe_unused]] long ResidentKb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

// A texture costs its written rows once: ARGB8888 levels are sampled where they are stored, and the zero
// rows under a picture, cleared the game's way by copying a zero surface over them, take no memory.
TEST_F(DeviceTest, TextureMemoryIsItsWrittenRowsOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "surfaces come from the heap under AddressSanitizer";
#else
  constexpr UINT kSide = 2048;  // 16 MB of texels
  // 2048 * 2048 * 4 / 1024 = 16384 KB, the unit in which the limits below are expressed.
  constexpr long kSideKb = kSide * kSide * 4 / 1024;
  const long before = ResidentKb();
  ASSERT_EQ(dev->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  IDirect3DSurface8 *level = nullptr, *zero = nullptr;
  ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
  ASSERT_EQ(dev->CreateImageSurface(kSide, kSide, D3DFMT_A8R8G8B8, &zero), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(zero->LockRect(&lr, nullptr, 0), D3D_OK);
  std::memset(lr.pBits, 0, static_cast<size_t>(lr.Pitch) * kSide);
  zero->UnlockRect();
  ASSERT_EQ(dev->CopyRects(zero, nullptr, 0, level, nullptr), D3D_OK);
  // The source surface was really written, so it is released before measuring to keep its own
  // memory out of the result. The texture may then have added less than 2048 KB.
  zero->Release();
  EXPECT_LT(ResidentKb() - before, kSideKb / 8);

  // A picture of a quarter of the rows, then all of them.
  for (UINT rows : {kSide / 4, kSide}) {
    // Locks just the rows about to be written. The second pass writes the first quarter again, so
    // growth should reach one full texture and not the sum of both passes.
    const RECT r{0, 0, static_cast<LONG>(kSide), static_cast<LONG>(rows)};
    ASSERT_EQ(tex->LockRect(0, &lr, &r, 0), D3D_OK);
    for (UINT y = 0; y < rows; ++y) std::memset(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, 0x80, kSide * 4);
    tex->UnlockRect(0);
    const long grown = ResidentKb() - before;
    // For 512 rows the texels take 4096 KB, and growth must lie between 3686 and 6144 KB. A second
    // copy of the rows would bring it to 8192 and fail.
    EXPECT_GT(grown, kSideKb * rows / kSide * 9 / 10) << rows << " rows";
    EXPECT_LT(grown, kSideKb * rows / kSide + kSideKb / 8) << rows << " rows";
  }
  // The level surface holds a reference to its texture, so both must be released before the memory
  // can go back.
  level->Release();
  tex->Release();
  tex = nullptr;
  EXPECT_LT(ResidentKb() - before, kSideKb / 8);
#endif
}

namespace {

// The time the raster workers have run, from the scheduler, in nanoseconds.
int64_t WorkerRunNs() {
  // Adds up the first schedstat field, the time spent on a processor, over this process's threads
  // named bm-raster. Without such threads the sum is 0, which the test below takes as a reason to
  // skip.
  int64_t sum = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "bm-raster") continue;
    std::ifstream stat(task.path() / "schedstat");
    int64_t run = 0;
    stat >> run;
    sum += run;
  }
  return sum;
}

}  // namespace

// A frame of a few sprites is drawn on the drawing thread alone, a frame of many large ones is shared with
// the workers, and once a frame is drawn the workers go to sleep at once instead of watching for more.
TEST_F(DeviceTest, WorkersWakeForLargeFramesOnlyAndSleepBetween) {
  tex = MakeTexture(256, 256, std::vector<uint32_t>(256 * 256, 0xFF336699u));
  // The load grows with the square of the side: 60 sprites of 256 cover 3,932,160 pixels, 20 of 64
  // only 81,920, which is 48 times less.
  auto frame = [&](int sprites, int side) {
    for (int i = 0; i < sprites; ++i) DrawSprite(i * 37 % 500, i * 23 % 300, side, side, 1.0f, 1.0f, tex);
    gt::Flush(dev);
  };
  for (int i = 0; i < 5; ++i) frame(60, 256);  // the queue learns what its pixels cost
  if (WorkerRunNs() == 0) GTEST_SKIP() << "no raster workers on a single processor";
  // Gives the workers time to finish the warm-up and fall asleep, so their last run time is not
  // counted against the small frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));

  const int64_t beforeSmall = WorkerRunNs();
  frame(20, 64);
  const int64_t afterSmall = WorkerRunNs();
  // Exact equality is meant: a worker that woke even briefly would add to the sum.
  EXPECT_EQ(afterSmall, beforeSmall);

  // On a loaded machine a woken worker may start only after this thread has drawn every band of a frame:
  // a few large frames give them the chance.
  for (int i = 0; i < 5 && WorkerRunNs() == afterSmall; ++i) frame(60, 256);
  // A thread's run time is brought up to date when it leaves its core: read once they had time to.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int64_t afterLarge = WorkerRunNs();
  EXPECT_GT(afterLarge, afterSmall);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Allows 2 ms of run time, summed over all workers, in 200 ms of idling.
  EXPECT_LT(WorkerRunNs() - afterLarge, 2 * 1000 * 1000);  // a worker that kept watching would show most of it
}
