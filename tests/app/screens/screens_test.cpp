// The loading screen and the logo sequence drawn through the headless software device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/LoadingScreen.h"
#include "app/Logo.h"
#include "engine/GE_D3DDevice.h"
#include "engine/GE_Input.h"
#include "menus/Menu.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/gfx/gfx_host.h"
#include "platform/gfx/gfx_test.h"
#include "platform/time/time.h"
#include "platform/win/host.h"
#include "tests/support/headless.h"

namespace {

using testsupport::HeadlessGame;
using testsupport::SolidDds;

class ScreensTest : public ::testing::Test {
 protected:
  static std::unique_ptr<HeadlessGame> game;
  static void SetUpTestSuite() {
    game = std::make_unique<HeadlessGame>("screens");
    ASSERT_TRUE(game->Ok());
    Write("data\\menu\\loading.dds", SolidDds(800, 600, 0xFF203040));
    Write("data\\menu\\progress.dds", SolidDds(20, 10, 0xFFFFC000));
    Write("data\\menu\\custom\\name.dds", SolidDds(100, 50, 0xFF00FF00));
  }
  // Each test loads the screen's textures afresh, as the program does only after freeing them.
  void TearDown() override {
    FreeLoadingTextures();
    FreeNameTexture();
  }
  static void TearDownTestSuite() {
    FreeLoadingTextures();
    FreeNameTexture();
    game.reset();
  }
  static void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(HeadlessGame::Write(name, bytes));
  }
  static void WriteText(const std::string& name, const std::string& text) {
    ASSERT_TRUE(HeadlessGame::WriteText(name, text));
  }
  static uint32_t At(int x, int y) { return HeadlessGame::At(x, y); }
};
std::unique_ptr<HeadlessGame> ScreensTest::game;

TEST_F(ScreensTest, PlainLayoutPiecesAndIgnoredSteps) {
  LoadLoadingTextures();
  SetLoadingStep(12);
  EXPECT_EQ(At(10, 10), 0xFF203040u);
  EXPECT_EQ(At(247, 284), 0xFFFFC000u);
  EXPECT_EQ(At(247 + 25 * 11 + 19, 293), 0xFFFFC000u);  // the twelfth piece
  EXPECT_EQ(At(247 + 20, 284), 0xFF203040u);            // the gap between pieces
  long before = plat::gfx::FrameCount();
  SetLoadingStep(0);
  SetLoadingStep(13);
  EXPECT_EQ(plat::gfx::FrameCount(), before);
  EXPECT_EQ(LoadingStep, 12);
  SetLoadingStep(2);
  EXPECT_EQ(At(247 + 50, 284), 0xFF203040u);  // only two pieces now
}

TEST_F(ScreensTest, NameLayoutUntilReleased) {
  LoadLoadingTextures();
  LoadNameTexture();
  NamePosX = 400;
  NamePosY = 173;
  SetLoadingStep(1);
  EXPECT_EQ(At(400, 173), 0xFF00FF00u);
  EXPECT_EQ(At(400 - 153, 173 + 111), 0xFFFFC000u);
  EXPECT_EQ(At(10, 10), 0xFF000000u);  // no loading picture behind the name
  DrawLoadingScreen(false);
  EXPECT_EQ(At(400, 173), 0xFF000000u);  // with the name loaded, no name means black
  FreeNameTexture();
  DrawLoadingScreen(true);
  EXPECT_EQ(At(10, 10), 0xFF203040u);
}

TEST_F(ScreensTest, LogoSlotsScreensAndHold) {
  Write("data\\logo1.dds", SolidDds(8, 8, 0xFFFFFFFF));
  WriteText("data\\config\\logo.ini",
            "[COMMON]\r\ncentered=1\r\nLogoSpeedAppear=60\r\nLogoSpeedDisappear=60\r\n"
            "[Logo_1]\r\npath=logo1.dds\r\nposition_X=400\r\nposition_Y=300\r\nsleep_sec=0.25\r\nscreen=0\r\n"
            "[Logo_2]\r\npath=logo1.dds\r\nposition_X=100\r\nposition_Y=100\r\nsleep_sec=2\r\nscreen=0\r\n"
            "[Logo_3]\r\npath=logo1.dds\r\nscreen=2\r\n"
            "[Logo_4]\r\npath=logo1.dds\r\nscreen=123456789\r\n"
            "[Logo_5]\r\npath=missing.dds\r\nscreen=1\r\n"
            "[Logo_6]\r\npath=logo1.dds\r\nscreen=1\r\n");
  CLogo logo;
  logo.Load();
  EXPECT_EQ(logo.Screens[0], 0);
  EXPECT_EQ(logo.Screens[2], 2);
  EXPECT_EQ(logo.Screens[3], CLogo::kEmptySlot);  // out of range
  EXPECT_EQ(logo.Screens[4], CLogo::kEmptySlot);  // failed load stops loading
  EXPECT_EQ(logo.Screens[5], CLogo::kEmptySlot);
  EXPECT_EQ(logo.Loaded.size(), 4u);
  EXPECT_EQ(logo.GetHoldTime(0), 250);  // the lower slot's hold
  EXPECT_EQ(logo.GetHoldTime(7), 0);
  EXPECT_TRUE(logo.DrawScreen(0, 255));
  EXPECT_EQ(At(400, 300), 0xFFFFFFFFu);
  EXPECT_EQ(At(100, 100), 0xFFFFFFFFu);
  EXPECT_FALSE(logo.DrawScreen(1, 255));

  // Screens 0, 1 (empty) and 2, each after half a second of black, then the end.
  uint32_t start = timeGetTime();
  logo.Run();
  uint32_t elapsed = timeGetTime() - start;
  EXPECT_GE(elapsed, 500u + 3 * 500u + 250u);
  EXPECT_LT(elapsed, 10000u);
}

TEST_F(ScreensTest, HeldKeySkipsEveryScreenAtItsFirstFrameAndFlushesMessages) {
  Write("data\\logo1.dds", SolidDds(8, 8, 0xFFFFFFFF));
  // Slow fades and long holds: only the skip can make the run short.
  WriteText("data\\config\\logo.ini",
            "[COMMON]\r\nLogoSpeedAppear=0.5\r\nLogoSpeedDisappear=0.5\r\n"
            "[Logo_1]\r\npath=logo1.dds\r\nsleep_sec=1000\r\nscreen=0\r\n"
            "[Logo_2]\r\npath=logo1.dds\r\nsleep_sec=1e300\r\nscreen=1\r\n");
  ShowWindow(hWnd, SW_SHOWDEFAULT);  // the devices and the keys follow the active window
  ASSERT_EQ(Input.Init(nullptr, hWnd), 0);
  Input.Acquire(TRUE);
  plat::win::HostEvent key;
  key.scancode = SDL_SCANCODE_A;
  key.down = true;
  plat::win::InjectHostEvent(key);
  CLogo logo;
  logo.Load();
  EXPECT_EQ(logo.GetHoldTime(0), 1000000);
  EXPECT_EQ(logo.GetHoldTime(1), INT32_MAX);  // a hold beyond the 32-bit range is the longest one
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // the key's own message waits
  long framesBefore = plat::gfx::FrameCount();
  uint32_t start = timeGetTime();
  logo.Run();
  uint32_t elapsed = timeGetTime() - start;
  // Per screen: the half-second wait, one fade-in frame, the frame after it and the black frame.
  EXPECT_EQ(plat::gfx::FrameCount() - framesBefore, 6);
  EXPECT_GE(elapsed, 500u + 2 * 500u);
  EXPECT_LT(elapsed, 3000u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // removed, not dispatched
  key.down = false;
  plat::win::InjectHostEvent(key);
  Input.Release();
}

TEST_F(ScreensTest, WithoutADeviceStartUpDrawsAndLoadsNothing) {
  IDirect3DDevice8* device = pd3dDevice;
  pd3dDevice = nullptr;
  LoadingStep = 0;
  const long framesBefore = plat::gfx::FrameCount();
  const HRESULT hr = StartScreens();
  pd3dDevice = device;
  EXPECT_EQ(hr, 0);
  EXPECT_EQ(plat::gfx::FrameCount(), framesBefore);
  EXPECT_EQ(LoadingStep, 0);
  EXPECT_EQ(MenuFirstLoad, 1);  // the menu was never loaded
}

}  // namespace
