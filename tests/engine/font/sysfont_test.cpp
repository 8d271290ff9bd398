/*
 * Checks how the global system font is created, released and recreated, and how the frame-rate
 * text is drawn with it, on a recording device. The fixture puts its own device and an open log
 * behind pd3dDevice and pLog before each test. The GDI font and the font object have separate
 * lives: ReleaseSystemFont drops the object and keeps SystemHFont, which lasts until
 * DeleteSystemHFont.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/GE_D3DDevice.h"
#include "engine/GE_Log.h"
#include "engine/GE_Render.h"
#include "imagelib/SystemFont.h"
#include "tests/imagelib/sysfont/fake_device.h"

namespace {

namespace stdfs = std::filesystem;

class SystemFontHookup : public ::testing::Test {
 protected:
  fake::Device device;
  GE_Log log;
  // The process id keeps two runs at the same time from writing to one log.
  stdfs::path logPath = stdfs::temp_directory_path() / ("bm_sysfont_" + std::to_string(::getpid()) + ".log");
  void SetUp() override {
    pd3dDevice = &device;
    log.Open(logPath.string());
    pLog = &log;
  }
  void TearDown() override {
    // The font goes while the device and the log are still in place, because ReleaseSystemFont
    // writes a log line.
    ReleaseSystemFont();
    DeleteSystemHFont();
    pLog = nullptr;
    log.Close();
    stdfs::remove(logPath);
    pd3dDevice = nullptr;
  }
  std::string LogText() {
    std::ifstream in(logPath);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(SystemFontHookup, TheGdiFontIsMadeOnceAndOutlivesEachFontObject) {
  ASSERT_EQ(CreateSystemFont(), D3D_OK);
  HFONT first = SystemHFont;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(pSystemFont, nullptr);
  LOGFONTA lf{};
  ASSERT_EQ(pSystemFont->GetLogFont(&lf), D3D_OK);
  EXPECT_STREQ(lf.lfFaceName, "Verdana");
  EXPECT_EQ(lf.lfHeight, 12);
  EXPECT_EQ(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfPitchAndFamily, 0x20);
  EXPECT_EQ(lf.lfCharSet, 0);

  // What a device re-initialisation does: release, then create again on the same GDI font.
  ReleaseSystemFont();
  EXPECT_EQ(pSystemFont, nullptr);
  ASSERT_EQ(CreateSystemFont(), D3D_OK);
  EXPECT_EQ(SystemHFont, first);
  SystemFont* before = pSystemFont;
  GE_D3DDevice::RecreateSystemFont();
  EXPECT_NE(pSystemFont, nullptr);
  EXPECT_EQ(pSystemFont->Rasterizer->RefCount, 1u);
  (void)before;
  EXPECT_EQ(SystemHFont, first);

  ReleaseSystemFont();
  GE_D3DDevice::RecreateSystemFont();  // nothing to recreate
  EXPECT_EQ(pSystemFont, nullptr);
  ReleaseSystemFont();
  // Back to the starting count, so no font object still holds the device.
  EXPECT_EQ(device.refs, 1);
  EXPECT_EQ(device.liveTextures, 0);
  DeleteSystemHFont();
  EXPECT_EQ(SystemHFont, nullptr);
  // GetObjectA returns 0 for a handle that no longer names an object, which shows that the GDI
  // font itself is gone and not just the global.
  EXPECT_EQ(GetObjectA(first, sizeof(lf), &lf), 0);

  std::string text = LogText();
  size_t lines = 0;
  for (size_t at = 0; (at = text.find("pSystemFont -> Release\n", at)) != std::string::npos; ++at) ++lines;
  // The three lines come from the direct ReleaseSystemFont calls above, the last made with no font
  // present; RecreateSystemFont adds none.
  EXPECT_EQ(lines, 3u);  // logged whether or not the font existed
}

TEST_F(SystemFontHookup, WithoutADeviceThereIsNoFontObject) {
  pd3dDevice = nullptr;
  EXPECT_TRUE(FAILED(CreateSystemFont()));
  EXPECT_EQ(pSystemFont, nullptr);
  GE_Render r;
  r.DrawFps(5, 5, 0xFFFFFFFF);  // draws nothing, and does not fail
}

TEST_F(SystemFontHookup, FrameRateTextIsDrawnAtItsPositionInTheCallersColour) {
  ASSERT_EQ(CreateSystemFont(), D3D_OK);
  GE_Render r;
  // Set to 1 beforehand so that both the change to 0 during the draw and the return to 1 can be
  // seen.
  device.SetRenderState(D3DRS_ZENABLE, 1);
  r.DrawFps(5, 5, 0xFFFFFFFF);
  ASSERT_FALSE(device.draws.empty());
  const fake::Draw& d = device.draws[0];
  // 5 - 0.5: Direct3D 8 needs the half-pixel shift to line texels up with pixels.
  EXPECT_FLOAT_EQ(d.vertices[0].x, 4.5f);
  EXPECT_FLOAT_EQ(d.vertices[0].y, 4.5f);
  EXPECT_FLOAT_EQ(d.vertices[2].y - d.vertices[0].y, 12.0f);  // one line of the 12-pixel cell
  EXPECT_EQ(d.vertices[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(d.state.at({0, D3DRS_ZENABLE}), 0u);
  EXPECT_EQ(device.Get(0, D3DRS_ZENABLE), 1u);  // Begin and End restored the caller's state
}

}  // namespace
