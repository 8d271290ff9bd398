// The real executable, run headless (and under Xvfb when it is there) on a minimal game folder.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace {

constexpr const char* kConfig =
    "[CONFIG]\r\nFullScreen=0\r\nLoadingLog=0\r\nD3DManaged=1\r\nDepth=32\r\nVsync=1\r\nShowFPS=%d\r\n"
    "DebugCheats=0\r\nDefaultVolumeMusic=100\r\nDefaultVolumeSound=70\r\nShowHints=1\r\n";
std::string ConfigWithFps(int show) {
  char text[512];
  std::snprintf(text, sizeof text, kConfig, show);
  return text;
}

// Each piece appears, in this order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
  size_t at = 0;
  for (const std::string& p : pieces) {
    size_t found = text.find(p, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << p << "\n" << text;
    at = found + p.size();
  }
}

TEST_F(ProgramTest, HeadlessRunOfHundredFramesShutsDownCleanly) {
  ASSERT_EQ(Run("BRINDLEMOOR_HEADLESS=1 BRINDLEMOOR_FRAMES=100"), 0);
  const std::string dashes(47, '-');
  ExpectInOrder(
      Log(),
      {"Started: ", "\n\n", std::string(52, '=') + "\nBrindlemoor\n" + std::string(52, '='),
       "Music & Sounds Loading   OK\n\n", dashes + "\nInitD3D\n" + dashes, "InitD3D -> Direct3DCreate8   OK\n",
       "InitD3D -> Windowed = TRUE\n", "InitD3D -> pD3D-> CreateDevice   OK\n\n", "MaxTextureSize: 2048 x 2048\n",
       "InitD3D -> InitScene   OK\n", "InitD3D -> CreateVB   OK\n", "InitD3D -> CreateSystemFont   OK\n\n",
       dashes + "\nCleanup\n" + dashes, "pSystemFont -> Release\n", "pSpriteVB -> Release\n",
       "pViewportVB -> Release\n", "pd3dDevice -> Release\n", "pD3D -> Release\n", "\nFinished: "});
  EXPECT_TRUE(stdfs::exists(settings / "Corvendelle" / "Plunkerbay" / "data.zqp"));
}

TEST_F(ProgramTest, ALoadingScreenPositionPastAnyScreenIsHeldAndNamedInTheLog) {
  WriteFile(root / "Data" / "Config" / "MenuSurfaces.ini", "[Name]\r\nXpos=-2147483648\r\nYpos=2147483647\r\n");
  EXPECT_EQ(Run("BRINDLEMOOR_HEADLESS=1 BRINDLEMOOR_FRAMES=3"), 0) << ReadFile(dir / "stderr.txt");
  const std::string log = Log();
  EXPECT_NE(log.find("Data\\Config\\MenuSurfaces.ini: [Name] Xpos = -2147483648 is out of range; -1000000 is used"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Ypos = 2147483647"), std::string::npos) << log;
}

TEST_F(ProgramTest, MissingMenuPackEndsStartUpWithAnErrorBox) {
  stdfs::remove(root / "packs" / "formenu.kq");
  ASSERT_EQ(Run("BRINDLEMOOR_HEADLESS=1 BRINDLEMOOR_FRAMES=10 BRINDLEMOOR_DEBUG=1"), 1);
  std::string log = Log();
  EXPECT_NE(log.find("InitApp   FAILED"), std::string::npos) << log;
  EXPECT_EQ(log.find("InitD3D"), std::string::npos);
  // The box, and before it its debugger copy, each a line of its own.
  EXPECT_NE(ReadFile(dir / "stderr.txt").find("Can't load - packs\\formenu.kq\nBrindlemoor: Can't load - packs"),
            std::string::npos)
      << ReadFile(dir / "stderr.txt");
}

TEST_F(ProgramTest, ScriptedCloseAndMinimiseEndTheLoop) {
  // Minimised from frame 3, a close arrives while the loop waits for messages: no frame runs in between.
  WriteFile(dir / "input.txt", "3 minimise\n3 close\n");
  ASSERT_EQ(
      Run("BRINDLEMOOR_HEADLESS=1 BRINDLEMOOR_FRAMES=1000 BRINDLEMOOR_INPUT='" + (dir / "input.txt").string() + "'"),
      0);
  EXPECT_NE(Log().find("\nFinished: "), std::string::npos);
}

// The RGBA pixels of the one PNG captured into `folder`, with its width; empty when there is not one.
std::vector<uint8_t> CapturedPixels(const stdfs::path& folder, uint32_t& width) {
  std::vector<stdfs::path> files;
  for (const auto& e : stdfs::directory_iterator(folder)) files.push_back(e.path());
  if (files.size() != 1) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, files[0].c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = image.width;
  return pixels;
}

TEST_F(ProgramTest, FrameRateTextAtFiveFive) {
  // The same frame of the menu, after the logo sequence, with and without the frame rate: only the corner
  // at (5, 5) differs.
  std::vector<uint8_t> frames[2];
  uint32_t width = 0;
  for (int show : {0, 1}) {
    settings = dir / ("settings" + std::to_string(show));
    UseGameFolder(ConfigWithFps(show));
    stdfs::path shots = dir / ("shots" + std::to_string(show));
    stdfs::create_directories(shots);
    ASSERT_EQ(
        Run("BRINDLEMOOR_HEADLESS=1 BRINDLEMOOR_FRAMES=2000 BRINDLEMOOR_CAPTURE_FRAMES=1999 BRINDLEMOOR_CAPTURE='" +
            shots.string() + "'"),
        0);
    frames[show] = CapturedPixels(shots, width);
    ASSERT_FALSE(frames[show].empty());
  }
  ASSERT_EQ(frames[0].size(), frames[1].size());
  int corner = 0, elsewhere = 0;
  for (size_t i = 0; i < frames[0].size(); i += 4) {
    const size_t x = (i / 4) % width, y = (i / 4) / width;
    const bool differs = std::memcmp(&frames[0][i], &frames[1][i], 3) != 0;
    (x < 80 && y < 30 ? corner : elsewhere) += differs;
  }
  EXPECT_GT(corner, 20);
  EXPECT_EQ(elsewhere, 0);
}

TEST_F(ProgramTest, RealWindowUnderXvfb) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // A picture missing from the data would open a modal box in a real window: the whole data set is used.
  UseGameFolder();
  // Leaks inside the display libraries are theirs, not ours (sanitizer builds report them at exit).
  ASSERT_EQ(Run("SDL_AUDIODRIVER=dummy BRINDLEMOOR_FRAMES=30 LSAN_OPTIONS=suppressions=" BM_SOURCE_DIR
                "/tests/platform/win/lsan.supp",
                "xvfb-run -a -s '-screen 0 1024x768x24'"),
            0);
  ExpectInOrder(Log(),
                {"InitD3D -> Windowed = TRUE\n", "InitD3D -> CreateVB   OK\n", "pD3D -> Release\n", "\nFinished: "});
}

// The pixel (x, y) of an XWD screen dump of 32 bits per pixel, as 0xRRGGBB.
uint32_t XwdPixel(const std::string& xwd, int x, int y) {
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(xwd[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(xwd[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(xwd[at + 2])) << 8 | static_cast<uint8_t>(xwd[at + 3]);
  };
  if (xwd.size() < 0x50) return 0xFFFFFFFFu;
  size_t at = be32(0) + be32(0x4C) * 12 + static_cast<size_t>(y) * be32(0x30) + static_cast<size_t>(x) * 4;
  if (at + 4 > xwd.size()) return 0xFFFFFFFFu;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(xwd[at + i]);
  return v & 0xFFFFFFu;
}

TEST_F(ProgramTest, RealWindowShowsTheFrameAndEndsOnAClose) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // Running frames without a limit, the screen is copied from the server's own frame buffer, then the
  // program is asked to close (a terminate signal closes the window) and must end cleanly.
  UseGameFolder();
  stdfs::create_directories(dir / "fb");
  const std::string log = (settings / "Corvendelle" / "Plunkerbay" / "plunkerbay.log").string();
  WriteFile(dir / "run.sh", "'" BM_BINARY_DIR "/game/brindlemoor' 2>'" + (dir / "stderr.txt").string() +
                                "' & pid=$!\n"
                                "for i in $(seq 1 300); do grep -q 'CreateSystemFont   OK' '" +
                                log +
                                "' 2>/dev/null && break; sleep 0.1; done\n"
                                "sleep 3\ncp '" +
                                (dir / "fb" / "Xvfb_screen0").string() + "' '" + (dir / "shot.xwd").string() +
                                "'\nkill -TERM $pid\nwait $pid\n");
  std::string cmd = "env BRINDLEMOOR_ROOT='" + root.string() + "' BRINDLEMOOR_SETTINGS='" + settings.string() +
                    "' SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" BM_SOURCE_DIR
                    "/tests/platform/win/lsan.supp xvfb-run -a -s '-screen 0 1024x768x24 -fbdir " +
                    (dir / "fb").string() + "' sh '" + (dir / "run.sh").string() + "'";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(Log().find("\nFinished: "), std::string::npos);
  // The window's client area at the screen's corner shows a picture (the loading screen or the menu), not
  // one flat colour; beyond the 800 x 600 window the screen stays as the server made it.
  std::string shot = ReadFile(dir / "shot.xwd");
  std::set<uint32_t> colours;
  for (int y = 0; y < 600; y += 7)
    for (int x = 0; x < 800; x += 7) colours.insert(XwdPixel(shot, x, y));
  colours.erase(0xFFFFFFFFu);
  EXPECT_GT(colours.size(), 8u);
  EXPECT_EQ(XwdPixel(shot, 900, 700), XwdPixel(shot, 1000, 740));
}

}  // namespace
