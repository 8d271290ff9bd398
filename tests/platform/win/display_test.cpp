// A real window on a display (run under Xvfb by CTest when it is installed); skipped without one.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/win/host.h"
#include "platform/win/win.h"

namespace {

std::vector<UINT> g_messages;

// Records each message before handling it. WM_CLOSE is answered here rather than by the default
// handler, which would destroy the window; the window therefore lasts until the explicit
// DestroyWindow.
LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_messages.push_back(message);
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(DisplayWindow, OpensShowsAndClosesOnTheHostsClose) {
  unsetenv("BRINDLEMOOR_HEADLESS");
  plat::win::ResetForTests();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();

  WNDCLASSA wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = &Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "Brindlemoor";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND h = CreateWindowExA(0, "Brindlemoor", "Brindlemoor", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, GetDesktopWindow(),
                           nullptr, wc.hInstance, nullptr);
  ASSERT_NE(h, nullptr);
  SDL_Window* sdl = plat::win::SdlWindowOf(h);
  ASSERT_NE(sdl, nullptr);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);

  RECT rc{};
  ASSERT_TRUE(GetClientRect(h, &rc));
  // Adds the frame's size to the request: if a window 800 wide has a client width of 790, asking
  // for 1600 - 790 = 810 gives a client width of 800.
  ASSERT_TRUE(MoveWindow(h, 0, 0, 2 * 800 - rc.right, 2 * 600 - rc.bottom, TRUE));
  ASSERT_TRUE(GetClientRect(h, &rc));
  EXPECT_EQ(rc.right, 800);
  EXPECT_EQ(rc.bottom, 600);

  ShowWindow(h, SW_SHOWDEFAULT);
  UpdateWindow(h);
  ASSERT_FALSE(g_messages.empty());
  // The first recorded message must be the activation, so none may reach Proc while the window is
  // being created.
  EXPECT_EQ(g_messages.front(), WM_ACTIVATE);
  EXPECT_TRUE(plat::win::IsForeground(h));

  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = SDL_WINDOWEVENT_CLOSE;
  ev.window.windowID = SDL_GetWindowID(sdl);
  ASSERT_EQ(SDL_PushEvent(&ev), 1);

  // GetMessage blocks on host events until the close has gone round to WM_QUIT.
  MSG m;
  int taken = 0;
  // GetMessageA returns 0 on WM_QUIT and leaves that message in m for the check below. The cap of
  // 1000 ends the loop if messages keep arriving without a quit.
  while (GetMessageA(&m, nullptr, 0, 0) && ++taken < 1000) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(m.message, WM_QUIT);
  bool closed = false;
  for (UINT msg : g_messages) closed |= msg == WM_CLOSE;
  EXPECT_TRUE(closed);

  EXPECT_TRUE(DestroyWindow(h));
  EXPECT_TRUE(UnregisterClassA("Brindlemoor", wc.hInstance));
  plat::win::ResetForTests();
}

}  // namespace
