// Shows the back buffer: in the SDL window behind the focus window (one streaming texture scaled with
// its aspect kept), or headless, where frames are only counted. Either way chosen frames can be
// written as PNG files.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/d3d8types.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace plat::gfx {

class Presenter {
 public:
  Presenter() = default;
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Called at device creation and at every Reset.
  void Configure(HWND focus, const D3DPRESENT_PARAMETERS& pp);
  void Present(const uint8_t* bits, int pitch, int width, int height, bool r565);

 private:
  void Release();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool ownRenderer_ = false;
  SDL_Texture* texture_ = nullptr;
  int texW_ = 0, texH_ = 0;
  bool tex565_ = false;
};

// Encodes 0xFFRRGGBB pixels as an RGB PNG file. False when it cannot be written.
bool WritePng(const std::string& path, const uint32_t* argb, int width, int height);

// Process-wide frame counter and host hooks, shared by every device.
long NextFrameNumber();
// One frame gone by: counted, and headless the virtual clock moves on by a frame's time. Present counts
// the frames it shows; the device counts those it cannot show while it is lost, so scripted time goes on.
long CountFrame();

}  // namespace plat::gfx
