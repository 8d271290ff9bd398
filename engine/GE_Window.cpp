/*
 * Creates the main window, windowed or full screen, and offers error and pointer helpers that work
 * on the global hWnd. Create has to run before Show and PointerInClient, while ShowError also
 * works without a window.
 */
#include "engine/GE_Window.h"

#include <cstdio>
#include <cstring>

#include "engine/GE_D3DDevice.h"
#include "platform/debug/debug.h"

HWND hWnd = nullptr;
char WindowTitle[256] = {};
GE_Window Window;

int GE_Window::Create(const char* className, HINSTANCE instance, WNDPROC proc, int x, int y, int width, int height,
                      int iconId) {
  // Serves as both class name and caption, and ClassRecord points into this buffer. Names over 255
  // characters are cut.
  std::snprintf(WindowTitle, sizeof(WindowTitle), "%s", className);
  hWnd = nullptr;
  ClassRecord = WNDCLASSA{};
  ClassRecord.lpfnWndProc = proc;
  ClassRecord.hInstance = instance;
  ClassRecord.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(static_cast<WORD>(iconId & 0xFFFF)));
  ClassRecord.hCursor = LoadCursorA(instance, IDC_ARROW);  // the program has no cursor resources: null
  ClassRecord.lpszClassName = WindowTitle;
  if (!FullScreen) {
    ClassRecord.style = CS_OWNDC;
    RegisterClassA(&ClassRecord);
    hWnd = CreateWindowExA(0, WindowTitle, WindowTitle, WS_OVERLAPPEDWINDOW, x, y, width, height, GetDesktopWindow(),
                           nullptr, instance, nullptr);
    if (hWnd) {
      RECT client{};
      GetClientRect(hWnd, &client);
      // Adds the frame's size to the wanted client size: for width 800 and a client 784 wide, 2 *
      // 800 - 784 = 816, which leaves 800 inside.
      MoveWindow(hWnd, 0, 0, 2 * width - client.right, 2 * height - client.bottom, TRUE);
    }
  } else {
    ClassRecord.style = CS_HREDRAW | CS_VREDRAW;
    ClassRecord.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassA(&ClassRecord);
    hWnd = CreateWindowExA(WS_EX_TOPMOST, WindowTitle, WindowTitle, WS_POPUP | WS_VISIBLE, 0, 0,
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), GetDesktopWindow(), nullptr,
                           instance, nullptr);
    ShowCursor(FALSE);
  }
  return hWnd != nullptr;
}

void GE_Window::Show() {
  ShowWindow(hWnd, SW_SHOWDEFAULT);
  UpdateWindow(hWnd);
}

void GE_Window::ShowError(const char* text) {
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  // ShowCursor keeps a count, so one TRUE balances the FALSE of full-screen creation.
  ShowCursor(TRUE);
  OutputDebugStringA(text);
  OutputDebugStringA("\n");
  // Before the window exists (a start-up failure) the box has no title of its own.
  MessageBoxA(hWnd, text, WindowTitle[0] ? WindowTitle : nullptr, MB_OK);
}

POINT GE_Window::PointerInClient() {
  POINT p{}, origin{0, 0};
  GetCursorPos(&p);
  // Converts the client corner to screen coordinates. With the pointer left of or above it, the
  // result is negative.
  ClientToScreen(hWnd, &origin);
  return POINT{p.x - origin.x, p.y - origin.y};
}
