/*
 * Shows finished frames through an SDL renderer, writes selected ones as PNG, and holds the frame
 * counter and host hooks shared by the process. The hooks have to be set before Configure, which
 * uses them to find the window and then obtains a renderer. Present counts the frame first, then
 * captures it, and only then draws, so counting and capture also work when there is no renderer.
 * The texture is made in Present, once the frame's size and format are known.
 */
#include "platform/gfx/presenter.h"

#include <SDL.h>
#include <png.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/gfx/formats.h"
#include "platform/gfx/gfx_host.h"
#include "platform/time/time.h"

namespace plat::gfx {

namespace {
std::atomic<long> g_frames{0};
HostWindowHooks g_hooks;
}  // namespace

void SetHostWindowHooks(const HostWindowHooks& hooks) { g_hooks = hooks; }
const HostWindowHooks& HostHooks() { return g_hooks; }
long FrameCount() { return g_frames.load(); }
// Returns the value after the increment, so the first frame is number 1 and concurrent callers get
// different numbers.
long NextFrameNumber() { return ++g_frames; }
void ResetFrameCount() { g_frames.store(0); }

// Gives an empty rectangle if a size is zero or negative. For 640 x 480 in 1920 x 1080, 1920 * 480
// exceeds 1080 * 640, so the height is filled: w = 1080 * 640 / 480 = 1440 and x = 240. The 64-bit
// products avoid overflow, and truncation keeps the result within the host.
PictureRect FitPicture(int picW, int picH, int hostW, int hostH) {
  PictureRect r;
  if (picW <= 0 || picH <= 0 || hostW <= 0 || hostH <= 0) return r;
  // Compared as products, so a host of exactly the picture's aspect has no bars and no rounding.
  if (int64_t{hostW} * picH <= int64_t{hostH} * picW) {
    r.w = hostW;
    r.h = static_cast<int>(int64_t{hostW} * picH / picW);
  } else {
    r.h = hostH;
    r.w = static_cast<int>(int64_t{hostH} * picW / picH);
  }
  r.x = (hostW - r.w) / 2;
  r.y = (hostH - r.h) / 2;
  return r;
}

Presenter::~Presenter() { Release(); }

// The texture goes first because destroying a renderer also frees its textures. A renderer that
// was found on the window rather than created here is left alone, and the window itself is never
// destroyed here. Safe to repeat, since the pointers are cleared.
void Presenter::Release() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (renderer_ && ownRenderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  ownRenderer_ = false;
  window_ = nullptr;
}

void Presenter::Configure(HWND focus, const D3DPRESENT_PARAMETERS& pp) {
  Release();
  // Reported before the headless check, so the window layer learns the picture size even when
  // nothing is shown.
  if (g_hooks.pictureSize)
    g_hooks.pictureSize(focus, static_cast<int>(pp.BackBufferWidth), static_cast<int>(pp.BackBufferHeight));
  if (plat::env::Headless() || !g_hooks.sdlWindow) return;
  window_ = g_hooks.sdlWindow(focus);
  if (!window_) return;
  SDL_SetWindowFullscreen(window_, pp.Windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  bool vsync = pp.Windowed || pp.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
  // SDL allows one renderer per window, so an existing one is reused and ownership is taken only
  // of one created here.
  renderer_ = SDL_GetRenderer(window_);
  if (!renderer_) {
    renderer_ = SDL_CreateRenderer(window_, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    ownRenderer_ = renderer_ != nullptr;
  }
  if (!renderer_) {
    window_ = nullptr;
    return;
  }
  // Set again because a reused renderer was not created with the flags chosen above.
  SDL_RenderSetVSync(renderer_, vsync ? 1 : 0);
  // No logical size: SDL would then rewrite the pointer's coordinates behind the window layer's back.
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
}

// Headless time advances only through calls like this one, by a fixed step per frame, so it does
// not depend on how fast frames are drawn.
long CountFrame() {
  long frame = NextFrameNumber();
  if (plat::env::Headless()) plat::AdvanceVirtualClock(static_cast<uint32_t>(plat::env::FrameMs()));
  return frame;
}

void Presenter::Present(const uint8_t* bits, int pitch, int width, int height, bool r565) {
  long frame = CountFrame();

  const std::string& dir = plat::env::CaptureDir();
  if (!dir.empty() && plat::env::CaptureFrameWanted(frame)) {
    // Repacked row by row because pitch is in bytes and may include padding. The unused top byte
    // of 32-bit pixels is forced to opaque.
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * pitch;
      for (int x = 0; x < width; ++x)
        argb[static_cast<size_t>(y) * width + x] = r565 ? Rgb565ToArgb(reinterpret_cast<const uint16_t*>(row)[x])
                                                        : (reinterpret_cast<const uint32_t*>(row)[x] | 0xFF000000u);
    }
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06ld.png", frame);
    WritePng(dir + name, argb.data(), width, height);
  }

  if (!renderer_) return;
  // After Release the null texture forces a new one, even if the remembered size and format still
  // match.
  if (!texture_ || texW_ != width || texH_ != height || tex565_ != r565) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, r565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888,
                                 SDL_TEXTUREACCESS_STREAMING, width, height);
    texW_ = width;
    texH_ = height;
    tex565_ = r565;
    if (!texture_) return;
  }
  SDL_UpdateTexture(texture_, nullptr, bits, pitch);
  int outW = 0, outH = 0;
  // Asked for every frame, so a resized window is followed without another Configure.
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return;
  const PictureRect fit = FitPicture(width, height, outW, outH);
  const SDL_Rect target{fit.x, fit.y, fit.w, fit.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clearing paints the bars around the picture, which the copy below does not cover.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

namespace {
void PngAppend(png_structp png, png_bytep data, png_size_t len) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + len);
}
void PngFlush(png_structp) {}
}  // namespace

// The whole image is encoded in memory before the file is opened, so an encoding error leaves an
// existing file untouched.
bool WritePng(const std::string& path, const uint32_t* argb, int width, int height) {
  std::vector<uint8_t> encoded;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this setjmp. Both vectors are constructed before it,
  // so the early return still frees them.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &encoded, PngAppend, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c = argb[static_cast<size_t>(y) * width + x];
      // PNG wants red first, and the alpha byte is dropped.
      row[x * 3] = static_cast<uint8_t>(c >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  plat::fs::File f = plat::fs::Open(path, plat::fs::OpenMode::Write);
  if (!f) return false;
  return std::fwrite(encoded.data(), 1, encoded.size(), f.get()) == encoded.size();
}

}  // namespace plat::gfx
