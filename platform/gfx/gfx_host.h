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
  // The picture the device presents into the window from now on (its back buffer's size): the window's
  // client coordinates are this picture's pixels, whatever size the host window has.
  void (*pictureSize)(HWND hwnd, int width, int height) = nullptr;
};

// Where a picture of picW x picH is shown in a host area of hostW x hostH: the largest rectangle of the
// picture's aspect that fits, centred, with bars on the other sides. Both the presenter and the pointer's
// way back into the picture use it, so a click lands on what is drawn under it.
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
};
PictureRect FitPicture(int picW, int picH, int hostW, int hostH);

void SetHostWindowHooks(const HostWindowHooks& hooks);

// Frames gone by in this process (headless and windowed alike): every Present, and every check of a lost
// device, which presents nothing. The window layer moves the headless script on by it and closes the
// headless window once it reaches BRINDLEMOOR_FRAMES.
long FrameCount();

}  // namespace plat::gfx
