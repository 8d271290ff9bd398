// Shared by the tests that draw through the headless software device: a temporary game folder, the main
// window and the device made on it, and small DDS pictures written into that folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/GE_D3DDevice.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/gfx/gfx_test.h"

namespace testsupport {

inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An uncompressed A8R8G8B8 DDS file of w x h pixels from pixel(x, y).
inline std::vector<uint8_t> MakeDds(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
  std::vector<uint8_t> b = {'D', 'D', 'S', ' '};
  // Header: caps, height, width, pitch and pixel format present; no mip levels.
  for (uint32_t v :
       {124u, 0x100Fu, static_cast<uint32_t>(h), static_cast<uint32_t>(w), static_cast<uint32_t>(w * 4), 0u, 0u})
    Put32(b, v);
  for (int i = 0; i < 11; ++i) Put32(b, 0);
  // Pixel format: RGB with alpha, 32 bits, the A8R8G8B8 masks; caps: a texture.
  for (uint32_t v : {32u, 0x41u, 0u, 32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, 0x1000u, 0u, 0u, 0u, 0u})
    Put32(b, v);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Put32(b, pixel(x, y));
  return b;
}

inline std::vector<uint8_t> SolidDds(int w, int h, uint32_t argb) {
  return MakeDds(w, h, [argb](int, int) { return argb; });
}

// A game folder in the temporary directory with the main window and a headless device on it. Make one per
// test suite (SetUpTestSuite) and destroy it in TearDownTestSuite.
class HeadlessGame {
 public:
  explicit HeadlessGame(const std::string& name) {
    root_ = std::filesystem::temp_directory_path() / ("bm_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    setenv("BRINDLEMOOR_ROOT", root_.c_str(), 1);
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    plat::env::ResetForTests();
    FullScreen = 0;
    D3DManaged = 1;
    ok_ = Window.Create("Brindlemoor", GetModuleHandleA(nullptr), DefWindowProcA, 0, 0, 800, 600, 101) &&
          InitD3D(800, 600, 32, 0) == 0;
  }
  ~HeadlessGame() {
    Cleanup();
    DestroyWindow(hWnd);
    hWnd = nullptr;
    std::filesystem::remove_all(root_);
  }
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  bool Ok() const { return ok_; }
  const std::filesystem::path& Root() const { return root_; }

  // Writes a file under the game folder (a game path: backslashes and any case), making its folders.
  static bool Write(const std::string& gamePath, const std::vector<uint8_t>& bytes) {
    size_t slash = gamePath.find_last_of("\\/");
    if (slash != std::string::npos && !plat::fs::CreateDirectories(gamePath.substr(0, slash))) return false;
    return plat::fs::AtomicReplace(gamePath, bytes.data(), bytes.size());
  }
  static bool WriteText(const std::string& gamePath, const std::string& text) {
    return Write(gamePath, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // The back buffer's pixel as opaque ARGB.
  static uint32_t At(int x, int y) { return plat::gfx::test::ReadBackBuffer(pd3dDevice)[y * 800 + x] | 0xFF000000u; }

 private:
  std::filesystem::path root_;
  bool ok_ = false;
};

}  // namespace testsupport
