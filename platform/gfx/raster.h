// The software rasteriser behind the device: triangles in screen space with the device's raster rules
// (pixel centres on integers, top-left fill, positions snapped to 1/16 pixel, affine interpolation in
// 24-bit fixed point), stage-0 texture combine, alpha test and blending into an X8R8G8B8 or R5G6B5
// target. Two paths: a plain per-pixel reference and span-based fast paths; both give the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::gfx {

struct RasterTexture {
  const uint32_t* texels = nullptr;  // ARGB8888, w * h, tightly packed
  int w = 0, h = 0;
  // Per row, optional: first | end << 16, the columns outside [first, end) have alpha 0.
  const uint32_t* spans = nullptr;
  // Names these texels: a new number whenever they change, never given to other texels; 0 for none.
  uint64_t version = 0;
};

enum class Combine : uint8_t { Tex, Diff, Mod };

struct RasterState {
  const RasterTexture* tex = nullptr;  // null reads as opaque white
  Combine colour = Combine::Mod, alpha = Combine::Mod;
  bool minLinear = false, magLinear = false;
  bool wrapU = true, wrapV = true;  // false: clamp
  bool blend = false;
  uint32_t srcBlend = 2, dstBlend = 1;  // D3DBLEND codes
  bool alphaTest = false;
  uint32_t alphaFunc = 8;  // D3DCMPFUNC
  uint32_t alphaRef = 0;
  uint32_t cull = 1;  // D3DCULL
};

struct RasterTarget {
  uint8_t* bits = nullptr;
  int pitch = 0;
  bool r565 = false;
  int clipL = 0, clipT = 0, clipR = 0, clipB = 0;  // right and bottom exclusive
};

struct ScreenVertex {
  double x, y, z;
  uint32_t diffuse;
  float u, v;
};

enum class RasterPath { Fast, Reference };

void DrawTriangle(const RasterTarget& t, const RasterState& s, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c, RasterPath path);

// The fan (a, b, c), (a, c, d) as one quad: the coverage of the two triangles, and when the second lies on
// the first's interpolation planes (to 1/64 of a texel or colour step) it takes them, so the quad
// interpolates as one piece and runs in whole spans. Both paths treat quads alike.
void DrawQuad(const RasterTarget& t, const RasterState& s, const ScreenVertex& a, const ScreenVertex& b,
              const ScreenVertex& c, const ScreenVertex& d, RasterPath path);

// Draws recorded in order and rasterised later in batches. The target is cut into horizontal bands and
// every band runs all of a batch's commands clipped to its rows, so each pixel receives the same writes in
// the same order as when drawing at once; the bands share a pool of worker threads, and batches are drawn
// while the next are recorded. A band whose commands are those it was last given, and which they are known
// to leave as it is, is not drawn again: a still picture costs next to nothing. A band whose first commands
// are those it began with last time, and cover it whatever it held (the ground under moving sprites), starts
// from a copy of its pixels after them.
class RasterQueue {
 public:
  RasterQueue();
  ~RasterQueue();
  RasterQueue(const RasterQueue&) = delete;
  RasterQueue& operator=(const RasterQueue&) = delete;

  void Triangle(const RasterTarget& t, const RasterState& s, const ScreenVertex& a, const ScreenVertex& b,
                const ScreenVertex& c);
  void Quad(const RasterTarget& t, const RasterState& s, const ScreenVertex& a, const ScreenVertex& b,
            const ScreenVertex& c, const ScreenVertex& d);
  // The clip rectangle of t set to a stored pixel value (16 bits of it on an R5G6B5 target).
  void Fill(const RasterTarget& t, uint32_t value);
  // Commands recorded since the last Submit.
  size_t Size() const;
  // Starts drawing the recorded commands on the fast path (small batches at once, on this thread); waits
  // first only while Full.
  void Submit();
  // True while as many batches are in flight as the queue holds.
  bool Full() const;
  // Returns once every submitted command is in its target.
  void Wait();
  void Run();  // Submit, then Wait
  // The target was written other than through this queue: what its bands held is not known any more.
  void Forget();

  struct Command;
  struct Batch;
  struct State;

 private:
  std::unique_ptr<State> st_;
};

// Threads that rasterise, the drawing thread included; 0 chooses from the machine. Read once, when the first
// queue is made.
void SetRasterThreads(int threads);
// Bands drawn from a snapshot of their first commands instead of those commands, since the process began.
size_t BandsResumed();

// Span kernels (SSE2 baseline and AVX2), chosen once at run time.
struct SpanArgs {
  uint32_t* dst;
  int n;
  const uint32_t* tex;   // n texels, or null for white
  const uint32_t* diff;  // n colours, or null for diffConst
  uint32_t diffConst;
  const RasterState* state;
};
using SpanKernel = void (*)(const SpanArgs&);
SpanKernel SpanKernelSse2();
SpanKernel SpanKernelAvx2();
bool UsingAvx2();
// Tests: run the SSE2 baseline even where AVX2 exists.
void UseBaselineKernels(bool baseline);
// Bilinear texels of a span with AVX2; false when the span needs the scalar path.
using BilinearSpan = bool (*)(const RasterTexture& t, bool wrapU, bool wrapV, int64_t U, int64_t V, int64_t du,
                              int64_t dv, int n, uint32_t* out);
BilinearSpan BilinearSpanAvx2();
// Bilinear texels of an axis-aligned draw in two passes. Across a texel row: out[i] weighs the texels at
// x0[i] and x1[i] by w[i] / 256. Between two such rows: out[i] weighs a[i] and b[i] by w / 256. Both write
// n rounded up to a multiple of 8, and read taps as long.
struct ColumnTaps {
  const int32_t* x0;
  const int32_t* x1;
  const uint32_t* w;
};
using FilterRow = void (*)(const uint32_t* row, const ColumnTaps& taps, int n, uint32_t* out);
using LerpRows = void (*)(const uint32_t* a, const uint32_t* b, uint32_t w, int n, uint32_t* out);
FilterRow FilterRowAvx2();
LerpRows LerpRowsAvx2();

// Shared per-pixel arithmetic: round(a * b / 255) for 8-bit values.
inline uint32_t Mul8(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

}  // namespace plat::gfx
