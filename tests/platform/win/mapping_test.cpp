// The pointer's way back from a host window of any size into the picture, on SDL's dummy video driver: the
// window layer with a real SDL window but no display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/gfx_host.h"
#include "platform/win/host.h"
#include "platform/win/win.h"

namespace {

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(PictureFit, LargestRectangleOfThePicturesAspectCentred) {
  struct Case {
    int hostW, hostH;
    plat::gfx::PictureRect want;
  } cases[] = {{800, 600, {0, 0, 800, 600}},     {1600, 1200, {0, 0, 1600, 1200}}, {1000, 500, {167, 0, 666, 500}},
               {1280, 1024, {0, 32, 1280, 960}}, {1024, 768, {0, 0, 1024, 768}},   {0, 600, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    const plat::gfx::PictureRect r = plat::gfx::FitPicture(800, 600, c.hostW, c.hostH);
    EXPECT_EQ(r.x, c.want.x) << c.hostW << "x" << c.hostH;
    EXPECT_EQ(r.y, c.want.y) << c.hostW << "x" << c.hostH;
    EXPECT_EQ(r.w, c.want.w) << c.hostW << "x" << c.hostH;
    EXPECT_EQ(r.h, c.want.h) << c.hostW << "x" << c.hostH;
  }
}

TEST(WindowScale, LargestWholeMultipleThatFitsTheUsableArea) {
  struct Case {
    int usableW, usableH, want;
  } cases[] = {{1280, 1024, 1}, {1920, 1040, 1}, {1600, 1200, 2}, {2560, 1400, 2}, {3840, 2120, 3}, {640, 480, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(plat::win::WindowScale(c.usableW, c.usableH, 800, 600), c.want) << c.usableW << "x" << c.usableH;
}

class DummyWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("BRINDLEMOOR_HEADLESS");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    plat::win::ResetForTests();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Brindlemoor";
    RegisterClassA(&wc);
    hwnd = CreateWindowExA(0, "Brindlemoor", "Brindlemoor", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, GetDesktopWindow(),
                           nullptr, wc.hInstance, nullptr);
    if (!hwnd) GTEST_SKIP() << "no dummy video: " << SDL_GetError();
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    UpdateWindow(hwnd);
    sdl = plat::win::SdlWindowOf(hwnd);
    ASSERT_NE(sdl, nullptr);
  }
  void TearDown() override {
    plat::win::ResetForTests();
    unsetenv("SDL_VIDEODRIVER");
  }

  // A move the host reports in window pixels; the messages it leaves are taken.
  MSG Move(int x, int y, int dx, int dy) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = SDL_GetWindowID(sdl);
    ev.motion.x = x;
    ev.motion.y = y;
    ev.motion.xrel = dx;
    ev.motion.yrel = dy;
    SDL_PushEvent(&ev);
    MSG last{}, m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_MOUSEMOVE) last = m;
      DispatchMessageA(&m);
    }
    return last;
  }

  HWND hwnd = nullptr;
  SDL_Window* sdl = nullptr;
};

TEST_F(DummyWindow, ThePointerComesBackInPicturePixelsAtEverySize) {
  RECT rc{};
  ASSERT_TRUE(GetClientRect(hwnd, &rc));
  EXPECT_EQ(rc.right, 800) << "the client area is the picture's, whatever the window's size";
  struct Case {
    const char* name;
    int hostW, hostH;
    int x, y;          // where the host reports the pointer, in window pixels
    int wantX, wantY;  // the picture pixel under it
    int dx, wantDx;    // a motion in window pixels and in picture pixels
  } cases[] = {
      {"1x", 800, 600, 799, 599, 799, 599, 10, 10},
      {"2x", 1600, 1200, 801, 601, 400, 300, 20, 10},
      {"2x corner", 1600, 1200, 1599, 1199, 799, 599, 2, 1},
      {"stretched 1024 x 768", 1024, 768, 512, 384, 400, 300, 32, 25},
      {"pillar-boxed 1000 x 500", 1000, 500, 500, 250, 400, 300, 10, 12},
      {"on the left bar", 1000, 500, 100, 250, -81, 300, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_SetWindowSize(sdl, c.hostW, c.hostH);
    const int64_t before = plat::win::HostInput().motionX;
    const MSG m = Move(c.x, c.y, c.dx, 0);
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    ASSERT_TRUE(ScreenToClient(hwnd, &p));
    EXPECT_EQ(p.x, c.wantX);
    EXPECT_EQ(p.y, c.wantY);
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(m.lParam), c.wantX);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), c.wantY);
    // Relative motion is picture pixels too; fractions are kept for the next motion.
    EXPECT_EQ(plat::win::HostInput().motionX - before, c.wantDx);
  }
}

}  // namespace
