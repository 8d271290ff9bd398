// Pixel rates of the software device against the memory limit and against SDL2's own software renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/d3d8.h"
#include "platform/gfx/gfx_test.h"

namespace {

// Measures how many pixels a second five ways of filling an 800 x 600 frame reach, and prints them
// as ratios after the run. Scene sets up the software device, one sprite texture and one small
// vertex buffer for the device cases; the memcpy and SDL2 cases do without it. Each case hands its
// pixels per iteration to SetPixelRate, which stores them as a counter; RateReporter picks that
// counter up by function name, and main looks the names up again. A benchmark's function name, the
// counter name and the strings in main therefore have to change together.
constexpr int kW = 800, kH = 600, kSide = 64;
// 2000 sprites of 64 x 64 are 8,192,000 pixels, about 17 times the 480,000 of the frame, so they
// overlap heavily. kRotated must not exceed kSprites, because the rotated case takes its positions
// from the same list.
constexpr int kSprites = 2000, kRotated = 500;

// The layout has to agree with the vertex format 0x142 used in Scene, and its size is the stream
// stride; a changed field means changing those too.
struct SpriteVertex {
  float x, y, z;
  DWORD color;
  float u, v;
};
struct ColorVertex {
  float x, y, z;
  DWORD color;
};

std::vector<uint32_t> SpritePixels() {
  // A round sprite: opaque inside, a soft rim, transparent corners, as the game's sprites are.
  std::vector<uint32_t> px(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // 31.5 is the middle of pixels 0 to 63, which keeps the circle symmetric.
      double d = std::hypot(x - 31.5, y - 31.5);
      // Alpha falls in a line from 255 at distance 26 to 0 at 32: at distance 29 it is 255 * 3 /
      // 6, cut to 127.
      uint32_t a = d < 26 ? 255 : (d < 32 ? static_cast<uint32_t>(255 * (32 - d) / 6) : 0);
      px[y * kSide + x] = (a << 24) | ((x * 4) << 16) | ((y * 4) << 8) | 0x80;
    }
  return px;
}

// Owns its four interfaces and releases them when it goes out of scope. Each device case builds
// its own, so render states set by one case do not reach the next.
struct Scene {
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* dev = nullptr;
  IDirect3DTexture8* tex = nullptr;
  IDirect3DVertexBuffer8* vb = nullptr;
  std::vector<float> pos;  // x, y per sprite

  Scene() {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev);
    // Positions are pixels from the middle of the frame with y upwards: 2 / 800 takes x = 400 to 1
    // and 2 / 600 takes y = 300 to 1. With _44 at 1 and no perspective term, w stays 1.
    D3DMATRIX proj{};
    proj._11 = 2.0f / kW;
    proj._22 = 2.0f / kH;
    proj._33 = 1.0f;
    proj._44 = 1.0f;
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex);
    D3DLOCKED_RECT lr;
    tex->LockRect(0, &lr, nullptr, 0);
    auto px = SpritePixels();
    // Copied row by row because the pitch of the locked texture may be larger than the 256 bytes
    // of a picture row.
    for (int y = 0; y < kSide; ++y)
      std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &px[y * kSide], 4 * kSide);
    tex->UnlockRect(0);
    dev->CreateVertexBuffer(4 * sizeof(SpriteVertex), D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_MANAGED, &vb);
    // The fixed seed gives the same positions on every run, and the SDL2 case draws the same
    // numbers in the same order. The remainders keep x in 0 to 735 and y in 0 to 535, so an
    // unrotated sprite lies wholly inside the frame.
    std::mt19937 rng(1);
    for (int i = 0; i < kSprites; ++i) {
      pos.push_back(static_cast<float>(rng() % (kW - kSide)));
      pos.push_back(static_cast<float>(rng() % (kH - kSide)));
    }
  }
  ~Scene() {
    vb->Release();
    tex->Release();
    dev->Release();
    d3d->Release();
  }
  // One sprite the game's way: fill the shared vertex buffer, draw a fan of two triangles.
  void Sprite(float x, float y, float angle, bool smooth) {
    // Turns a top-left corner in screen pixels into a centre in the projection's coordinates. The
    // half pixel lines texels up with Direct3D 8 pixel centres: x = 0 gives a centre of -368.5 and
    // a left edge of -400.5.
    float cx = x - kW / 2 - 0.5f + kSide / 2, cy = kH / 2 - y + 0.5f - kSide / 2;
    float c = std::cos(angle), s = std::sin(angle), h = kSide / 2;
    float corner[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
    float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    auto* v = reinterpret_cast<SpriteVertex*>(p);
    // Turns each corner about the sprite's centre, counter-clockwise for a positive angle since y
    // points up; the texture coordinates stay with their corners.
    for (int k = 0; k < 4; ++k)
      v[k] = {cx + corner[k][0] * c - corner[k][1] * s,
              cy + corner[k][0] * s + corner[k][1] * c,
              1.0f,
              0xFFFFFFFF,
              uv[k][0],
              uv[k][1]};
    vb->Unlock();
    DWORD f = smooth ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, f);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, f);
    dev->SetTexture(0, tex);
    dev->SetVertexShader(0x142);
    dev->SetStreamSource(0, vb, sizeof(SpriteVertex));
    dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
  }
};

// The rate counter multiplies by the iteration count and divides by the time, so callers pass the
// pixels of a single iteration.
void SetPixelRate(benchmark::State& state, double pixelsPerIteration) {
  state.counters["pix/s"] = benchmark::Counter(pixelsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint32_t> a(kW * kH, 0x12345678), b(kW * kH);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    // These two calls stop the compiler from dropping a copy whose result nobody reads.
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  SetPixelRate(state, kW * kH);
}
// Wall time is the measure here and in the cases below, because the main thread's processor time
// would leave out work done by the device's other threads.
BENCHMARK(BM_MemcpyFrame)->UseRealTime();

void BM_FullScreenBlend(benchmark::State& state) {
  Scene sc;
  // Alpha 0x80 is about half, so every pixel needs the old destination value as well as the new
  // colour.
  ColorVertex v[4] = {
      {-400, 300, 1, 0x80204060}, {400, 300, 1, 0x80204060}, {400, -300, 1, 0x80204060}, {-400, -300, 1, 0x80204060}};
  sc.dev->SetTexture(0, nullptr);
  sc.dev->SetVertexShader(0x42);
  for (auto _ : state) {
    sc.dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]);
    // Flushing inside the timed loop charges drawing the device may have put off to the iteration
    // that asked for it.
    plat::gfx::test::Flush(sc.dev);
  }
  SetPixelRate(state, kW * kH);
}
BENCHMARK(BM_FullScreenBlend)->UseRealTime();

void BM_AxisAlignedSprites(benchmark::State& state) {
  Scene sc;
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) sc.Sprite(sc.pos[2 * i], sc.pos[2 * i + 1], 0.0f, false);
    plat::gfx::test::Flush(sc.dev);
  }
  SetPixelRate(state, static_cast<double>(kSprites) * kSide * kSide);
}
BENCHMARK(BM_AxisAlignedSprites)->UseRealTime();

void BM_RotatedBilinearSprites(benchmark::State& state) {
  Scene sc;
  for (auto _ : state) {
    // The angle differs from sprite to sprite and starts at 0.1, so the first one is not
    // axis-aligned either.
    for (int i = 0; i < kRotated; ++i) sc.Sprite(sc.pos[2 * i], sc.pos[2 * i + 1], 0.1f + i * 0.37f, true);
    plat::gfx::test::Flush(sc.dev);
  }
  SetPixelRate(state, static_cast<double>(kRotated) * kSide * kSide);
}
BENCHMARK(BM_RotatedBilinearSprites)->UseRealTime();

void BM_SdlSoftwareSprites(benchmark::State& state) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  auto px = SpritePixels();
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
  SDL_UpdateTexture(t, nullptr, px.data(), kSide * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  std::mt19937 rng(1);
  std::vector<float> pos;
  for (int i = 0; i < kSprites; ++i) {
    pos.push_back(static_cast<float>(rng() % (kW - kSide)));
    pos.push_back(static_cast<float>(rng() % (kH - kSide)));
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) {
      float x = pos[2 * i], y = pos[2 * i + 1];
      SDL_Vertex v[4] = {{{x, y}, {255, 255, 255, 255}, {0, 0}},
                         {{x + kSide, y}, {255, 255, 255, 255}, {1, 0}},
                         {{x + kSide, y + kSide}, {255, 255, 255, 255}, {1, 1}},
                         {{x, y + kSide}, {255, 255, 255, 255}, {0, 1}}};
      SDL_RenderGeometry(r, t, v, 4, idx, 6);
    }
    // SDL may batch geometry, so the flush makes this iteration pay for its own sprites.
    SDL_RenderFlush(r);
  }
  SetPixelRate(state, static_cast<double>(kSprites) * kSide * kSide);
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_SdlSoftwareSprites)->UseRealTime();

// Collects each benchmark's pixel rate so the ratios can be printed after the run.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // With repetitions, the median stands for the benchmark.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      auto it = r.counters.find("pix/s");
      // A later report under the same name replaces an earlier one, so without repetitions the
      // plain run supplies the rate.
      if (it != r.counters.end()) rates[r.run_name.function_name] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
};

// Processor time of the whole machine from /proc/stat: {steal, total} in clock ticks. On a virtual machine
// the host may run other guests on our processors; that time, stolen from every thread, says how far the
// figures of a run can be trusted.
std::pair<long long, long long> StealAndTotal() {
  std::ifstream stat("/proc/stat");
  std::string cpu;
  long long v, total = 0, steal = 0;
  stat >> cpu;
  // The first line of /proc/stat holds user, nice, system, idle, iowait, irq, softirq and steal,
  // in that order. Reading stops at these eight because the guest times after them are already
  // part of user and nice. An unreadable file yields zeros.
  for (int i = 0; i < 8 && stat >> v; ++i) {
    total += v;
    if (i == 7) steal = v;
  }
  return {steal, total};
}

}  // namespace

int main(int argc, char** argv) {
  // The load of a shared machine changes from second to second and hits the many-threaded device harder
  // than the single-threaded baseline, so by default each case runs five times in random interleaving and
  // the medians make the ratios. Flags given on the command line come later and win.
  std::vector<char*> args = {argv[0]};
  // Arrays rather than string literals, since Initialize takes writable char pointers.
  char reps[] = "--benchmark_repetitions=5", mix[] = "--benchmark_enable_random_interleaving=true";
  char aggregates[] = "--benchmark_report_aggregates_only=true", minTime[] = "--benchmark_min_time=0.2";
  for (char* a : {reps, mix, aggregates, minTime}) args.push_back(a);
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  // Added after count is taken, so the closing null is not counted as an argument.
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  RateReporter reporter;
  const auto before = StealAndTotal();
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto after = StealAndTotal();
  auto& r = reporter.rates;
  // A case left out by a filter gives 0, and the ratios below then print 0 instead of dividing by
  // it. Asking count first avoids adding an empty entry to the map.
  auto rate = [&](const char* n) { return r.count(n) ? r[n] : 0.0; };
  double mem = rate("BM_MemcpyFrame"), blend = rate("BM_FullScreenBlend"), sprites = rate("BM_AxisAlignedSprites");
  double rotated = rate("BM_RotatedBilinearSprites"), sdl = rate("BM_SdlSoftwareSprites");
  std::printf("\nvector kernel: %s\n", plat::gfx::test::UsingAvx2Kernel() ? "AVX2" : "SSE2");
  std::printf("memcpy frame          %8.3f Gpix/s\n", mem / 1e9);
  std::printf("full-screen blend     %8.3f Gpix/s  %5.1f%% of memcpy (target 50%%)\n", blend / 1e9,
              mem > 0 ? 100.0 * blend / mem : 0.0);
  std::printf("axis-aligned sprites  %8.3f Gpix/s  %5.1fx SDL2 software (target 10x)\n", sprites / 1e9,
              sdl > 0 ? sprites / sdl : 0.0);
  std::printf("rotated bilinear      %8.3f Gpix/s  (target 0.5)\n", rotated / 1e9);
  std::printf("SDL2 software sprites %8.3f Gpix/s\n", sdl / 1e9);
  const long long total = after.second - before.second;
  std::printf("host steal during the run: %.1f%% of the machine's processor time\n",
              total > 0 ? 100.0 * static_cast<double>(after.first - before.first) / static_cast<double>(total) : 0.0);
  benchmark::Shutdown();
  return 0;
}
