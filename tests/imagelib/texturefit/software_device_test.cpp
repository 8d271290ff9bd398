// Texture fitting on our software device, with the formats and caps its test controls set.
#include <gtest/gtest.h>

#include "imagelib/TextureFit.h"
#include "platform/gfx/gfx_test.h"

namespace {

class SoftwareDeviceFit : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gfx::test::ResetDeviceConfig();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
  }
  // Kept apart from SetUp so that a test can set formats and caps before the device exists. A
  // failed ASSERT in here leaves only this method, not the test that called it.
  void CreateDevice() {
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  }
  // Runs after a failed SetUp or test too, hence the null checks. The last reset keeps this test's
  // formats and caps from reaching the next one.
  void TearDown() override {
    if (device) device->Release();
    if (d3d) d3d->Release();
    plat::gfx::test::ResetDeviceConfig();
  }
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
};

TEST_F(SoftwareDeviceFit, CreatesTheFittedTexture) {
  plat::gfx::test::SetTextureFormats({D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DFMT_DXT5});
  D3DCAPS8 caps = plat::gfx::test::DefaultCaps();
  caps.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_MIPMAP;
  caps.TextureCaps &= ~D3DPTEXTURECAPS_SQUAREONLY;
  caps.MaxTextureAspectRatio = 0;
  plat::gfx::test::SetCaps(caps);
  CreateDevice();
  // In the first row 300 x 100 rises to 512 x 128, and halving 512 down to 1 makes 10 levels. In
  // the last, 6 x 2 rises to 8 x 2, and the 4 x 4 DXT block lifts the height to 4.
  struct Case {
    UINT width, height;
    D3DFORMAT requested, chosen;
    UINT fittedWidth, fittedHeight, levels;
  } cases[] = {
      {300, 100, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, 512, 128, 10},
      {64, 64, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, 64, 64, 7},
      {6, 2, D3DFMT_DXT5, D3DFMT_DXT5, 8, 4, 4},
  };
  for (const Case& c : cases) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(CreateFittedTexture(device, c.width, c.height, 0, 0, c.requested, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, c.chosen);
    EXPECT_EQ(desc.Width, c.fittedWidth);
    EXPECT_EQ(desc.Height, c.fittedHeight);
    EXPECT_EQ(texture->GetLevelCount(), c.levels);
    texture->Release();
  }
  IDirect3DTexture8* texture = nullptr;
  // The signed format finds no signed one among the three accepted, and colour formats may not
  // stand in for it.
  EXPECT_EQ(CreateFittedTexture(device, 8, 8, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &texture), D3DERR_NOTAVAILABLE);
}

}  // namespace
