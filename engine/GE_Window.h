// The first class of the engine chain: the main window. The handle and title are process-wide, so every
// object of the chain shows its errors over the same window.
#pragma once

#include "platform/win/win.h"

extern HWND hWnd;
extern char WindowTitle[256];

class GE_Window {
 public:
  // Registers the class and creates the main window (full screen or windowed by FullScreen); the client
  // area of a window is exactly width x height. Returns nonzero when a window was made.
  int Create(const char* className, HINSTANCE instance, WNDPROC proc, int x, int y, int width, int height, int iconId);
  void Show();
  // Arrow pointer, visible; the text to the debugger output; a modal box captioned with the window title.
  static void ShowError(const char* text);
  // The system pointer over the main window's client area, in the game's screen pixels at every window
  // size and in full screen.
  static POINT PointerInClient();

  WNDCLASSA ClassRecord{};
};

extern GE_Window Window;
