// A frame of 3,000 sprites queued across 100 layers and drawn through the draw queue, beside the same
// sprites drawn one by one straight to the device. items_per_second is sprites per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/GE_D3DDevice.h"
#include "engine/GE_Render.h"
#include "imagelib/TextureFit.h"
#include "platform/env/env.h"

namespace {

constexpr int kSprites = 3000, kLayers = 100, kSide = 64;

struct Frame {
  SpriteRecord sprite;
  std::vector<double> pos;  // x, y per sprite

  Frame() {
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    plat::env::ResetForTests();
    D3DManaged = 1;
    if (!Window.Create("Brindlemoor", GetModuleHandleA(nullptr), DefWindowProcA, 0, 0, 800, 600, 101) ||
        InitD3D(800, 600, 32, 0) != 0)
      std::abort();
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(CreateFittedTexture(pd3dDevice, kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
      std::abort();
    D3DLOCKED_RECT lr{};
    texture->LockRect(0, &lr, nullptr, 0);
    // Opaque in the middle, transparent corners, as the game's sprites are.
    for (int y = 0; y < kSide; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch);
      for (int x = 0; x < kSide; ++x) row[x] = (x > 8 && x < 56 && y > 8 && y < 56) ? 0xFF806040u : 0u;
    }
    texture->UnlockRect(0);
    sprite = {texture, kSide, kSide, 1.0f, 1.0f, {0, 0, kSide, kSide}};
    uint32_t seed = 12345;
    for (int i = 0; i < 2 * kSprites; ++i) {
      seed = seed * 1103515245u + 12345u;
      pos.push_back((seed >> 16) % (i % 2 ? 600 - kSide : 800 - kSide));
    }
  }
  ~Frame() {
    GE_Render::ClearDrawQueue();
    sprite.Texture->Release();
    Cleanup();
    DestroyWindow(hWnd);
  }
};

void BM_DeviceSprites(benchmark::State& state) {
  Frame f;
  for (auto _ : state)
    for (int i = 0; i < kSprites; ++i) MainRender.DrawSprite(f.sprite, f.pos[2 * i], f.pos[2 * i + 1]);
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_DeviceSprites)->Unit(benchmark::kMillisecond);

void BM_QueuedFrame(benchmark::State& state) {
  Frame f;
  for (auto _ : state) {
    GE_Render::ClearDrawQueue();
    for (int i = 0; i < kSprites; ++i)
      MainRender.QueueSprite(f.sprite, (i * 37) % kLayers, f.pos[2 * i], f.pos[2 * i + 1]);
    MainRender.DrawQueuedLayers(0, kLayers);
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_QueuedFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
