#include "platform/gfx/raster.h"

#include <emmintrin.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gfx/formats.h"

namespace plat::gfx {

namespace {

constexpr int64_t kOne = int64_t{1} << 24;  // fixed point of every interpolated value
constexpr int64_t kHalf = kOne / 2;
constexpr double kMaxCoord = 32768.0;  // pixels; farther vertices are rejected, no game quad gets there

enum Attr { kU, kV, kA, kR, kG, kB, kAttrs };

struct Setup {
  int x0, y0, x1, y1;  // pixel box, inclusive
  int64_t A[3], B[3], C[3], th[3];
  int64_t base[kAttrs], gx[kAttrs], gy[kAttrs];
  double invA[3];
  int64_t fixedBound[3];  // the bound of an edge that does not depend on the row (vertical edges)
  bool linear;
};

// llround for |x| < 2^62 without the library call: x minus its truncation is exact in that range.
inline int64_t Round(double x) {
  int64_t t = static_cast<int64_t>(x);
  double f = x - static_cast<double>(t);
  return f >= 0.5 ? t + 1 : (f <= -0.5 ? t - 1 : t);
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Smallest x with K * x + R >= th (K > 0), or largest with it (K < 0): a floating estimate corrected to
// the exact integer answer, which is much cheaper than 64-bit division on every row.
inline int64_t EdgeBound(int64_t K, int64_t R, int64_t th, double invK) {
  int64_t x = static_cast<int64_t>(static_cast<double>(th - R) * invK);
  if (K > 0) {
    while (K * x + R < th) ++x;
    while (K * (x - 1) + R >= th) --x;
  } else {
    while (K * x + R < th) --x;
    while (K * (x + 1) + R >= th) ++x;
  }
  return x;
}

// `share`: the setup of the quad's other triangle. When its planes give this triangle's vertex values
// to within a small tolerance, this triangle takes them, so the quad interpolates as one piece.
bool Prepare(const RasterTarget& t, const RasterState& s, const ScreenVertex* in[3], Setup& st,
             const Setup* share = nullptr) {
  const ScreenVertex* v[3] = {in[0], in[1], in[2]};
  int64_t X[3], Y[3];
  bool allNear = true, allFar = true;
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(v[i]->x) < kMaxCoord && std::fabs(v[i]->y) < kMaxCoord)) return false;  // also NaN
    X[i] = Round(v[i]->x * 16.0);
    Y[i] = Round(v[i]->y * 16.0);
    // z = 1 is the far plane and inside; a hair of tolerance keeps rounded matrices from losing it.
    allNear = allNear && v[i]->z < -1e-5;
    allFar = allFar && v[i]->z > 1.0 + 1e-5;
  }
  if (allNear || allFar) return false;
  int64_t area2 = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area2 == 0) return false;
  // Screen y points down: a positive area is clockwise on screen.
  if ((s.cull == 2 && area2 > 0) || (s.cull == 3 && area2 < 0)) return false;
  if (area2 < 0) {
    std::swap(v[1], v[2]);
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
    area2 = -area2;
  }
  int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
  int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
  st.x0 = static_cast<int>(std::max<int64_t>(CeilDiv(minX, 16), t.clipL));
  st.x1 = static_cast<int>(std::min<int64_t>(FloorDiv(maxX, 16), t.clipR - 1));
  st.y0 = static_cast<int>(std::max<int64_t>(CeilDiv(minY, 16), t.clipT));
  st.y1 = static_cast<int>(std::min<int64_t>(FloorDiv(maxY, 16), t.clipB - 1));
  if (st.x0 > st.x1 || st.y0 > st.y1) return false;
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
    st.A[i] = -16 * dy;
    st.B[i] = 16 * dx;
    st.C[i] = dy * X[i] - dx * Y[i];
    bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    st.th[i] = topLeft ? 0 : 1;
    st.invA[i] = st.A[i] != 0 ? 1.0 / static_cast<double>(st.A[i]) : 0.0;
    if (st.A[i] != 0 && st.B[i] == 0) st.fixedBound[i] = EdgeBound(st.A[i], st.C[i], st.th[i], st.invA[i]);
  }

  double tw = s.tex ? s.tex->w : 1, th = s.tex ? s.tex->h : 1;
  double a[3][kAttrs], px[3], py[3];
  for (int i = 0; i < 3; ++i) {
    px[i] = static_cast<double>(X[i]) / 16.0;
    py[i] = static_cast<double>(Y[i]) / 16.0;
    a[i][kU] = static_cast<double>(v[i]->u) * tw;
    a[i][kV] = static_cast<double>(v[i]->v) * th;
    a[i][kA] = (v[i]->diffuse >> 24) & 0xFF;
    a[i][kR] = (v[i]->diffuse >> 16) & 0xFF;
    a[i][kG] = (v[i]->diffuse >> 8) & 0xFF;
    a[i][kB] = v[i]->diffuse & 0xFF;
  }
  if (share) {
    // The quad's second half: when the first half's planes give this half's vertex values, it takes them
    // and needs no planes of its own.
    constexpr double kTolerance = 1.0 / 64;  // of a texel or of a colour step
    bool fits = true;
    for (int k = 0; k < kAttrs && fits; ++k)
      for (int i = 0; i < 3 && fits; ++i) {
        double at = (static_cast<double>(share->base[k]) + static_cast<double>(share->gx[k]) * px[i] +
                     static_cast<double>(share->gy[k]) * py[i]) /
                    kOne;
        fits = std::fabs(at - a[i][k]) <= kTolerance;
      }
    if (fits) {
      std::copy(share->base, share->base + kAttrs, st.base);
      std::copy(share->gx, share->gx + kAttrs, st.gx);
      std::copy(share->gy, share->gy + kAttrs, st.gy);
      st.linear = share->linear;
      return true;
    }
  }
  double det = static_cast<double>(area2) / 256.0;
  double g[kAttrs][2];
  for (int k = 0; k < kAttrs; ++k) {
    double d1 = a[1][k] - a[0][k], d2 = a[2][k] - a[0][k];
    double gx = (d1 * (py[2] - py[0]) - d2 * (py[1] - py[0])) / det;
    double gy = (d2 * (px[1] - px[0]) - d1 * (px[2] - px[0])) / det;
    // Planes are anchored at the screen origin, so triangles of one quad can share them exactly.
    double base = a[0][k] - gx * px[0] - gy * py[0];
    // Slivers can have huge gradients; they cover next to nothing, so they take the first vertex's value.
    if (!(std::fabs(gx) < 65536.0 && std::fabs(gy) < 65536.0 && std::fabs(base) < 1.0e10)) {
      gx = gy = 0.0;
      base = a[0][k];
      if (!(std::fabs(base) < 1.0e10)) return false;
    }
    g[k][0] = gx;
    g[k][1] = gy;
    st.gx[k] = Round(gx * kOne);
    st.gy[k] = Round(gy * kOne);
    st.base[k] = Round(base * kOne);
  }
  double rho2 = std::max(g[kU][0] * g[kU][0] + g[kV][0] * g[kV][0], g[kU][1] * g[kU][1] + g[kV][1] * g[kV][1]);
  st.linear = rho2 > 1.0 ? s.minLinear : s.magLinear;
  return true;
}

inline int Address(int64_t i, int n, bool wrap) {
  if (wrap) {
    if ((n & (n - 1)) == 0) return static_cast<int>(i & (n - 1));
    int64_t r = i % n;
    return static_cast<int>(r < 0 ? r + n : r);
  }
  return static_cast<int>(i < 0 ? 0 : (i >= n ? n - 1 : i));
}

inline uint32_t Diffuse(const int64_t* c) {
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    int64_t v = (c[k] + kHalf) >> 24;
    out = (out << 8) | static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
  return out;  // c is A, R, G, B
}

// ---- Reference path: one pixel at a time, one channel at a time ----

uint32_t RefTexel(const RasterTexture& t, int64_t x, int64_t y, const RasterState& s) {
  return t.texels[static_cast<size_t>(Address(y, t.h, s.wrapV)) * t.w + Address(x, t.w, s.wrapU)];
}

uint32_t RefSample(const RasterState& s, bool linear, int64_t U, int64_t V) {
  if (!s.tex) return 0xFFFFFFFFu;
  const RasterTexture& t = *s.tex;
  if (!linear) return RefTexel(t, U >> 24, V >> 24, s);
  int64_t us = U - kHalf, vs = V - kHalf;
  int64_t ix = us >> 24, iy = vs >> 24;
  uint32_t fx = static_cast<uint32_t>((us >> 16) & 255), fy = static_cast<uint32_t>((vs >> 16) & 255);
  uint32_t c00 = RefTexel(t, ix, iy, s), c10 = RefTexel(t, ix + 1, iy, s);
  uint32_t c01 = RefTexel(t, ix, iy + 1, s), c11 = RefTexel(t, ix + 1, iy + 1, s);
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    uint32_t top = (((c00 >> sh) & 255) * (256 - fx) + ((c10 >> sh) & 255) * fx + 128) >> 8;
    uint32_t bot = (((c01 >> sh) & 255) * (256 - fx) + ((c11 >> sh) & 255) * fx + 128) >> 8;
    out |= ((top * (256 - fy) + bot * fy + 128) >> 8) << sh;
  }
  return out;
}

uint32_t Chan(uint32_t c, int k) { return (c >> (24 - 8 * k)) & 255; }  // k: 0 A, 1 R, 2 G, 3 B

uint32_t RefFactor(uint32_t kind, int k, const uint32_t* src, const uint32_t* dst) {
  switch (kind) {
    case 1:
      return 0;
    case 2:
      return 255;
    case 3:
      return src[k];
    case 4:
      return 255 - src[k];
    case 5:
      return src[0];
    case 6:
      return 255 - src[0];
    case 7:
      return dst[0];
    case 8:
      return 255 - dst[0];
    case 9:
      return dst[k];
    case 10:
      return 255 - dst[k];
    case 11:
      return k == 0 ? 255 : std::min(src[0], 255 - dst[0]);
    default:
      return 255;
  }
}

bool AlphaPasses(uint32_t func, uint32_t a, uint32_t ref) {
  switch (func) {
    case 1:
      return false;
    case 2:
      return a < ref;
    case 3:
      return a == ref;
    case 4:
      return a <= ref;
    case 5:
      return a > ref;
    case 6:
      return a != ref;
    case 7:
      return a >= ref;
    default:
      return true;
  }
}

void RefPixel(const RasterTarget& t, const RasterState& s, int x, int y, uint32_t tex, uint32_t diff) {
  uint32_t src[4], dst[4];
  for (int k = 0; k < 4; ++k) {
    Combine m = k == 0 ? s.alpha : s.colour;
    uint32_t tc = Chan(tex, k), dc = Chan(diff, k);
    src[k] = m == Combine::Tex ? tc : (m == Combine::Diff ? dc : Mul8(tc, dc));
  }
  if (s.alphaTest && !AlphaPasses(s.alphaFunc, src[0], s.alphaRef & 0xFF)) return;
  uint8_t* row = t.bits + static_cast<ptrdiff_t>(y) * t.pitch;
  uint32_t old = t.r565 ? Rgb565ToArgb(reinterpret_cast<uint16_t*>(row)[x]) : reinterpret_cast<uint32_t*>(row)[x];
  for (int k = 0; k < 4; ++k) dst[k] = Chan(old, k);
  uint32_t out[4];
  for (int k = 0; k < 4; ++k) {
    if (!s.blend) {
      out[k] = src[k];
      continue;
    }
    uint32_t v = Mul8(src[k], RefFactor(s.srcBlend, k, src, dst)) + Mul8(dst[k], RefFactor(s.dstBlend, k, src, dst));
    out[k] = std::min(v, 255u);
  }
  uint32_t c = (255u << 24) | (out[1] << 16) | (out[2] << 8) | out[3];
  if (t.r565)
    reinterpret_cast<uint16_t*>(row)[x] = ArgbTo565(c);
  else
    reinterpret_cast<uint32_t*>(row)[x] = c;
}

void DrawReference(const RasterTarget& t, const RasterState& s, const Setup& st) {
  for (int py = st.y0; py <= st.y1; ++py)
    for (int px = st.x0; px <= st.x1; ++px) {
      bool in = true;
      for (int i = 0; i < 3; ++i) in = in && st.A[i] * px + st.B[i] * py + st.C[i] >= st.th[i];
      if (!in) continue;
      int64_t v[kAttrs];
      for (int k = 0; k < kAttrs; ++k) v[k] = st.base[k] + st.gx[k] * px + st.gy[k] * py;
      RefPixel(t, s, px, py, RefSample(s, st.linear, v[kU], v[kV]), Diffuse(v + kA));
    }
}

// ---- Fast path: exact spans per row, texels gathered per span, combine and blend in vector kernels ----

bool Avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
SpanKernel ChooseKernel() { return Avx2() ? SpanKernelAvx2() : SpanKernelSse2(); }
BilinearSpan ChooseBilinear() { return Avx2() ? BilinearSpanAvx2() : nullptr; }

// Chosen on first use, so a device used during static initialisation still finds them.
struct Kernels {
  SpanKernel span = ChooseKernel();
  BilinearSpan bilinear = ChooseBilinear();
  FilterRow filterRow = Avx2() ? FilterRowAvx2() : nullptr;
  LerpRows lerpRows = Avx2() ? LerpRowsAvx2() : nullptr;
};
Kernels& K() {
  static Kernels k;
  return k;
}

inline uint32_t Lerp2(uint32_t c0, uint32_t c1, uint32_t w) {
  uint32_t iw = 256 - w;
  uint32_t rb = (((c0 & 0xFF00FF) * iw + (c1 & 0xFF00FF) * w + 0x800080) >> 8) & 0xFF00FF;
  uint32_t ag = ((((c0 >> 8) & 0xFF00FF) * iw + ((c1 >> 8) & 0xFF00FF) * w + 0x800080) >> 8) & 0xFF00FF;
  return rb | (ag << 8);
}

struct Scratch {
  std::vector<uint32_t> tex, diff, dst;
  // Axis-aligned scaled draws: the taps of their columns and two texel rows filtered across them, each as
  // long as a span rounded up to whole vectors.
  std::vector<int32_t> x0, x1;
  std::vector<uint32_t> weights, filtered[2];
  void Fit(size_t n) {
    n = (n + 7) & ~size_t{7};
    if (tex.size() < n) {
      tex.resize(n);
      diff.resize(n);
      dst.resize(n);
    }
  }
  void FitTaps(size_t n) {
    n = (n + 7) & ~size_t{7};
    if (x0.size() < n) {
      x0.resize(n);
      x1.resize(n);
      weights.resize(n);
      for (auto& f : filtered) f.resize(n);
    }
  }
};

void GatherTexels(const RasterState& s, bool linear, int64_t U, int64_t V, int64_t du, int64_t dv, int n, uint32_t* out,
                  const uint32_t*& use) {
  const RasterTexture& t = *s.tex;
  const int w = t.w, h = t.h;
  const uint32_t* tx = t.texels;
  bool exact = !linear || (((U - kHalf) | du | (V - kHalf) | dv) & (kOne - 1)) == 0;
  if (exact && dv == 0 && (du == kOne || du == -kOne)) {
    int64_t first = U >> 24, last = first + (du > 0 ? n - 1 : -(n - 1));
    const uint32_t* row = tx + static_cast<size_t>(Address(V >> 24, h, s.wrapV)) * w;
    if (std::min(first, last) >= 0 && std::max(first, last) < w) {
      if (du > 0) {
        use = row + first;
        return;
      }
      for (int i = 0; i < n; ++i) out[i] = row[first - i];
      use = out;
      return;
    }
  }
  use = out;
  if (exact) {
    for (int i = 0; i < n; ++i, U += du, V += dv)
      out[i] = tx[static_cast<size_t>(Address(V >> 24, h, s.wrapV)) * w + Address(U >> 24, w, s.wrapU)];
    return;
  }
  if (BilinearSpan bl = K().bilinear; bl && bl(t, s.wrapU, s.wrapV, U, V, du, dv, n, out)) return;
  const bool pow2 = ((w & (w - 1)) | (h & (h - 1))) == 0;
  for (int i = 0; i < n; ++i, U += du, V += dv) {
    int64_t us = U - kHalf, vs = V - kHalf;
    int64_t ix = us >> 24, iy = vs >> 24;
    uint32_t fx = static_cast<uint32_t>((us >> 16) & 255), fy = static_cast<uint32_t>((vs >> 16) & 255);
    int x0, x1, y0, y1;
    if (pow2 && s.wrapU) {
      x0 = static_cast<int>(ix & (w - 1));
      x1 = static_cast<int>((ix + 1) & (w - 1));
    } else {
      x0 = Address(ix, w, s.wrapU);
      x1 = Address(ix + 1, w, s.wrapU);
    }
    if (pow2 && s.wrapV) {
      y0 = static_cast<int>(iy & (h - 1));
      y1 = static_cast<int>((iy + 1) & (h - 1));
    } else {
      y0 = Address(iy, h, s.wrapV);
      y1 = Address(iy + 1, h, s.wrapV);
    }
    const uint32_t* r0 = tx + static_cast<size_t>(y0) * w;
    const uint32_t* r1 = tx + static_cast<size_t>(y1) * w;
    out[i] = Lerp2(Lerp2(r0[x0], r0[x1], fx), Lerp2(r1[x0], r1[x1], fx), fy);
  }
}

// The pixels of row py inside the triangle: [xl, xr], empty when xl > xr.
inline void RowSpan(const Setup& st, int py, int64_t& xl, int64_t& xr) {
  xl = st.x0;
  xr = st.x1;
  if (py < st.y0 || py > st.y1) {
    xr = xl - 1;
    return;
  }
  for (int i = 0; i < 3; ++i) {
    int64_t K = st.A[i], R = st.B[i] * py + st.C[i];
    if (K == 0) {
      if (R < st.th[i]) xr = xl - 1;
      continue;
    }
    int64_t b = st.B[i] == 0 ? st.fixedBound[i] : EdgeBound(K, R, st.th[i], st.invA[i]);
    if (K > 0)
      xl = std::max(xl, b);
    else
      xr = std::min(xr, b);
  }
}

// `texels`: the span's texels when the caller has sampled them already.
void FastSpan(const RasterTarget& t, const RasterState& s, const Setup& st, Scratch& scratch, int py, int64_t xl,
              int64_t xr, const uint32_t* texels = nullptr) {
  const int n = static_cast<int>(xr - xl + 1);
  scratch.Fit(static_cast<size_t>(n));
  int64_t v[kAttrs];
  for (int k = 0; k < kAttrs; ++k) v[k] = st.base[k] + st.gx[k] * xl + st.gy[k] * py;

  SpanArgs args{};
  args.n = n;
  args.state = &s;
  if (st.gx[kA] == 0 && st.gx[kR] == 0 && st.gx[kG] == 0 && st.gx[kB] == 0) {
    args.diffConst = Diffuse(v + kA);
  } else {
    uint32_t* d = scratch.diff.data();
    int64_t c[4] = {v[kA], v[kR], v[kG], v[kB]};
    for (int i = 0; i < n; ++i) {
      d[i] = Diffuse(c);
      for (int k = 0; k < 4; ++k) c[k] += st.gx[kA + k];
    }
    args.diff = d;
  }
  if (texels)
    args.tex = texels;
  else if (s.tex)
    GatherTexels(s, st.linear, v[kU], v[kV], st.gx[kU], st.gx[kV], n, scratch.tex.data(), args.tex);

  uint8_t* row = t.bits + static_cast<ptrdiff_t>(py) * t.pitch;
  if (t.r565) {
    uint16_t* p = reinterpret_cast<uint16_t*>(row) + xl;
    uint32_t* tmp = scratch.dst.data();
    for (int i = 0; i < n; ++i) tmp[i] = Rgb565ToArgb(p[i]);
    args.dst = tmp;
    K().span(args);
    for (int i = 0; i < n; ++i) p[i] = ArgbTo565(tmp[i]);
  } else {
    args.dst = reinterpret_cast<uint32_t*>(row) + xl;
    K().span(args);
  }
}

thread_local Scratch t_scratch;

void DrawFast(const RasterTarget& t, const RasterState& s, const Setup& st) {
  for (int py = st.y0; py <= st.y1; ++py) {
    int64_t xl, xr;
    RowSpan(st, py, xl, xr);
    if (xl <= xr) FastSpan(t, s, st, t_scratch, py, xl, xr);
  }
}

bool SamePlanes(const Setup& a, const Setup& b) {
  if (a.linear != b.linear) return false;
  for (int k = 0; k < kAttrs; ++k)
    if (a.base[k] != b.base[k] || a.gx[k] != b.gx[k] || a.gy[k] != b.gy[k]) return false;
  return true;
}

// Two triangles drawn row by row together. Each pixel still receives the writes of the first triangle
// before those of the second, so the result equals drawing them one after the other; where the two
// spans of a row meet and the planes agree they are run as one span.
void Prefetch(const RasterTarget& t, int py, int64_t xl, int64_t xr) {
  if (py >= t.clipB) return;
  const int bpp = t.r565 ? 2 : 4;
  const uint8_t* row = t.bits + static_cast<ptrdiff_t>(py) * t.pitch;
  for (int64_t x = xl * bpp; x <= xr * bpp; x += 64) __builtin_prefetch(row + x, 1);
}

// The texels a row of an unscaled quad will read, fetched ahead like the target row.
void PrefetchTexels(const RasterTexture& tx, const RasterState& s, const Setup& st, int py, int64_t xl, int64_t xr) {
  int64_t v = st.base[kV] + st.gx[kV] * xl + st.gy[kV] * py;
  int64_t u0 = st.base[kU] + st.gx[kU] * xl + st.gy[kU] * py;
  int64_t u1 = u0 + st.gx[kU] * (xr - xl);
  int64_t lo = std::clamp<int64_t>(std::min(u0, u1) >> 24, 0, tx.w - 1);
  int64_t hi = std::clamp<int64_t>(std::max(u0, u1) >> 24, 0, tx.w - 1);
  const uint32_t* row = tx.texels + static_cast<size_t>(Address(v >> 24, tx.h, s.wrapV)) * tx.w;
  for (int64_t x = lo; x <= hi; x += 16) __builtin_prefetch(row + x);
}

void DrawPairFast(const RasterTarget& t, const RasterState& s, const Setup& a, const Setup& b, bool rect) {
  const bool same = SamePlanes(a, b);
  const int top = std::min(a.y0, b.y0), bottom = std::max(a.y1, b.y1);
  if (rect && same) {
    // An axis-aligned rectangle: every covered row is the same run of pixels, and only the first and
    // last rows can be empty under the fill rule.
    int first = top, last = bottom;
    int64_t al, ar, bl, br, L = 0, R = -1;
    for (; first <= last; ++first) {
      RowSpan(a, first, al, ar);
      RowSpan(b, first, bl, br);
      if (al <= ar || bl <= br) break;
    }
    for (; last >= first; --last) {
      RowSpan(a, last, al, ar);
      RowSpan(b, last, bl, br);
      if (al <= ar || bl <= br) break;
    }
    if (first > last) return;
    L = std::min(al <= ar ? al : bl, bl <= br ? bl : al);
    R = std::max(al <= ar ? ar : br, bl <= br ? br : ar);
    for (int py = first; py <= last; ++py) {
      Prefetch(t, py + 1, L, R);
      if (s.tex && py < last) PrefetchTexels(*s.tex, s, a, py + 1, L, R);
      FastSpan(t, s, a, t_scratch, py, L, R);
    }
    return;
  }
  for (int py = top; py <= bottom; ++py) {
    int64_t al, ar, bl, br;
    RowSpan(a, py, al, ar);
    RowSpan(b, py, bl, br);
    bool ea = al > ar, eb = bl > br;
    if (!ea && !eb && same && (ar + 1 == bl || br + 1 == al)) {
      Prefetch(t, py + 1, std::min(al, bl), std::max(ar, br));
      FastSpan(t, s, a, t_scratch, py, std::min(al, bl), std::max(ar, br));
      continue;
    }
    if (!ea) FastSpan(t, s, a, t_scratch, py, al, ar);
    if (!eb) FastSpan(t, s, b, t_scratch, py, bl, br);
  }
}

}  // namespace

bool UsingAvx2() { return K().span == SpanKernelAvx2(); }

void UseBaselineKernels(bool baseline) {
  K().span = baseline ? SpanKernelSse2() : ChooseKernel();
  K().bilinear = baseline ? nullptr : ChooseBilinear();
  K().filterRow = baseline || !Avx2() ? nullptr : FilterRowAvx2();
  K().lerpRows = baseline || !Avx2() ? nullptr : LerpRowsAvx2();
}

namespace {

// A draw set up for rasterising: one triangle, or the two of a quad.
struct Prepared {
  Setup s[2];
  bool ok[2] = {false, false};
  bool quad = false, rect = false;
  int top = 0, bottom = -1;  // rows it can touch, inclusive
  // An axis-aligned quad whose two halves share their planes covers one run of columns [blitL, blitR] on
  // every row of [blitTop, blitBottom]; found once, so the rows of each band skip the edge search.
  bool blit = false;
  // ... and its rows go straight to the span kernel: texels read in place, one diffuse colour.
  bool direct = false;
  // ... and texels of alpha 0 leave the target as it is, so each row runs only over its texture row's
  // columns that have some alpha.
  bool trim = false;
  // ... or its texels are read scaled, with u following x alone and v following y alone.
  bool scaled = false;
  int blitTop = 0, blitBottom = -1;
  int64_t blitL = 0, blitR = -1;
  int64_t texU = 0;  // texel column at blitL
  uint32_t diffConst = 0;
};

bool TextureUsable(const RasterState& s) { return !s.tex || (s.tex->texels && s.tex->w > 0 && s.tex->h > 0); }

void Bounds(Prepared& p) {
  p.top = INT32_MAX;
  p.bottom = INT32_MIN;
  for (int i = 0; i < 2; ++i)
    if (p.ok[i]) {
      p.top = std::min(p.top, p.s[i].y0);
      p.bottom = std::max(p.bottom, p.s[i].y1);
    }
  if (p.top > p.bottom) p.top = 0, p.bottom = -1;
}

void PrepareTriangle(const RasterTarget& t, const RasterState& s, const ScreenVertex& a, const ScreenVertex& b,
                     const ScreenVertex& c, Prepared& p) {
  p.quad = false;
  p.ok[1] = false;
  const ScreenVertex* v[3] = {&a, &b, &c};
  p.ok[0] = TextureUsable(s) && Prepare(t, s, v, p.s[0]);
  Bounds(p);
}

void PrepareQuad(const RasterTarget& t, const RasterState& s, const ScreenVertex& a, const ScreenVertex& b,
                 const ScreenVertex& c, const ScreenVertex& d, Prepared& p) {
  p.quad = true;
  p.ok[0] = p.ok[1] = false;
  if (TextureUsable(s)) {
    const ScreenVertex* v1[3] = {&a, &b, &c};
    const ScreenVertex* v2[3] = {&a, &c, &d};
    p.ok[0] = Prepare(t, s, v1, p.s[0]);
    p.ok[1] = Prepare(t, s, v2, p.s[1], p.ok[0] ? &p.s[0] : nullptr);
  }
  auto snap = [](double c) { return Round(c * 16.0); };
  int64_t ax = snap(a.x), ay = snap(a.y), bx = snap(b.x), by = snap(b.y), cx = snap(c.x), cy = snap(c.y);
  int64_t dx = snap(d.x), dy = snap(d.y);
  p.rect = (ax == dx && bx == cx && ay == by && cy == dy) || (ax == bx && cx == dx && ay == dy && by == cy);
  Bounds(p);
}

// True when a source alpha of 0 leaves the target pixel as it is: it fails the alpha test, or blends with
// the factors (alpha, 1 - alpha).
bool ClearSourceKeepsTarget(const RasterState& s) {
  if (s.alphaTest && !AlphaPasses(s.alphaFunc, 0, s.alphaRef & 0xFF)) return true;
  return s.blend && s.srcBlend == 5 && s.dstBlend == 6;
}

// True when a texel of alpha 0 leaves the target pixel as it is: the source alpha is the texel's (alone or
// times the diffuse).
bool ClearTexelsKeepTarget(const RasterState& s) { return s.alpha != Combine::Diff && ClearSourceKeepsTarget(s); }

// Finds the run of an axis-aligned quad the way DrawPairFast does for its rows, and whether the rows can
// skip FastSpan: the same conditions under which FastSpan hands the kernel a texel row in place and a
// constant colour, so both give the same pixels.
void PrepareBlit(const RasterTarget& t, const RasterState& s, Prepared& p) {
  p.blit = p.direct = p.trim = p.scaled = false;
  if (!p.quad || !p.rect || !p.ok[0] || !p.ok[1] || !SamePlanes(p.s[0], p.s[1])) return;
  const Setup& a = p.s[0];
  const Setup& b = p.s[1];
  int first = std::min(a.y0, b.y0), last = std::max(a.y1, b.y1);
  int64_t al, ar, bl, br;
  for (; first <= last; ++first) {
    RowSpan(a, first, al, ar);
    RowSpan(b, first, bl, br);
    if (al <= ar || bl <= br) break;
  }
  for (; last >= first; --last) {
    int64_t l1, r1, l2, r2;
    RowSpan(a, last, l1, r1);
    RowSpan(b, last, l2, r2);
    if (l1 <= r1 || l2 <= r2) break;
  }
  p.blit = true;
  p.blitTop = first;
  p.blitBottom = last;
  if (first > last) return;
  p.blitL = std::min(al <= ar ? al : bl, bl <= br ? bl : al);
  p.blitR = std::max(al <= ar ? ar : br, bl <= br ? br : ar);
  if (s.tex && a.gy[kU] == 0 && a.gx[kV] == 0) {
    // Texels read one for one are left to GatherTexels, which takes them in place.
    const int64_t U = a.base[kU] + a.gx[kU] * p.blitL, V = a.base[kV] + a.gy[kV] * first;
    const bool inPlace = a.gx[kU] == kOne && (!a.linear || (((U - kHalf) | (V - kHalf) | a.gy[kV]) & (kOne - 1)) == 0);
    p.scaled = !inPlace;
  }

  if (t.r565) return;
  for (int k = kA; k <= kB; ++k)
    if (a.gx[k] != 0 || a.gy[k] != 0) return;
  const int64_t colour[4] = {a.base[kA], a.base[kR], a.base[kG], a.base[kB]};
  p.diffConst = Diffuse(colour);
  if (s.tex) {
    if (a.gx[kU] != kOne || a.gx[kV] != 0 || a.gy[kU] != 0 || a.gy[kV] % kOne != 0) return;
    const int64_t U = a.base[kU] + a.gx[kU] * p.blitL;
    const int64_t V = a.base[kV] + a.gy[kV] * first;
    if (a.linear && (((U - kHalf) | (V - kHalf)) & (kOne - 1)) != 0) return;
    p.texU = U >> 24;
    if (p.texU < 0 || p.texU + (p.blitR - p.blitL) >= s.tex->w) return;
    p.trim = s.tex->spans && ClearTexelsKeepTarget(s);
  }
  p.direct = true;
}

// Scalar forms of the two filter passes, for processors without AVX2.
void FilterRowScalar(const uint32_t* row, const ColumnTaps& taps, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) out[i] = Lerp2(row[taps.x0[i]], row[taps.x1[i]], taps.w[i]);
}
void LerpRowsScalar(const uint32_t* a, const uint32_t* b, uint32_t w, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) out[i] = Lerp2(a[i], b[i], w);
}

// Rows of an axis-aligned quad whose u follows x alone and v follows y alone, sampled scaled or mirrored:
// every row reads the same texel columns with the same weights, so they are worked out once, and the
// bilinear filter runs in two passes, across a texel row (kept for the next row, which often reads it
// again) and then between two rows. The arithmetic is the reference's per pixel, in the same order.
void ScaledRows(const RasterTarget& t, const RasterState& s, const Prepared& p, int y0, int y1) {
  const Setup& a = p.s[0];
  const RasterTexture& tx = *s.tex;
  const int64_t L = p.blitL, R = p.blitR;
  const int n = static_cast<int>(R - L + 1);
  Scratch& sc = t_scratch;
  sc.Fit(static_cast<size_t>(n));
  sc.FitTaps(static_cast<size_t>(n));
  const ColumnTaps taps{sc.x0.data(), sc.x1.data(), sc.weights.data()};
  int64_t U = a.base[kU] + a.gx[kU] * L;
  for (int i = 0; i < n; ++i, U += a.gx[kU]) {
    const int64_t us = a.linear ? U - kHalf : U;
    sc.x0[static_cast<size_t>(i)] = Address(us >> 24, tx.w, s.wrapU);
    sc.x1[static_cast<size_t>(i)] = Address((us >> 24) + 1, tx.w, s.wrapU);
    sc.weights[static_cast<size_t>(i)] = static_cast<uint32_t>((us >> 16) & 255);
  }
  for (size_t i = static_cast<size_t>(n); i < sc.x0.size(); ++i) sc.x0[i] = sc.x1[i] = sc.weights[i] = 0;
  const FilterRow filter = K().filterRow ? K().filterRow : &FilterRowScalar;
  const LerpRows lerp = K().lerpRows ? K().lerpRows : &LerpRowsScalar;
  int held[2] = {-1, -1};  // texel rows in sc.filtered
  auto filtered = [&](int ty, int keep) -> const uint32_t* {
    for (int k = 0; k < 2; ++k)
      if (held[k] == ty) return sc.filtered[static_cast<size_t>(k)].data();
    const int k = held[0] == keep ? 1 : 0;
    held[k] = ty;
    filter(tx.texels + static_cast<size_t>(ty) * tx.w, taps, n, sc.filtered[static_cast<size_t>(k)].data());
    return sc.filtered[static_cast<size_t>(k)].data();
  };
  for (int py = y0; py <= y1; ++py) {
    const int64_t V = a.base[kV] + a.gy[kV] * py;
    const uint32_t* texels = sc.tex.data();
    if (!a.linear) {
      const uint32_t* row = tx.texels + static_cast<size_t>(Address(V >> 24, tx.h, s.wrapV)) * tx.w;
      for (int i = 0; i < n; ++i) sc.tex[static_cast<size_t>(i)] = row[sc.x0[static_cast<size_t>(i)]];
    } else {
      const int64_t vs = V - kHalf;
      const uint32_t fy = static_cast<uint32_t>((vs >> 16) & 255);
      const int r0 = Address(vs >> 24, tx.h, s.wrapV);
      const uint32_t* top = filtered(r0, -1);
      if (fy == 0) {
        texels = top;  // the second row has no weight
      } else {
        const uint32_t* bottom = filtered(Address((vs >> 24) + 1, tx.h, s.wrapV), r0);
        lerp(top, bottom, fy, n, sc.tex.data());
      }
    }
    Prefetch(t, py + 1, L, R);
    FastSpan(t, s, a, sc, py, L, R, texels);
  }
}

void BlitRows(const RasterTarget& t, const RasterState& s, const Prepared& p, int top, int bottom) {
  const int y0 = std::max(top, p.blitTop), y1 = std::min(bottom, p.blitBottom);
  const int64_t L = p.blitL, R = p.blitR;
  const Setup& a = p.s[0];
  if (!p.direct && p.scaled) {
    ScaledRows(t, s, p, y0, y1);
    return;
  }
  if (!p.direct) {
    for (int py = y0; py <= y1; ++py) {
      Prefetch(t, py + 1, L, R);
      if (s.tex && py < y1) PrefetchTexels(*s.tex, s, a, py + 1, L, R);
      FastSpan(t, s, a, t_scratch, py, L, R);
    }
    return;
  }
  const SpanKernel kernel = K().span;
  SpanArgs args{};
  args.diffConst = p.diffConst;
  args.state = &s;
  const int n = static_cast<int>(R - L + 1);
  for (int py = y0; py <= y1; ++py) {
    // Two rows ahead: a row of a small sprite is drawn faster than memory answers.
    Prefetch(t, std::min(py + 2, y1), L, R);
    int64_t first = 0;  // of the run, and how many pixels
    args.n = n;
    if (s.tex) {
      const int64_t V = a.base[kV] + a.gy[kV] * py;
      const int ty = Address(V >> 24, s.tex->h, s.wrapV);
      if (p.trim) {
        const uint32_t span = s.tex->spans[ty];
        first = std::max<int64_t>(0, static_cast<int64_t>(span & 0xFFFF) - p.texU);
        const int64_t end = std::min<int64_t>(n, static_cast<int64_t>(span >> 16) - p.texU);
        if (first >= end) continue;
        args.n = static_cast<int>(end - first);
      }
      args.tex = s.tex->texels + static_cast<size_t>(ty) * s.tex->w + p.texU + first;
    }
    args.dst = reinterpret_cast<uint32_t*>(t.bits + static_cast<ptrdiff_t>(py) * t.pitch) + L + first;
    kernel(args);
  }
}

// Rows [top, bottom] of a prepared draw. Every value is interpolated from the planes, never stepped from
// the draw's first row, so a part of the rows gets exactly the pixels it gets in the whole.
void DrawRows(const RasterTarget& t, const RasterState& s, const Prepared& p, RasterPath path, int top, int bottom) {
  Setup st[2];
  bool ok[2];
  for (int i = 0; i < 2; ++i) {
    ok[i] = p.ok[i];
    if (!ok[i]) continue;
    st[i] = p.s[i];
    st[i].y0 = std::max(st[i].y0, top);
    st[i].y1 = std::min(st[i].y1, bottom);
    ok[i] = st[i].y0 <= st[i].y1;
  }
  if (path == RasterPath::Reference) {
    for (int i = 0; i < 2; ++i)
      if (ok[i]) DrawReference(t, s, st[i]);
    return;
  }
  if (p.quad && ok[0] && ok[1])
    DrawPairFast(t, s, st[0], st[1], p.rect);
  else if (ok[0])
    DrawFast(t, s, st[0]);
  else if (ok[1])
    DrawFast(t, s, st[1]);
}

void FillRows(const RasterTarget& t, uint32_t value, int top, int bottom) {
  const int n = t.clipR - t.clipL;
  for (int y = std::max(top, t.clipT); y <= std::min(bottom, t.clipB - 1); ++y) {
    uint8_t* row = t.bits + static_cast<ptrdiff_t>(y) * t.pitch;
    if (t.r565)
      std::fill_n(reinterpret_cast<uint16_t*>(row) + t.clipL, n, static_cast<uint16_t>(value));
    else
      std::fill_n(reinterpret_cast<uint32_t*>(row) + t.clipL, n, value);
  }
}

}  // namespace

void DrawTriangle(const RasterTarget& t, const RasterState& s, const ScreenVertex& a, const ScreenVertex& b,
                  const ScreenVertex& c, RasterPath path) {
  Prepared p;
  PrepareTriangle(t, s, a, b, c, p);
  DrawRows(t, s, p, path, p.top, p.bottom);
}

void DrawQuad(const RasterTarget& t, const RasterState& s, const ScreenVertex& a, const ScreenVertex& b,
              const ScreenVertex& c, const ScreenVertex& d, RasterPath path) {
  Prepared p;
  PrepareQuad(t, s, a, b, c, d, p);
  DrawRows(t, s, p, path, p.top, p.bottom);
}

// ---- The queue and its workers ----

enum class CommandKind : uint8_t { Fill, Triangle, Quad };

struct RasterQueue::Command {
  CommandKind kind;
  uint32_t fill = 0;
  // Runs of draws share their target and states: the recording thread writes only what changes, and
  // the workers' set-up results live apart, so the two sides do not fight over cache lines.
  uint32_t target = 0, state = 0;  // indices into the batch's lists
  ScreenVertex v[4];
};

namespace {

// Rows a command can touch, known when it is recorded, so bands pick their commands from a compact list.
struct Rows {
  int top, bottom;                  // inclusive
  int left = 0, right = INT32_MAX;  // the columns it can touch, inclusive
};

bool Same(const RasterTarget& a, const RasterTarget& b) {
  return a.bits == b.bits && a.pitch == b.pitch && a.r565 == b.r565 && a.clipL == b.clipL && a.clipT == b.clipT &&
         a.clipR == b.clipR && a.clipB == b.clipB;
}
bool Same(const RasterState& a, const RasterState& b) {
  return a.tex == b.tex && a.colour == b.colour && a.alpha == b.alpha && a.minLinear == b.minLinear &&
         a.magLinear == b.magLinear && a.wrapU == b.wrapU && a.wrapV == b.wrapV && a.blend == b.blend &&
         a.srcBlend == b.srcBlend && a.dstBlend == b.dstBlend && a.alphaTest == b.alphaTest &&
         a.alphaFunc == b.alphaFunc && a.alphaRef == b.alphaRef && a.cull == b.cull;
}

}  // namespace

struct RasterQueue::Batch {
  std::vector<Command> commands;  // slots kept between batches, the first count in use
  std::vector<Rows> rows;
  std::vector<Prepared> preps;  // written by the workers
  std::vector<RasterTarget> targets;
  std::vector<RasterState> states;
  size_t count = 0;
  // Commands are set up in chunks before the bands draw: every job first takes chunks in turn until none
  // is left, so the set-up runs on all threads at once and a band rarely meets a command not yet ready.
  static constexpr size_t kChunk = 16;
  std::unique_ptr<std::atomic<uint8_t>[]> ready;  // per chunk: 1 once set up
  size_t readySize = 0;
  std::atomic<size_t> nextChunk{0};
  int lo = INT32_MAX, hi = INT32_MIN;
  int64_t pixels = 0;  // from the draws' boxes: what the batch costs, in the queue's learnt time per pixel
  size_t chunks = 0;
  // Per band, how it is drawn: kDraw, kSkip, or kCheck (drawn, and whether that changed it is noted).
  std::vector<uint8_t> mode;
  // Per drawn band: its first resumeAt commands are not drawn but their pixels copied from the band's
  // snapshot; its first keepAt commands are tried for a new snapshot (0: neither).
  std::vector<uint32_t> resumeAt, keepAt;
  // The queue's era when submitted: a band's record of what it drew since its snapshot holds within one era.
  uint64_t era = 0;

  Command& Add(Rows r, int64_t area, const RasterTarget& t, const RasterState& s) {
    if (count == commands.size()) {
      commands.resize(std::max<size_t>(64, commands.size() * 2));
      rows.resize(commands.size());
      preps.resize(commands.size());
    }
    if (targets.empty() || !Same(targets.back(), t)) targets.push_back(t);
    if (states.empty() || !Same(states.back(), s)) states.push_back(s);
    commands[count].target = static_cast<uint32_t>(targets.size() - 1);
    commands[count].state = static_cast<uint32_t>(states.size() - 1);
    rows[count] = r;
    if (r.top <= r.bottom) {
      lo = std::min(lo, r.top);
      hi = std::max(hi, r.bottom);
      pixels += area;
    }
    return commands[count++];
  }
  void Reset() {
    count = 0;
    targets.clear();
    states.clear();
    lo = INT32_MAX;
    hi = INT32_MIN;
    pixels = 0;
    chunks = 0;
    mode.clear();
    resumeAt.clear();
    keepAt.clear();
  }
};

namespace {

std::atomic<int> g_rasterThreads{0};

int PoolThreads() {
  static const int n = [] {
    const int asked = g_rasterThreads.load();
    return asked > 0 ? std::min(asked, 64) : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
  }();
  return n;
}

// Work the pool's threads take, one unit at a time, from whichever queue has some.
// Processor time of the calling thread. What drawing costs is learnt in it rather than in wall time: on a
// busy machine a thread waits for a core with its work half done, and wall time would ask for yet more
// threads just when there are fewer cores to go round.
int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

class WorkSource {
 public:
  // Does one unit of work if there is one free; false when there was none. self: the worker's number,
  // -1 for a thread outside the pool.
  virtual bool RunOne(int self) = 0;
  // Processor time a worker spent on units of this source.
  virtual void Spent(int64_t ns) = 0;
  // True while the source is in the middle of a frame: more batches are about to come.
  virtual bool Open() const = 0;

 protected:
  ~WorkSource() = default;
};

inline void Pause(int spins) {
  if (spins < 64)
    _mm_pause();
  else
    std::this_thread::yield();  // on a busy machine, lets a thread with work have the core
}

// Persistent workers shared by every queue, started on first use and joined at exit. They sleep on a
// condition variable and are woken in the number a batch asks for; a worker that runs dry watches for a
// moment only while a queue is in the middle of a frame, and otherwise sleeps at once.
class Pool {
 public:
  static constexpr int kMaxSources = 16;
  // How long a dry worker watches for the next batch of an open frame: about what sleeping and being woken
  // again costs it; a batch that comes later is not worth spinning for.
  static constexpr auto kWatch = std::chrono::microseconds(20);

  static Pool& Get() {
    static Pool pool;
    return pool;
  }

  // False when every slot is taken; that queue then draws on its own thread.
  bool Add(WorkSource* s) {
    for (Slot& sl : slots_) {
      WorkSource* none = nullptr;
      if (sl.source.compare_exchange_strong(none, s)) return true;
    }
    return false;
  }
  // Returns once no thread runs s any more.
  void Remove(WorkSource* s) {
    for (Slot& sl : slots_) {
      if (sl.source.load() != s) continue;
      sl.source.store(nullptr);
      for (int spins = 0; sl.users.load() != 0; ++spins) Pause(spins);
    }
  }

  // New work for up to n more threads: awake workers find it by themselves, and as many sleeping ones as
  // are still wanted are woken.
  void Wake(int n) {
    work_.fetch_add(1);
    if (n <= 0 || sleepers_.load() == 0) return;
    int wake = 0;
    {
      std::lock_guard<std::mutex> l(sleepMutex_);
      const int waiting = sleepers_.load();
      // Workers still awake (drawing or watching) take it first: only the rest are woken.
      const int awake = static_cast<int>(workers_.size()) - waiting;
      wake = std::clamp(n - awake, 0, waiting);
      permits_ = std::min(permits_ + wake, waiting);
    }
    // Told after the lock is let go: a worker woken while it is held would wake only to wait for it, and
    // the second wake-up would take this thread's core once more.
    for (; wake > 0; --wake) sleepCv_.notify_one();
  }

  ~Pool() {
    {
      std::lock_guard<std::mutex> l(sleepMutex_);
      stop_.store(true);
    }
    sleepCv_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

 private:
  struct Slot {
    std::atomic<WorkSource*> source{nullptr};
    std::atomic<int> users{0};
  };

  Pool() {
    for (int i = 0; i + 1 < PoolThreads(); ++i)
      workers_.emplace_back([this, i] {
        pthread_setname_np(pthread_self(), "bm-raster");  // tells them apart in profiles and debuggers
        // A woken worker must not take the core of the thread that woke it: that thread is the game's,
        // which then stands still, its frame half made, until the worker's batch is done. Batch threads
        // never preempt on wake-up; the pool's threads are that kind of work.
        sched_param batch{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
        Loop(i);
      });
  }

  // A user counts itself before it looks at the slot again, and Remove clears the slot before it waits
  // for the count: either the user sees the slot cleared or Remove sees it counted.
  template <class F>
  bool ForEachSource(F f) {
    bool any = false;
    for (Slot& sl : slots_) {
      WorkSource* s = sl.source.load(std::memory_order_acquire);
      if (!s) continue;
      sl.users.fetch_add(1);
      if (sl.source.load() == s) any = f(*s) || any;
      sl.users.fetch_sub(1);
    }
    return any;
  }
  bool Scan(int self) {
    return ForEachSource([self](WorkSource& s) {
      const int64_t began = ThreadCpuNs();
      bool did = false;
      while (s.RunOne(self)) did = true;
      if (did) s.Spent(ThreadCpuNs() - began);
      return did;
    });
  }
  bool AnyOpen() {
    return ForEachSource([](WorkSource& s) { return s.Open(); });
  }

  // A sleeper counts itself before it looks at work_ again, and Wake moves work_ on before it looks at the
  // count: either the sleeper sees the new work or Wake sees the sleeper and leaves it a permit.
  void Sleep(uint64_t seen) {
    std::unique_lock<std::mutex> l(sleepMutex_);
    sleepers_.fetch_add(1);
    if (work_.load() == seen && !stop_.load()) {
      sleepCv_.wait(l, [&] { return permits_ > 0 || stop_.load(); });
      if (permits_ > 0) --permits_;
    }
    sleepers_.fetch_sub(1);
  }

  void Loop(int self) {
    for (;;) {
      const uint64_t seen = work_.load();
      if (stop_.load()) return;
      if (Scan(self)) continue;
      if (AnyOpen()) {
        const auto until = std::chrono::steady_clock::now() + kWatch;
        for (int i = 1; work_.load() == seen; ++i) {
          _mm_pause();
          if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
        }
        if (work_.load() != seen) continue;
      }
      Sleep(seen);
    }
  }

  Slot slots_[kMaxSources];
  std::mutex sleepMutex_;
  std::condition_variable sleepCv_;
  int permits_ = 0;  // under sleepMutex_
  std::vector<std::thread> workers_;
  std::atomic<uint64_t> work_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<bool> stop_{false};
};

void PrepareCommand(const RasterQueue::Batch& b, size_t i, Prepared& p) {
  const RasterQueue::Command& c = b.commands[i];
  const RasterTarget& t = b.targets[c.target];
  const RasterState& s = b.states[c.state];
  switch (c.kind) {
    case CommandKind::Fill:
      p.top = t.clipT;
      p.bottom = t.clipB - 1;
      break;
    case CommandKind::Triangle:
      PrepareTriangle(t, s, c.v[0], c.v[1], c.v[2], p);
      break;
    case CommandKind::Quad:
      PrepareQuad(t, s, c.v[0], c.v[1], c.v[2], c.v[3], p);
      PrepareBlit(t, s, p);
      break;
  }
}

void RunCommand(const RasterQueue::Batch& b, size_t i, int top, int bottom) {
  const RasterQueue::Command& c = b.commands[i];
  const Prepared& p = b.preps[i];
  const RasterTarget& t = b.targets[c.target];
  top = std::max(top, p.top);
  bottom = std::min(bottom, p.bottom);
  if (top > bottom) return;
  if (c.kind == CommandKind::Fill)
    FillRows(t, c.fill, top, bottom);
  else if (p.blit)
    BlitRows(t, b.states[c.state], p, top, bottom);
  else
    DrawRows(t, b.states[c.state], p, RasterPath::Fast, top, bottom);
}

// Rows and pixels a triangle or quad can touch: its vertices' box, a row wider than the snapped one,
// in the clip; nothing for vertices the set-up refuses.
Rows VertexRows(const RasterTarget& t, const ScreenVertex* v, int n, int64_t& area) {
  double x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (int i = 0; i < n; ++i) {
    if (!(std::fabs(v[i].x) < kMaxCoord && std::fabs(v[i].y) < kMaxCoord)) {
      area = 0;
      return {0, -1};
    }
    x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
    y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
  }
  // |y| < 32768 here, so truncation corrected by one gives floor and ceiling without the library calls.
  const int f0 = static_cast<int>(y0) - (y0 < static_cast<int>(y0)),
            c1 = static_cast<int>(y1) + (y1 > static_cast<int>(y1));
  const int64_t left = std::max<int64_t>(t.clipL, static_cast<int64_t>(x0) - 1),
                right = std::min<int64_t>(t.clipR, static_cast<int64_t>(x1) + 2);
  Rows r{std::max(t.clipT, f0 - 1), std::min(t.clipB - 1, c1 + 1), static_cast<int>(left), static_cast<int>(right - 1)};
  const int64_t w = right - left;
  area = r.top <= r.bottom && w > 0 ? w * (r.bottom - r.top + 1) : 0;
  // Beside the clip it touches no row: the bands it passes are not redrawn for it.
  if (w <= 0) r = {0, -1};
  return r;
}

// A thread is worth waking for about this much drawing: with less, waking it and handing it its rows cost
// more than it saves. A batch worth less than two is drawn on the calling thread.
constexpr int64_t kWorkPerThreadNs = 400 * 1000;
constexpr int kBandRows = 16;
constexpr int kMaxBands = (16384 + kBandRows - 1) / kBandRows;  // the tallest surface the device makes

enum BandMode : uint8_t { kDraw, kSkip, kCheck };

// A command as a band keeps it to know it again: its texture by the version of its texels.
struct Sig {
  CommandKind kind;
  uint32_t fill;
  ScreenVertex v[4];
  RasterState state;  // tex left null
  uint64_t texVersion;
  RasterTarget target;
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Bit for bit, so that equal commands give equal pixels.
bool SameSig(const Sig& a, const Sig& b) {
  if (a.kind != b.kind || !Same(a.target, b.target)) return false;
  if (a.kind == CommandKind::Fill) return a.fill == b.fill;
  if (a.texVersion != b.texVersion || !Same(a.state, b.state)) return false;
  const int n = a.kind == CommandKind::Quad ? 4 : 3;
  for (int i = 0; i < n; ++i) {
    const ScreenVertex &p = a.v[i], &q = b.v[i];
    if (!SameBits(p.x, q.x) || !SameBits(p.y, q.y) || !SameBits(p.z, q.z) || p.diffuse != q.diffuse ||
        !SameBits(p.u, q.u) || !SameBits(p.v, q.v))
      return false;
  }
  return true;
}

// What a band last drew, kept from frame to frame.
struct Kept {
  std::vector<uint32_t> cmds;  // into the queue's sigs of the last batch followed
  bool valid = false;          // cmds are every command drawn on the band since it last held other pixels
  // Drawing sigs over what the band holds leaves it as it is: seen when they were last drawn.
  std::atomic<bool> stable{false};
  // The band's rows as they are after the first snapAt commands of the frames, each frame since having begun
  // with the same commands, when those commands leave the same pixels whatever the band held before (the
  // ground covering it). A frame that changes only what comes later (sprites over the ground) starts the
  // band from here instead of drawing it all again. snapAt is the recording thread's (0: none); the rest is
  // written by the thread that draws the band, and read by the next one to draw it.
  uint32_t snapAt = 0;
  enum : uint8_t { kUntried, kTaken, kShowsThrough };
  std::atomic<uint8_t> snapState{kUntried};
  std::vector<uint8_t> snap;
  int snapTop = 0, snapBottom = -1;
  // When the band was last drawn from its snapshot (resumed or newly taken) in era restoreEra, its pixels
  // are the snapshot's but in the columns of `dirty`, which the commands after the snapshot's could touch;
  // resuming in the same era then copies only those back. Nothing else writes the band within an era.
  static constexpr int kSpans = 4;
  uint64_t restoreEra = 0;
  int spans = 0;
  struct Span {
    int left, right;  // inclusive
  } dirty[kSpans];
  void Touch(int left, int right) {
    // Spans this close are one: copying a few pixels more costs less than another row copy.
    constexpr int kNear = 16;
    for (int i = 0; i < spans; ++i)
      if (int64_t{left} <= int64_t{dirty[i].right} + kNear && int64_t{right} + kNear >= dirty[i].left) {
        dirty[i] = {std::min(left, dirty[i].left), std::max(right, dirty[i].right)};
        return;
      }
    if (spans < kSpans) {
      dirty[spans++] = {left, right};
      return;
    }
    int best = 0;
    int64_t bestGap = INT64_MAX;
    for (int i = 0; i < spans; ++i) {
      const int64_t gap = left > dirty[i].right ? int64_t{left} - dirty[i].right : int64_t{dirty[i].left} - right;
      if (gap < bestGap) bestGap = gap, best = i;
    }
    dirty[best] = {std::min(left, dirty[best].left), std::max(right, dirty[best].right)};
  }
};

// A prefix of a band's commands shorter than this is drawn again rather than copied from a snapshot.
constexpr uint32_t kMinSnapCommands = 8;
std::atomic<size_t> g_bandsResumed{0};

Sig SigOf(const RasterQueue::Batch& b, size_t i) {
  const RasterQueue::Command& c = b.commands[i];
  Sig g{};
  g.kind = c.kind;
  g.target = b.targets[c.target];
  if (c.kind == CommandKind::Fill) {
    g.fill = c.fill;
    return g;
  }
  g.state = b.states[c.state];
  g.texVersion = g.state.tex ? g.state.tex->version : 0;
  g.state.tex = nullptr;
  std::copy(c.v, c.v + (c.kind == CommandKind::Quad ? 4 : 3), g.v);
  return g;
}

}  // namespace

// Submitted batches wait in a ring. The target is cut into bands of kBandRows rows, and each band works
// through the batches in order on its own: a band that has drawn batch s may go on to batch s + 1 while
// others are still on s, so a thread that loses its core holds up only its band, not the whole pool.
struct RasterQueue::State final : WorkSource {
  static constexpr uint64_t kRing = 4;

  std::unique_ptr<Batch> recording = std::make_unique<Batch>();
  std::unique_ptr<Batch> ring[kRing];
  std::atomic<uint64_t> submitted{0};
  std::atomic<int> bands{0};  // bands in use: every batch in flight lies within them
  std::unique_ptr<std::atomic<uint64_t>[]> done = std::make_unique<std::atomic<uint64_t>[]>(kMaxBands);
  std::unique_ptr<std::atomic<uint8_t>[]> busy = std::make_unique<std::atomic<uint8_t>[]>(kMaxBands);
  // Moves on whenever a band finishes its batches; a waiting thread sleeps on it.
  std::atomic<uint32_t> progress{0};
  std::atomic<bool> waiting{false};
  // Between a pooled Submit and the Wait that drains the queue: the drawing thread is recording more.
  std::atomic<bool> open{false};
  bool pooled = false;
  // The time a pixel of the estimates takes, learnt from the batches drawn: estimates come from the draws'
  // boxes, and transparent margins, filters and blending make their pixels cost very different times.
  std::atomic<int64_t> spentNs{0};  // processor time of drawing since the last Wait, every thread
  int64_t estimated = 0;            // pixels of the batches submitted since the last Wait
  double nsPerPixel = 1.0;
  // Moves on whenever the target may have been written other than by DrawBand (the recording thread's).
  uint64_t era = 1;
  // The bands of the one surface the queue keeps track of, and the recording thread's scratch for them.
  std::unique_ptr<Kept[]> kept = std::make_unique<Kept[]>(kMaxBands);
  int keptBands = 0;  // bands that may be valid
  RasterTarget keptSurface;
  std::vector<size_t> keptAt = std::vector<size_t>(kMaxBands);
  std::vector<uint8_t> keptDiffer = std::vector<uint8_t>(kMaxBands);
  // Per band of the batch being chosen: how many of its first commands match the last frame's, and how many
  // are of the kind a snapshot may hold.
  std::vector<uint32_t> keptSame = std::vector<uint32_t>(kMaxBands);
  std::vector<uint32_t> keptPlain = std::vector<uint32_t>(kMaxBands);
  // The commands of the last batch followed and of this one; per command of this one, the last command it
  // was matched with (a command spans several bands, which mostly pair it with the same one).
  std::vector<Sig> sigs, fresh;
  std::vector<uint32_t> pairedWith;
  std::vector<uint8_t> pairedSame;

  State() {
    for (auto& b : ring) b = std::make_unique<Batch>();
    pooled = PoolThreads() > 1 && Pool::Get().Add(this);
  }
  ~State() {
    Wait();
    if (pooled) Pool::Get().Remove(this);
  }

  // The batches every band has drawn.
  uint64_t Completed() const {
    uint64_t least = submitted.load(std::memory_order_acquire);
    const int n = bands.load(std::memory_order_acquire);
    for (int k = 0; k < n; ++k) least = std::min(least, done[k].load(std::memory_order_acquire));
    return least;
  }
  bool Full() const {
    const uint64_t sub = submitted.load(std::memory_order_relaxed);
    return sub >= kRing && Completed() + kRing <= sub;
  }
  bool Open() const override { return open.load(std::memory_order_relaxed); }

  // Sets up the chunks of b that nobody has taken yet.
  static void Help(Batch& b) {
    for (size_t c; (c = b.nextChunk.fetch_add(1, std::memory_order_relaxed)) < b.chunks;) {
      const size_t end = std::min(b.count, (c + 1) * Batch::kChunk);
      for (size_t i = c * Batch::kChunk; i < end; ++i) PrepareCommand(b, i, b.preps[i]);
      b.ready[c].store(1, std::memory_order_release);
    }
  }

  // `prepared`: every command is set up already.
  void DrawBand(Batch& b, int band, bool prepared = false) {
    const int top = std::max(b.lo, band * kBandRows), bottom = std::min(b.hi, band * kBandRows + kBandRows - 1);
    if (top > bottom) return;
    const uint8_t mode = static_cast<size_t>(band) < b.mode.size() ? b.mode[static_cast<size_t>(band)] : uint8_t{kDraw};
    if (mode == kSkip) return;
    if (!prepared) Help(b);
    const size_t k = static_cast<size_t>(band);
    uint32_t resume = k < b.resumeAt.size() ? b.resumeAt[k] : 0;
    const uint32_t keep = k < b.keepAt.size() ? b.keepAt[k] : 0;
    thread_local std::vector<uint8_t> before;
    uint8_t* rows = nullptr;
    size_t bytes = 0;
    const RasterTarget& t = b.targets.front();
    if (mode == kCheck || resume || keep) {
      rows = t.bits + static_cast<ptrdiff_t>(top) * t.pitch;
      bytes = static_cast<size_t>(t.pitch) * static_cast<size_t>(bottom - top + 1);
    }
    if (mode == kCheck) before.assign(rows, rows + bytes);
    Kept& kb = kept[band];
    if (resume && (kb.snapTop != top || kb.snapBottom != bottom || kb.snap.size() < bytes)) resume = 0;
    if (resume) {
      if (kb.restoreEra == b.era) {
        // Only what was drawn over the snapshot since needs its pixels back.
        const int pixel = t.r565 ? 2 : 4, width = t.pitch / pixel;
        for (int i = 0; i < kb.spans; ++i) {
          const int left = std::max(kb.dirty[i].left, 0), right = std::min(kb.dirty[i].right, width - 1);
          if (left > right) continue;
          const size_t at = static_cast<size_t>(left) * pixel, n = static_cast<size_t>(right - left + 1) * pixel;
          for (size_t y = 0; y < bytes; y += static_cast<size_t>(t.pitch))
            std::memcpy(rows + y + at, kb.snap.data() + y + at, n);
        }
      } else {
        std::memcpy(rows, kb.snap.data(), bytes);
      }
      g_bandsResumed.fetch_add(1, std::memory_order_relaxed);
    }
    // From command i on, runs (or with draw false only passes) the band's commands up to its first `to`,
    // counted as Retain counts them; answers where it stopped. With `track`, the columns drawn are noted.
    auto run = [&](size_t i, uint32_t to, bool draw = true, bool track = false) {
      for (uint32_t n = 0; i < b.count; ++i) {
        if (b.rows[i].top > bottom || b.rows[i].bottom < top) continue;
        if (b.rows[i].top <= b.rows[i].bottom && ++n > to) break;
        if (!draw) continue;
        if (!prepared) {
          // Another thread is still setting this chunk up; if it lost its core, give ours away rather than spin.
          std::atomic<uint8_t>& ready = b.ready[i / Batch::kChunk];
          for (int spins = 0; ready.load(std::memory_order_acquire) == 0; ++spins) Pause(spins);
        }
        if (track) kb.Touch(b.rows[i].left, b.rows[i].right);
        RunCommand(b, i, top, bottom);
      }
      return i;
    };
    size_t next = 0;
    bool fromSnap = resume != 0;
    if (resume) {
      next = run(0, resume, false);  // past the commands the snapshot holds
    } else if (keep) {
      // The first commands are kept only when they leave the same pixels over a band of zeros and over one
      // of ones: every step of their drawing grows with what the band held, so they then cover it whatever
      // it held. Otherwise the band is drawn from what it held, as always.
      thread_local std::vector<uint8_t> held;
      held.assign(rows, rows + bytes);
      std::memset(rows, 0, bytes);
      run(0, keep);
      kb.snap.assign(rows, rows + bytes);
      std::memset(rows, 0xFF, bytes);
      next = run(0, keep);
      const bool covers = std::memcmp(rows, kb.snap.data(), bytes) == 0;
      if (!covers) {
        std::memcpy(rows, held.data(), bytes);
        next = run(0, keep);
      }
      kb.snapTop = top;
      kb.snapBottom = bottom;
      kb.snapState.store(covers ? Kept::kTaken : Kept::kShowsThrough, std::memory_order_relaxed);
      fromSnap = covers;
    }
    kb.spans = 0;
    kb.restoreEra = fromSnap ? b.era : 0;
    run(next, UINT32_MAX, true, fromSnap);
    if (mode == kCheck)
      kept[band].stable.store(std::memcmp(before.data(), rows, bytes) == 0, std::memory_order_relaxed);
  }

  void Forget() {
    for (int k = 0; k < keptBands; ++k) kept[k].valid = false, kept[k].snapAt = 0;
    keptBands = 0;
    ++era;
  }

  // A command whose pixels grow with what the target held, channel by channel: a fill, no blending, or the
  // usual blend by source alpha. Only for commands of this kind does the test of DrawBand hold.
  static bool PlainOver(const Sig& g) {
    return g.kind == CommandKind::Fill || !g.state.blend || (g.state.srcBlend == 5 && g.state.dstBlend == 6);
  }

  static std::vector<uint32_t>& Sized(std::vector<uint32_t>& v, int k) {
    if (v.size() <= static_cast<size_t>(k)) v.resize(static_cast<size_t>(k) + 1, 0);
    return v;
  }

  // Chooses how each band of b is drawn. Only with nothing in flight are the bands' records current, and
  // only a batch drawing into one surface is followed; any other batch makes the bands it reaches unknown.
  // Returns the bands to draw.
  int Retain(Batch& b, bool idle) {
    const int first = b.lo / kBandRows, last = b.hi / kBandRows;
    b.mode.assign(static_cast<size_t>(last + 1), kDraw);
    bool one = true;
    for (const RasterTarget& t : b.targets)
      one = one && t.bits == b.targets.front().bits && t.pitch == b.targets.front().pitch &&
            t.r565 == b.targets.front().r565;
    const RasterTarget& t = b.targets.front();
    if (!one || t.bits != keptSurface.bits || t.pitch != keptSurface.pitch || t.r565 != keptSurface.r565) {
      Forget();
      keptSurface = t;
      if (!one) return last - first + 1;
    }
    keptBands = std::max(keptBands, last + 1);
    // Snapshots are taken of whole rows: the clip spans the target's rows, which have no padding.
    const bool whole = t.clipL == 0 && int64_t{t.clipR} * (t.r565 ? 2 : 4) == t.pitch;
    if (!idle) {
      for (int k = first; k <= last; ++k) kept[k].valid = false;
      return last - first + 1;
    }
    // Bands this batch does not reach keep their pixels, but their records name commands of older batches.
    for (int k = 0; k < keptBands; ++k)
      if ((k < first || k > last) && !kept[k].cmds.empty()) kept[k].valid = false;
    for (int k = first; k <= last; ++k)
      keptAt[k] = 0, keptDiffer[k] = !kept[k].valid, keptSame[k] = 0, keptPlain[k] = 0;
    fresh.resize(b.count);
    pairedWith.assign(b.count, UINT32_MAX);
    pairedSame.resize(b.count);
    for (size_t i = 0; i < b.count; ++i) {
      if (b.rows[i].top > b.rows[i].bottom) continue;
      fresh[i] = SigOf(b, i);
      for (int k = b.rows[i].top / kBandRows; k <= b.rows[i].bottom / kBandRows; ++k) {
        std::vector<uint32_t>& cmds = kept[k].cmds;
        size_t& at = keptAt[k];
        if (keptPlain[k] == at && PlainOver(fresh[i])) keptPlain[k] = static_cast<uint32_t>(at + 1);
        if (at == cmds.size()) {
          cmds.push_back(static_cast<uint32_t>(i));
          keptDiffer[k] = 1;
        } else {
          if (!keptDiffer[k]) {
            const uint32_t was = cmds[at];
            if (pairedWith[i] != was) {
              pairedWith[i] = was;
              pairedSame[i] = was < sigs.size() && SameSig(sigs[was], fresh[i]);
            }
            keptDiffer[k] = !pairedSame[i];
          }
          cmds[at] = static_cast<uint32_t>(i);
        }
        ++at;
        if (!keptDiffer[k]) keptSame[k] = static_cast<uint32_t>(at);
      }
    }
    std::swap(sigs, fresh);
    int drawn = 0;
    for (int k = first; k <= last; ++k) {
      Kept& kb = kept[k];
      if (keptAt[k] != kb.cmds.size()) keptDiffer[k] = 1;
      kb.cmds.resize(keptAt[k]);
      kb.valid = true;
      uint8_t& mode = b.mode[static_cast<size_t>(k)];
      if (keptDiffer[k]) {
        kb.stable.store(false, std::memory_order_relaxed);
        mode = kDraw;
        // The commands both frames begin with: from the snapshot if it lies within them, else a new one
        // is tried where they end. Commands that were found to show what the band held are not tried again
        // while they stay the same.
        const uint32_t same = whole ? std::min(keptSame[k], keptPlain[k]) : 0;
        const uint8_t state = kb.snapState.load(std::memory_order_relaxed);
        if (kb.snapAt == 0 || kb.snapAt > same || state == Kept::kUntried) {
          kb.snapAt = same >= kMinSnapCommands ? same : 0;
          kb.snapState.store(Kept::kUntried, std::memory_order_relaxed);
          if (kb.snapAt) Sized(b.keepAt, k)[static_cast<size_t>(k)] = kb.snapAt;
        } else if (state == Kept::kTaken) {
          Sized(b.resumeAt, k)[static_cast<size_t>(k)] = kb.snapAt;
        }
      } else {
        mode = kb.stable.load(std::memory_order_relaxed) ? kSkip : kCheck;
      }
      drawn += mode != kSkip;
    }
    return drawn;
  }

  // Takes a band with batches left to draw and draws all of them that are there.
  bool RunOne(int self) override {
    const uint64_t sub = submitted.load(std::memory_order_acquire);
    const int n = bands.load(std::memory_order_acquire);
    if (n == 0) return false;
    const int start = static_cast<int>(int64_t{self + 1} * n / PoolThreads()) % n;
    for (int j = 0; j < n; ++j) {
      const int k = (start + j) % n;
      if (done[k].load(std::memory_order_acquire) >= sub) continue;
      if (busy[k].load(std::memory_order_relaxed) || busy[k].exchange(1, std::memory_order_acquire)) continue;
      for (uint64_t s = done[k].load(std::memory_order_relaxed); s < submitted.load(std::memory_order_acquire);) {
        DrawBand(*ring[s % kRing], k);
        done[k].store(++s, std::memory_order_release);
      }
      busy[k].store(0, std::memory_order_release);
      // A waiter sets its flag before it looks at the bands again: it sees this band done, or is told.
      progress.fetch_add(1);
      if (waiting.load()) progress.notify_all();
      return true;
    }
    return false;
  }

  // Helps until `until` holds; when every band left is taken by a worker, watches briefly (a band is a
  // short piece of work) and then sleeps until a band is done.
  template <class F>
  void HelpUntil(F until) {
    for (int spins = 0; !until();) {
      const uint32_t seen = progress.load();
      if (RunOne(-1)) {
        spins = 0;
        continue;
      }
      if (++spins < 256) {
        _mm_pause();
        continue;
      }
      waiting.store(true);
      if (!until()) progress.wait(seen);
      waiting.store(false);
    }
  }

  void Drain() {
    const uint64_t sub = submitted.load(std::memory_order_relaxed);
    if (Completed() >= sub) return;
    const int64_t began = ThreadCpuNs();
    HelpUntil([&] { return Completed() >= sub; });
    Spent(ThreadCpuNs() - began);
  }

  void Spent(int64_t ns) override { spentNs.fetch_add(ns, std::memory_order_relaxed); }

  // Returns once everything submitted is drawn. The frame is over (or waits for this), so the workers
  // may sleep; and the time per pixel learns from what was drawn since the last Wait.
  void Wait() {
    open.store(false, std::memory_order_relaxed);
    Drain();
    if (estimated > 0) {
      const double seen = static_cast<double>(spentNs.exchange(0, std::memory_order_relaxed)) / estimated;
      nsPerPixel = 0.75 * nsPerPixel + 0.25 * seen;
      estimated = 0;
    }
  }

  void Submit() {
    Batch& b = *recording;
    if (b.count == 0) return;
    const int need = b.lo <= b.hi ? b.hi / kBandRows + 1 : 0;
    const int usable = need > 0 ? need - b.lo / kBandRows : 0;  // bands the batch reaches
    const bool idle = Completed() >= submitted.load(std::memory_order_relaxed);
    const int drawn = need > 0 ? Retain(b, idle) : 0;
    if (need > 0 && drawn == 0) {
      b.Reset();  // nothing to draw; the bands hold the picture already
      return;
    }
    b.era = era;
    // Bands left as they are cost nothing.
    const int64_t pixels = usable > 0 ? b.pixels * drawn / usable : 0;
    const double cost = static_cast<double>(pixels) * nsPerPixel;
    const int threads = static_cast<int>(std::min<double>({cost / kWorkPerThreadNs, PoolThreads() + 0.0, drawn + 0.0}));
    estimated += pixels;
    if (!pooled || threads < 2) {
      Drain();  // batches reach the target in order
      const int64_t began = ThreadCpuNs();
      if (drawn == usable && std::none_of(b.mode.begin(), b.mode.end(), [](uint8_t m) { return m == kCheck; }) &&
          b.resumeAt.empty() && b.keepAt.empty()) {
        ++era;  // drawn past the bands' records
        for (size_t i = 0; i < b.count; ++i) {
          PrepareCommand(b, i, b.preps[i]);
          if (b.rows[i].top <= b.rows[i].bottom) RunCommand(b, i, b.rows[i].top, b.rows[i].bottom);
        }
      } else {
        for (size_t i = 0; i < b.count; ++i) PrepareCommand(b, i, b.preps[i]);
        for (int k = b.lo / kBandRows; k < need; ++k) DrawBand(b, k, true);
      }
      Spent(ThreadCpuNs() - began);
      b.Reset();
      return;
    }
    HelpUntil([&] { return !Full(); });
    const uint64_t seq = submitted.load(std::memory_order_relaxed);
    // Bands not used before take up at this batch: no earlier one reached their rows.
    for (int k = bands.load(std::memory_order_relaxed); k < need; ++k) {
      done[k].store(seq, std::memory_order_relaxed);
      busy[k].store(0, std::memory_order_relaxed);
    }
    if (need > bands.load(std::memory_order_relaxed)) bands.store(need, std::memory_order_release);
    b.chunks = (b.count + Batch::kChunk - 1) / Batch::kChunk;
    if (b.readySize < b.chunks) {
      b.readySize = (b.commands.size() + Batch::kChunk - 1) / Batch::kChunk;
      b.ready = std::make_unique<std::atomic<uint8_t>[]>(b.readySize);
    }
    for (size_t i = 0; i < b.chunks; ++i) b.ready[i].store(0, std::memory_order_relaxed);
    b.nextChunk.store(0, std::memory_order_relaxed);
    std::unique_ptr<Batch>& slot = ring[seq % kRing];
    slot->Reset();
    std::swap(recording, slot);
    open.store(true, std::memory_order_relaxed);
    submitted.store(seq + 1, std::memory_order_release);
    // The drawing thread goes on recording; the batch is drawn by the workers, and by this thread once it
    // waits.
    Pool::Get().Wake(threads - 1);
  }
};

void SetRasterThreads(int threads) { g_rasterThreads.store(threads); }
size_t BandsResumed() { return g_bandsResumed.load(std::memory_order_relaxed); }

RasterQueue::RasterQueue() : st_(std::make_unique<State>()) {}
RasterQueue::~RasterQueue() = default;
size_t RasterQueue::Size() const { return st_->recording->count; }

namespace {

// A draw whose vertices all have diffuse alpha 0 has source alpha 0 on every pixel when that alpha is the
// diffuse's (alone or times the texel): the interpolated alpha is exactly 0. Hidden buttons and panels are
// drawn so every frame; when the state keeps the target for that alpha, the draw is not recorded at all.
bool LeavesTargetAlone(const RasterState& s, const ScreenVertex* v, int n) {
  if (s.alpha == Combine::Tex || !ClearSourceKeepsTarget(s)) return false;
  for (int i = 0; i < n; ++i)
    if ((v[i].diffuse >> 24) != 0) return false;
  return true;
}

}  // namespace

void RasterQueue::Triangle(const RasterTarget& t, const RasterState& s, const ScreenVertex& a, const ScreenVertex& b,
                           const ScreenVertex& c) {
  const ScreenVertex v[3] = {a, b, c};
  if (LeavesTargetAlone(s, v, 3)) return;
  int64_t area;
  Rows r = VertexRows(t, v, 3, area);
  Command& cmd = st_->recording->Add(r, area, t, s);
  cmd.kind = CommandKind::Triangle;
  std::copy(v, v + 3, cmd.v);
}

void RasterQueue::Quad(const RasterTarget& t, const RasterState& s, const ScreenVertex& a, const ScreenVertex& b,
                       const ScreenVertex& c, const ScreenVertex& d) {
  const ScreenVertex v[4] = {a, b, c, d};
  if (LeavesTargetAlone(s, v, 4)) return;
  int64_t area;
  Rows r = VertexRows(t, v, 4, area);
  Command& cmd = st_->recording->Add(r, area, t, s);
  cmd.kind = CommandKind::Quad;
  std::copy(v, v + 4, cmd.v);
}

void RasterQueue::Fill(const RasterTarget& t, uint32_t value) {
  Command& cmd = st_->recording->Add({t.clipT, t.clipB - 1, t.clipL, t.clipR - 1},
                                     int64_t{t.clipR - t.clipL} * (t.clipB - t.clipT), t, RasterState{});
  cmd.kind = CommandKind::Fill;
  cmd.fill = value;
}

bool RasterQueue::Full() const { return st_->Full(); }
void RasterQueue::Submit() { st_->Submit(); }
void RasterQueue::Wait() { st_->Wait(); }

void RasterQueue::Run() {
  Submit();
  Wait();
}

void RasterQueue::Forget() {
  st_->Wait();
  st_->Forget();
}

}  // namespace plat::gfx
