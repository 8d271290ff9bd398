// What every texture load runs: a same-format copy, a same-size conversion and a DXT5 decode of a
// 256 x 256 picture, each beside a memcpy of the same bytes. items_per_second is pixels per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "imagelib/DxtBlock.h"
#include "imagelib/ImageBlitter.h"

namespace {

constexpr UINT kSize = 256;
constexpr size_t kPixels = static_cast<size_t>(kSize) * kSize;

UINT BytesPerPixel(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    default:
      return 2;
  }
}

ImageRegion Region(void* pixels, D3DFORMAT format, UINT pitch) {
  ImageRegion r;
  r.Pixels = pixels;
  r.Format = format;
  r.RowPitch = pitch;
  r.Extent = {0, 0, kSize, kSize, 0, 1};
  r.Box = r.Extent;
  return r;
}

std::vector<DWORD> Picture() {
  std::vector<DWORD> p(kPixels);
  DWORD x = 1;
  for (size_t i = 0; i < kPixels; ++i) {
    x = x * 1664525u + 1013904223u;
    // Smooth gradients with some noise, like painted art.
    const DWORD r = (i % kSize) & 0xFF, g = (i / kSize) & 0xFF, b = (x >> 24) & 0x3F;
    p[i] = ((x >> 8) & 0xFF) << 24 | r << 16 | g << 8 | b;
  }
  return p;
}

void Report(benchmark::State& state, size_t bytes) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPixels);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void BM_Memcpy(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  std::vector<BYTE> src(bytes, 7), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  Report(state, bytes);
}
// The bytes of a 256 x 256 A8R8G8B8 picture, and of the same picture in DXT5.
BENCHMARK(BM_Memcpy)->Arg(kPixels * 4)->Arg(kPixels);

void BM_BlitFromA8R8G8B8(benchmark::State& state) {
  const D3DFORMAT target = static_cast<D3DFORMAT>(state.range(0));
  std::vector<DWORD> src = Picture();
  std::vector<BYTE> dst(kPixels * BytesPerPixel(target));
  const ImageRegion s = Region(src.data(), D3DFMT_A8R8G8B8, kSize * 4);
  const ImageRegion d = Region(dst.data(), target, kSize * BytesPerPixel(target));
  for (auto _ : state) {
    ImageBlitter blitter;
    if (blitter.Blit(d, s, ImageFilterNone) != S_OK) state.SkipWithError("blit failed");
    benchmark::DoNotOptimize(dst.data());
  }
  Report(state, kPixels * 4);
}
// Same-format copy, then conversions to the formats a 16- or 32-bit device offers.
BENCHMARK(BM_BlitFromA8R8G8B8)->Arg(D3DFMT_A8R8G8B8)->Arg(D3DFMT_X8R8G8B8)->Arg(D3DFMT_A4R4G4B4)->Arg(D3DFMT_R5G6B5);

void BM_DecodeDxt5(benchmark::State& state) {
  std::vector<DWORD> picture = Picture();
  std::vector<BYTE> blocks(kPixels);  // one byte per pixel
  for (UINT by = 0; by < kSize / 4; ++by) {
    for (UINT bx = 0; bx < kSize / 4; ++bx) {
      DWORD block[16];
      for (int i = 0; i < 16; ++i) block[i] = picture[(by * 4 + i / 4) * kSize + bx * 4 + i % 4];
      EncodeDxt5Block(block, &blocks[(by * (kSize / 4) + bx) * 16]);
    }
  }
  std::vector<DWORD> dst(kPixels);
  const ImageRegion s = Region(blocks.data(), D3DFMT_DXT5, kSize / 4 * 16);
  const ImageRegion d = Region(dst.data(), D3DFMT_A8R8G8B8, kSize * 4);
  for (auto _ : state) {
    ImageBlitter blitter;
    if (blitter.Blit(d, s, ImageFilterNone) != S_OK) state.SkipWithError("blit failed");
    benchmark::DoNotOptimize(dst.data());
  }
  Report(state, kPixels);
}
BENCHMARK(BM_DecodeDxt5);

}  // namespace

BENCHMARK_MAIN();
