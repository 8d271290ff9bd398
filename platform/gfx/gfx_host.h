// How the window layer and the device meet. The window layer registers these hooks once (before the
// game creates its device); the device reads them when it is created, reset, tested or presented.
#pragma once

#include "platform/wintypes.h"

struct SDL_Window;

namespace plat::gfx {

struct HostWindowHooks {
  // The SDL window behind a window handle; null when there is none (headless, or an unknown handle).
  SDL_Window* (*sdlWindow)(HWND hwnd) = nullptr;
  // True while the window has the focus and is not minimised. A full-screen device is lost otherwise.
  bool (*isActive)(HWND hwnd) = nullptr;
  // The client area; used for a windowed back buffer of size 0. False when unknown (800 x 600 is used).
  bool (*clientSize)(HWND hwnd, int* width, int* height) = nullptr;
};

void SetHostWindowHooks(const HostWindowHooks& hooks);

// Frames presented so far by any device in this process (headless and windowed alike). The window layer
// closes the headless window once this reaches BRINDLEMOOR_FRAMES.
long PresentedFrameCount();

}  // namespace plat::gfx
