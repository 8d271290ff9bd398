/*
 * Tests what Present does in two set-ups: headless, with chosen frames saved as PNG files, and
 * into an SDL window supplied through host hooks. Each fixture prepares its surroundings before
 * the base fixture creates the device, and releases the device before taking them down again. The
 * headless test reads the captures back and compares them with the cleared colours. The window
 * test follows one device from a window to full screen, through loss of focus, and back.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/env/env.h"
#include "platform/gfx/gfx_host.h"
#include "platform/time/time.h"
#include "tests/platform/gfx/gfx_fixture.h"

namespace {

// The file's bytes and a read position, which libpng's read callback moves forward.
struct PngSource {
  std::vector<uint8_t> bytes;
  size_t at = 0;
};

// Reads an RGB PNG; empty when the file is missing or not a PNG.
std::vector<uint32_t> ReadPng(const std::string& path, int& w, int& h) {
  // w and h are written only once the header has been read, so a missing file leaves the caller's
  // values.
  PngSource src;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) src.bytes.insert(src.bytes.end(), buf, buf + n);
    std::fclose(f);
  }
  if (src.bytes.empty()) return {};
  std::vector<uint32_t> out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, including the callback's own "short file", so a
  // damaged or cut-off file gives an empty result.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  png_set_read_fn(png, &src, [](png_structp p, png_bytep data, png_size_t len) {
    auto* s = static_cast<PngSource*>(png_get_io_ptr(p));
    // Checked before the copy; png_error does not return.
    if (s->at + len > s->bytes.size()) png_error(p, "short file");
    std::memcpy(data, s->bytes.data() + s->at, len);
    s->at += len;
  });
  png_read_info(png, info);
  w = static_cast<int>(png_get_image_width(png, info));
  h = static_cast<int>(png_get_image_height(png, info));
  // No conversions are requested, so rows arrive as stored: three bytes per pixel holds for 8-bit
  // RGB without alpha.
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    png_read_row(png, row.data(), nullptr);
    // Alpha is set to 255 so pixels compare directly with the clear colours: bytes C0 80 40 give
    // 0xFFC08040.
    for (int x = 0; x < w; ++x)
      out.push_back(0xFF000000u | (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2]);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

class HeadlessPresentTest : public gfxtest::DeviceTest {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() / ("gfx_capture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    setenv("BRINDLEMOOR_CAPTURE", dir.c_str(), 1);
    setenv("BRINDLEMOOR_CAPTURE_FRAMES", "2,3", 1);
    setenv("BRINDLEMOOR_FRAME_MS", "20", 1);
    // Comes after the variables are set and before the device is created, so that the new values
    // apply to it.
    plat::env::ResetForTests();
    plat::SetVirtualClock(1000);
    DeviceTest::SetUp();
  }
  // The device goes first, while its settings and capture directory still exist.
  void TearDown() override {
    DeviceTest::TearDown();
    for (const char* v :
         {"BRINDLEMOOR_HEADLESS", "BRINDLEMOOR_CAPTURE", "BRINDLEMOOR_CAPTURE_FRAMES", "BRINDLEMOOR_FRAME_MS"})
      unsetenv(v);
    plat::env::ResetForTests();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(HeadlessPresentTest, CountsFramesAdvancesTheClockAndCapturesChosenFrames) {
  const uint32_t colours[] = {0xFF102030, 0xFFC08040, 0xFF00FF00};
  for (uint32_t c : colours) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, c, 1.0f, 0);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  EXPECT_EQ(plat::gfx::FrameCount(), 3);
  // Each Present moves the virtual clock on by the 20 ms frame time: 1000 + 3 * 20 = 1060.
  EXPECT_EQ(timeGetTime(), 1000u + 3 * 20);
  // Frames are numbered from 1, and the first is not in the "2,3" list.
  EXPECT_FALSE(std::filesystem::exists(dir / "frame_000001.png"));
  for (int n : {2, 3}) {
    int w = 0, h = 0;
    auto px = ReadPng((dir / ("frame_00000" + std::to_string(n) + ".png")).string(), w, h);
    // Must stop the test on failure, since px[0] and px.back() need a non-empty vector.
    ASSERT_EQ(px.size(), 800u * 600u) << n;
    EXPECT_EQ(w, 800);
    // Frame n shows the colour at index n - 1, so frame 2 is 0xFFC08040.
    EXPECT_EQ(px[0], colours[n - 1]);
    EXPECT_EQ(px.back(), colours[n - 1]);
  }
  // The back buffer keeps its content after Present.
  EXPECT_EQ(Pixel(5, 5), colours[2]);
}

// The windowed presenter, with a window of our own. SDL's dummy video driver keeps the test free of a
// display server and of driver libraries.
SDL_Window* g_window = nullptr;
// What the isActive hook answers; a test changes it to act out losing and regaining focus.
bool g_active = true;

class WindowPresentTest : public gfxtest::DeviceTest {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // A skip returns from SetUp before the device exists, but TearDown still runs.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    g_window = SDL_CreateWindow("gfx test", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    if (!g_window) GTEST_SKIP() << "no window: " << SDL_GetError();
    plat::gfx::HostWindowHooks hooks;
    hooks.sdlWindow = [](HWND) { return g_window; };
    hooks.isActive = [](HWND) { return g_active; };
    // Differs from the window's 800 x 600 on purpose of the check below: a width of 640 can only
    // have come from this hook.
    hooks.clientSize = [](HWND, int* w, int* h) {
      *w = 640;
      *h = 480;
      return true;
    };
    // Must be in place before DeviceTest::SetUp, because creating the device already asks for the
    // client size.
    plat::gfx::SetHostWindowHooks(hooks);
    g_active = true;
    DeviceTest::SetUp();
  }
  // The device is released while its window and hooks are still there.
  void TearDown() override {
    DeviceTest::TearDown();
    plat::gfx::SetHostWindowHooks({});
    if (g_window) SDL_DestroyWindow(g_window);
    g_window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

TEST_F(WindowPresentTest, PresentsIntoTheHostWindowAndLosesTheDeviceInFullScreen) {
  EXPECT_EQ(pp.BackBufferWidth, 640u);  // a windowed back buffer of size 0 takes the client area
  EXPECT_NE(SDL_GetRenderer(g_window), nullptr);
  // Compared with a starting value, as earlier tests in the same process may have presented
  // frames.
  long before = plat::gfx::FrameCount();
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(plat::gfx::FrameCount(), before + 1);

  D3DPRESENT_PARAMETERS full{};
  full.BackBufferWidth = 800;
  full.BackBufferHeight = 600;
  full.BackBufferFormat = D3DFMT_R5G6B5;
  full.BackBufferCount = 1;
  full.SwapEffect = D3DSWAPEFFECT_DISCARD;
  full.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  ASSERT_EQ(dev->Reset(&full), D3D_OK);
  // In SDL2 this flag includes the plain full-screen bit, so either kind of full screen passes
  // here, and the check after the return needs both bits clear.
  EXPECT_TRUE(SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  g_active = false;  // focus lost in full screen
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  g_active = true;
  // Getting the focus back is not enough: the device now asks for a Reset before it can be used
  // again.
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // CreateDevice wrote the chosen size into pp, so this asks for a width of 640 rather than 0.
  ASSERT_EQ(dev->Reset(&pp), D3D_OK);  // back to a window
  EXPECT_FALSE(SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  g_active = false;  // a windowed device is never lost
  EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
}

}  // namespace
