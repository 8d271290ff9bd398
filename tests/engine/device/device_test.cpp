// Device set-up, reset and loss through the engine chain on the headless software device, checked by the
// log lines and by what the device then draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/GE_D3DDevice.h"
#include "engine/GE_Log.h"
#include "engine/GE_Render.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/gfx/gfx_test.h"
#include "platform/time/time.h"
#include "platform/win/host.h"

namespace {

namespace stdfs = std::filesystem;

// The engine keeps its window, device, log and mode in globals, so each test starts them from
// known values and TearDown puts them back. The log is opened before any device call because the
// tests read their evidence from it.
class DeviceTest : public ::testing::Test {
 protected:
  stdfs::path root;
  void SetUp() override {
    root = stdfs::temp_directory_path() / ("bm_device_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(root);
    stdfs::create_directories(root);
    setenv("BRINDLEMOOR_ROOT", root.c_str(), 1);
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    plat::env::ResetForTests();
    plat::gfx::test::ResetDeviceConfig();
    pLog = new GE_Log;
    pLog->Open((root / "test.log").string());
    D3DManaged = 1;
    // Creation goes through this pointer, so a test can set it to null to act out a missing
    // library. TearDown restores it for the next test.
    Direct3DCreate8Proc = &Direct3DCreate8;
  }
  void TearDown() override {
    // The order matters: the device goes before the window it presents to, and the log goes after
    // both, since releasing them may still write lines.
    Cleanup();
    // Without a device Cleanup leaves the Direct3D object, as the program does at a failed start.
    if (pD3D) pD3D->Release();
    pD3D = nullptr;
    if (hWnd) DestroyWindow(hWnd);
    hWnd = nullptr;
    delete pLog;
    pLog = nullptr;
    FullScreen = 0;
    Direct3DCreate8Proc = &Direct3DCreate8;
    stdfs::remove_all(root);
  }
  void MakeWindow(int fullScreen) {
    FullScreen = fullScreen;
    // A failed ASSERT leaves only this helper, not the calling test. FullScreen is set first so
    // that it already holds when the window is created.
    ASSERT_TRUE(Window.Create("Brindlemoor", GetModuleHandleA(nullptr), DefWindowProcA, 0, 0, 800, 600, 101));
  }
  std::string Log() {
    std::vector<uint8_t> bytes;
    // The log is read from disk while still open, so lines must have reached the file by then. An
    // unreadable file gives an empty string, which would satisfy a check for absent text; such
    // checks need a positive one beside them.
    plat::fs::ReadFile((root / "test.log").string(), bytes);
    return std::string(bytes.begin(), bytes.end());
  }
  static bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }
  // Index 300 * 800 + 400 is the pixel at x 400, y 300, so this holds only for an 800-pixel-wide
  // back buffer. The top byte is forced to 0xFF because an X8R8G8B8 buffer gives it no meaning.
  static uint32_t Centre() { return plat::gfx::test::ReadBackBuffer(pd3dDevice)[300 * 800 + 400] | 0xFF000000u; }
};

TEST_F(DeviceTest, FullScreenDepthWithoutAFormatFailsToCreateTheDevice) {
  MakeWindow(1);
  // A depth of 24 maps to format 0 in full screen, and device creation then fails instead of
  // falling back to another depth.
  EXPECT_EQ(InitD3D(800, 600, 24, 1), E_FAIL);
  EXPECT_EQ(pd3dDevice, nullptr);
  std::string log = Log();
  EXPECT_TRUE(Has(log, "InitD3D -> BackBufferFormat =  0\n\n")) << log;
  EXPECT_TRUE(Has(log, "InitD3D -> ERROR_NOD3DDEVICE\n"));
}

TEST_F(DeviceTest, WindowTakesTheDesktopFormatAndRecordsTheAskedDepth) {
  MakeWindow(0);
  ASSERT_EQ(InitD3D(800, 600, 16, 1), 0);
  // The asked depth and the real format differ on purpose here: 16 is recorded while the back
  // buffer stays 32-bit like the desktop.
  EXPECT_EQ(ColorDepth, 16);
  EXPECT_EQ(PresentParameters.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(GE_D3DDevice::IsDisplayModeSupported(800, 600, D3DFMT_X8R8G8B8), 1);
  EXPECT_EQ(GE_D3DDevice::IsDisplayModeSupported(800, 600, D3DFMT_R5G6B5), 1);
  EXPECT_EQ(GE_D3DDevice::IsDisplayModeSupported(801, 600, D3DFMT_X8R8G8B8), 0);
  EXPECT_EQ(GE_D3DDevice::IsDisplayModeSupported(800, 600, D3DFMT_A4R4G4B4), 0);
}

TEST_F(DeviceTest, MissingGraphicsLibraryAndCleanupWithoutDevice) {
  MakeWindow(0);
  Direct3DCreate8Proc = nullptr;
  EXPECT_EQ(InitD3D(800, 600, 32, 1), E_FAIL);
  Cleanup();
  std::string log = Log();
  EXPECT_TRUE(Has(log, "InitD3D -> ERROR_NODIRECTX8\n"));
  // Cleanup without a device returns silently; the positive check above proves that the log was
  // readable.
  EXPECT_FALSE(Has(log, "Cleanup"));
  EXPECT_FALSE(Has(log, "Release"));
}

TEST_F(DeviceTest, LostFullScreenDeviceSkipsFramesThenResetsWithTheNewVSync) {
  MakeWindow(1);
  ASSERT_EQ(InitD3D(800, 600, 32, 1), 0);
  // This leaves vertical sync at 0 where InitD3D had set 1, so a later automatic reset that used
  // the first value would be noticed.
  ASSERT_EQ(ReInitD3D(800, 600, 32, 0), 0);  // the vertical-sync switch
  plat::gfx::test::LoseDevice(pd3dDevice);
  // CheckDevice returns 1 when the frame must be skipped and 0 when it may be drawn. Repeating the
  // call shows that a lost device stays in that state without an error.
  EXPECT_EQ(D3DDevice.CheckDevice(), 1);
  EXPECT_EQ(D3DDevice.CheckDevice(), 1);
  plat::gfx::test::RegainDevice(pd3dDevice);
  EXPECT_EQ(D3DDevice.CheckDevice(), 1);  // re-created now, this frame is still skipped
  EXPECT_EQ(D3DDevice.CheckDevice(), 0);
  std::string log = Log();
  // The search runs from the end to get the most recent reset. The expected line is 23 characters
  // long including its newline.
  size_t last = log.rfind("ReInitD3D -> VSync = ");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(log.substr(last, 23), "ReInitD3D -> VSync = 0\n");
  EXPECT_TRUE(Has(log, "pSystemFont -> Release\npSpriteVB -> Release\npViewportVB -> Release\npD3D -> Release\n"));
  // The device draws again.
  MainRender.Clear(0xFF000000);
  MainRender.BeginScene();
  MainRender.FillRect(0xFF00FF00);
  MainRender.EndScene();
  EXPECT_EQ(Centre(), 0xFF00FF00u);
}

// A reset asked for while the device is lost waits, sleeping, for as long as the device stays lost.
int SleepsUntilRegained = 0;
TEST_F(DeviceTest, AResetWhileTheDeviceIsLostWaitsUntilItCanBeReset) {
  MakeWindow(1);
  ASSERT_EQ(InitD3D(800, 600, 32, 1), 0);
  plat::gfx::test::LoseDevice(pd3dDevice);
  // The counter stands outside the test because the lambda handed to the sleep pump captures
  // nothing. Each sleep lowers it, 3, 2, 1, 0, and the device returns at 0; one sleep too many
  // would leave -1.
  SleepsUntilRegained = 3;
  plat::SetSleepPump([] {
    if (--SleepsUntilRegained == 0) plat::gfx::test::RegainDevice(pd3dDevice);
  });
  const HRESULT hr = ReInitD3D(800, 600, 32, 0);
  // The usual pump goes back before the checks, so that no later test sleeps with this one.
  plat::SetSleepPump(&plat::win::PumpHostEvents);
  EXPECT_EQ(hr, 0);
  EXPECT_EQ(SleepsUntilRegained, 0) << "it slept until the device came back, and no longer";
  EXPECT_FALSE(Has(Log(), "ERROR_NOD3DDEVICE"));
  // ReInitD3D has already done the reset, so no frame is skipped here, unlike when CheckDevice
  // does it.
  EXPECT_EQ(D3DDevice.CheckDevice(), 0);
  MainRender.Clear(0xFF000000);
  MainRender.BeginScene();
  MainRender.FillRect(0xFF00FF00);
  MainRender.EndScene();
  EXPECT_EQ(Centre(), 0xFF00FF00u);
}

TEST_F(DeviceTest, FocusLossInFullScreenLosesTheDeviceUntilTheWindowIsBack) {
  MakeWindow(1);
  ASSERT_EQ(InitD3D(800, 600, 32, 1), 0);
  plat::win::HostEvent focus;
  focus.kind = plat::win::HostEvent::Kind::Focus;
  focus.down = false;
  // The injected event acts only once the message loop below has fetched and dispatched it.
  plat::win::InjectHostEvent(focus);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(D3DDevice.CheckDevice(), 1);
  focus.down = true;
  plat::win::InjectHostEvent(focus);
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(D3DDevice.CheckDevice(), 1);  // reset now
  EXPECT_EQ(D3DDevice.CheckDevice(), 0);
}

TEST_F(DeviceTest, ResetRefusedWithALiveDefaultPoolResourceIsReported) {
  MakeWindow(1);
  ASSERT_EQ(InitD3D(800, 600, 32, 1), 0);
  IDirect3DTexture8* texture = nullptr;
  // Direct3D 8 refuses a reset while a default-pool resource is alive, and the engine cannot
  // release this one because it does not know of it.
  ASSERT_EQ(pd3dDevice->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), 0);
  EXPECT_EQ(ReInitD3D(800, 600, 32, 1), E_FAIL);
  EXPECT_TRUE(Has(Log(), "ReInitD3D -> ERROR_NOD3DDEVICE\n"));
  texture->Release();
  // The same call succeeds once the texture is gone, so a refused reset leaves the device fit for
  // another try.
  EXPECT_EQ(ReInitD3D(800, 600, 32, 1), 0);
}

TEST_F(DeviceTest, DrawingWithoutVertexBuffersDoesNothing) {
  MakeWindow(0);
  ASSERT_EQ(InitD3D(800, 600, 32, 1), 0);
  pSpriteVB->Release();
  // The pointer is cleared after the release so that later clean-up does not release the buffer a
  // second time.
  pSpriteVB = nullptr;
  pViewportVB->Release();
  pViewportVB = nullptr;
  MainRender.Clear(0xFF000000);
  MainRender.BeginScene();
  MainRender.FillRect(0xFFFFFFFF);
  MainRender.DrawSprite(SpriteRecord{}, 390, 290);
  MainRender.EndScene();
  // The white fill would have covered the centre, so black proves that the draw was skipped and
  // did not crash.
  EXPECT_EQ(Centre(), 0xFF000000u);
}

}  // namespace
