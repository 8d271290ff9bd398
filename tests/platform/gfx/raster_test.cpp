#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "platform/gfx/d3d8.h"
#include "platform/gfx/gfx_test.h"
#include "tests/platform/gfx/gfx_fixture.h"

using gfxtest::ColorVertex;
using gfxtest::DeviceTest;
using gfxtest::SpriteVertex;
namespace gt = plat::gfx::test;

namespace {

std::vector<uint32_t> Pattern(UINT w, UINT h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> v(static_cast<size_t>(w) * h);
  for (auto& c : v) c = 0xFF000000u | (rng() & 0xFFFFFF);
  return v;
}

// Writes new texels into a square texture's only level.
void ReplaceTexels(IDirect3DTexture8* t, const std::vector<uint32_t>& texels, UINT side) {
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (UINT y = 0; y < side; ++y)
    std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &texels[y * side], 4 * side);
  t->UnlockRect(0);
}

// Frame by frame, the fast paths' pixels against the reference's.
void ExpectSameFrames(const std::vector<std::vector<uint32_t>>& fast,
                      const std::vector<std::vector<uint32_t>>& reference) {
  ASSERT_EQ(fast.size(), reference.size());
  for (size_t f = 0; f < fast.size(); ++f) {
    size_t differ = 0;
    for (size_t i = 0; i < fast[f].size(); ++i) differ += fast[f][i] != reference[f][i];
    EXPECT_EQ(differ, 0u) << "frame " << f;
  }
}

// Every golden case runs on the fast paths and on the reference path.
class RasterTest : public DeviceTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    gt::UseReferenceRasterizer(GetParam());
  }
};
INSTANTIATE_TEST_SUITE_P(Paths, RasterTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Reference" : "Fast"; });

}  // namespace

// A 64 x 32 sprite in a 64 x 64 texture, drawn the game's way, lands texel for pixel with both filters.
TEST_P(RasterTest, SpriteMapsTexelForPixel) {
  for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
    auto texels = Pattern(64, 64, 7);
    tex = MakeTexture(64, 64, texels);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    DrawSprite(100, 50, 64, 32, 1.0f, 0.5f, tex);
    auto px = Frame();
    int wrong = 0;
    for (int y = 49; y <= 82; ++y)
      for (int x = 99; x <= 164; ++x) {
        bool inside = x >= 100 && x < 164 && y >= 50 && y < 82;
        uint32_t expected = inside ? texels[(y - 50) * 64 + (x - 100)] : 0xFF000000u;
        wrong += px[y * 800 + x] != expected;
      }
    EXPECT_EQ(wrong, 0) << "filter " << filter;
    tex->Release();
    tex = nullptr;
  }
}

// Neighbouring quads (axis-aligned with fractional edges, and sharing a slanted edge) cover each pixel
// exactly once: additive blending of 1 shows any gap (0) or overlap (2).
TEST_P(RasterTest, SharedEdgesWriteEveryPixelOnce) {
  struct Quad {
    float x[4], y[4];  // screen pixels, fan order
  };
  struct Case {
    const char* name;
    Quad a, b;
    int x0, y0, x1, y1;  // pixels strictly inside the union
  } cases[] = {
      {"vertical edge at 37.3",
       {{10.2f, 37.3f, 37.3f, 10.2f}, {5.5f, 5.5f, 30.7f, 30.7f}},
       {{37.3f, 60.1f, 60.1f, 37.3f}, {5.5f, 5.5f, 30.7f, 30.7f}},
       11,
       6,
       60,
       30},
      {"horizontal edge at 20.5",
       {{10, 50, 50, 10}, {10, 10, 20.5f, 20.5f}},
       {{10, 50, 50, 10}, {20.5f, 20.5f, 40, 40}},
       10,
       10,
       49,
       39},
      {"slanted edge", {{10, 60, 40, 10}, {10, 10, 50, 50}}, {{60, 60, 40, 60}, {10, 50, 50, 10}}, 10, 10, 59, 49},
  };
  dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  struct V {
    float x, y, z, rhw;
    DWORD c;
  };
  for (const Case& c : cases) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    for (const Quad* q : {&c.a, &c.b}) {
      V v[4];
      for (int i = 0; i < 4; ++i) v[i] = {q->x[i], q->y[i], 0.5f, 1.0f, 0xFF010101};
      ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(V)), D3D_OK);
    }
    auto px = Frame();
    int bad = 0;
    for (int y = c.y0; y <= c.y1; ++y)
      for (int x = c.x0; x <= c.x1; ++x) bad += (px[y * 800 + x] & 0xFFFFFF) != 0x010101;
    for (uint32_t p : px) bad += (p & 0xFF) > 1;
    EXPECT_EQ(bad, 0) << c.name;
  }
}

// Under LINEAR, a sprite placed half a pixel off samples across its edge: WRAP brings in the opposite
// side of the texture, CLAMP repeats the edge texel.
TEST_P(RasterTest, WrapAndClampDifferAtTheEdgeUnderLinear) {
  std::vector<uint32_t> texels(4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) texels[y * 4 + x] = x == 0 ? 0xFFFF0000u : (x == 3 ? 0xFF0000FFu : 0xFF00FF00u);
  tex = MakeTexture(4, 4, texels);
  dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  struct Case {
    DWORD address;
    uint32_t left;
  } cases[] = {{D3DTADDRESS_WRAP, 0xFF800080u}, {D3DTADDRESS_CLAMP, 0xFFFF0000u}};
  for (const Case& c : cases) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    dev->SetTextureStageState(0, D3DTSS_ADDRESSU, c.address);
    dev->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    DrawSprite(100.5, 50, 4, 4, 1.0f, 1.0f, tex);  // pixel centres fall on texel edges in x
    EXPECT_EQ(Pixel(100, 51), c.left) << c.address;
    EXPECT_EQ(Pixel(101, 51), 0xFF808000u) << c.address;  // red and green halves inside
  }
}

TEST_P(RasterTest, AlphaTestGreaterZeroDiscardsTransparentTexels) {
  std::vector<uint32_t> texels(8 * 8);
  for (int i = 0; i < 64; ++i) texels[i] = (i % 2) ? 0x00FFFFFFu : 0x01FFFFFFu;
  tex = MakeTexture(8, 8, texels);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
  DrawSprite(0, 0, 8, 8, 1.0f, 1.0f, tex);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 0), x % 2 ? 0xFF204060u : 0xFFFFFFFFu) << x;
}

TEST_P(RasterTest, BlendFactorsRoundAndSaturate) {
  struct Case {
    DWORD src, dst;
    uint32_t background, colour, expected;
  } cases[] = {
      {D3DBLEND_DESTCOLOR, D3DBLEND_SRCALPHA, 0xFFC8C8C8, 0xFFC8C8C8, 0xFFFFFFFF},  // 157 + 200 saturates
      {D3DBLEND_DESTCOLOR, D3DBLEND_SRCALPHA, 0xFF646464, 0x80646464, 0xFF595959},  // 39 + 50
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF000000, 0x80FF8000, 0xFF804000},
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFFFFFFFF, 0x00000000, 0xFFFFFFFF},
      {D3DBLEND_ONE, D3DBLEND_ONE, 0xFF808080, 0xFF909090, 0xFFFFFFFF},
      {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0xFF808080, 0xFF80FF00, 0xFF408000},
  };
  dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  dev->SetVertexShader(gfxtest::kColorFvf);
  for (const Case& c : cases) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, c.background, 1.0f, 0);
    dev->SetRenderState(D3DRS_SRCBLEND, c.src);
    dev->SetRenderState(D3DRS_DESTBLEND, c.dst);
    ColorVertex v[4] = {
        {-400, 300, 1, c.colour}, {400, 300, 1, c.colour}, {400, -300, 1, c.colour}, {-400, -300, 1, c.colour}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]), D3D_OK);
    EXPECT_EQ(Pixel(400, 300), c.expected) << std::hex << c.src << " " << c.dst << " " << c.colour;
    EXPECT_EQ(Pixel(0, 0), c.expected);
    EXPECT_EQ(Pixel(799, 599), c.expected);
  }
}

TEST_P(RasterTest, UntexturedQuadShowsItsVertexColours) {
  dev->SetVertexShader(gfxtest::kColorFvf);
  dev->SetTexture(0, nullptr);
  // Corners on pixel centres 0 and 255: red falls and blue rises by exactly one per pixel.
  ColorVertex v[4] = {
      {-400, 300, 1, 0xFFFF0000}, {-145, 300, 1, 0xFF0000FF}, {-145, 290, 1, 0xFF0000FF}, {-400, 290, 1, 0xFFFF0000}};
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]), D3D_OK);
  struct Case {
    int x;
    uint32_t expected;
  } cases[] = {{0, 0xFFFF0000}, {100, 0xFF9B0064}, {254, 0xFF0100FE}, {255, 0xFF000000}};
  for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, 5), c.expected) << c.x;
}

// Discarded draws and clears answer as before and leave every pixel alone; drawing resumes when switched back.
TEST_P(RasterTest, DiscardedDrawsLeaveTheBackBufferAlone) {
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
  const std::vector<uint32_t> before = Frame();
  dev->SetVertexShader(gfxtest::kColorFvf);
  dev->SetTexture(0, nullptr);
  ColorVertex v[4] = {
      {-400, 300, 1, 0xFFFF0000}, {0, 300, 1, 0xFFFF0000}, {0, 0, 1, 0xFFFF0000}, {-400, 0, 1, 0xFFFF0000}};
  gt::DiscardDraws(true);
  EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]), D3D_OK);
  EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
  EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, 4), D3DERR_INVALIDCALL);  // still checked
  EXPECT_TRUE(Frame() == before);
  gt::DiscardDraws(false);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]), D3D_OK);
  EXPECT_EQ(Pixel(100, 100), 0xFFFF0000u);
}

TEST_P(RasterTest, R5G6B5TargetQuantisesAndBlendsTheStoredColour) {
  Create(D3DFMT_R5G6B5);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
  EXPECT_EQ(Pixel(10, 10), 0xFF103452u);
  dev->SetVertexShader(gfxtest::kColorFvf);
  ColorVertex v[4] = {
      {-400, 300, 1, 0x80FFFFFF}, {400, 300, 1, 0x80FFFFFF}, {400, -300, 1, 0x80FFFFFF}, {-400, -300, 1, 0x80FFFFFF}};
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]), D3D_OK);
  EXPECT_EQ(Pixel(10, 10), 0xFF8C9AADu);
}

// A 2 x 2 texture on a quad mirrored, turned a quarter counter-clockwise and scaled 20 times through
// the world transform.
TEST_P(RasterTest, RotatedScaledFlippedQuad) {
  const uint32_t A = 0xFFFF0000, B = 0xFF00FF00, C = 0xFF0000FF, D = 0xFFFFFF00;
  tex = MakeTexture(2, 2, {A, B, C, D});
  // Mirrored (-x, y), turned (-y, -x), scaled: x' = -20 y, y' = -20 x; centred on screen (200, 200).
  D3DMATRIX w{};
  w._12 = -20.0f;
  w._21 = -20.0f;
  w._33 = 1.0f;
  w._41 = -200.0f;
  w._42 = 100.0f;
  w._44 = 1.0f;
  dev->SetTransform(D3DTS_WORLD, &w);
  SpriteVertex v[4] = {{-1, 1, 1, 0xFFFFFFFF, 0, 0},
                       {1, 1, 1, 0xFFFFFFFF, 1, 0},
                       {1, -1, 1, 0xFFFFFFFF, 1, 1},
                       {-1, -1, 1, 0xFFFFFFFF, 0, 1}};
  DrawQuad(v, tex);
  // Texel (0,0) stays top left; (1,0) goes to the bottom left, (0,1) to the top right.
  struct Case {
    int x, y;
    uint32_t expected;
  } cases[] = {{190, 190, A}, {190, 210, B}, {210, 190, C}, {210, 210, D}, {170, 170, 0xFF000000}};
  for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Random scenes drawn once on the fast paths and once on the reference path must match pixel for pixel.
TEST_F(DeviceTest, FastPathsEqualTheReference) {
  struct Tex {
    UINT w, h;
  } sizes[] = {{1, 1}, {8, 8}, {64, 32}, {5, 7}, {16, 16}, {128, 128}};
  std::mt19937 rng(12345);
  std::vector<std::vector<uint32_t>> texelSets;
  for (const Tex& t : sizes) {
    std::vector<uint32_t> texels(static_cast<size_t>(t.w) * t.h);
    for (auto& c : texels) {
      c = rng();
      if (rng() % 3 == 0) c &= 0x00FFFFFF;  // plenty of fully transparent texels
      if (rng() % 3 == 0) c |= 0xFF000000;
    }
    texelSets.push_back(texels);
  }
  const DWORD blends[] = {D3DBLEND_ZERO,      D3DBLEND_ONE,          D3DBLEND_SRCCOLOR,    D3DBLEND_INVSRCCOLOR,
                          D3DBLEND_SRCALPHA,  D3DBLEND_INVSRCALPHA,  D3DBLEND_DESTALPHA,   D3DBLEND_INVDESTALPHA,
                          D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHASAT, D3DBLEND_BOTHSRCALPHA};
  const DWORD ops[] = {D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, D3DTOP_DISABLE};
  auto pick = [&](auto& arr) { return arr[rng() % std::size(arr)]; };
  auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };

  struct Draw {
    DWORD blend, src, dst, test, func, ref, filter, addrU, addrV, colorOp, alphaOp, cull;
    int tex;
    SpriteVertex v[4];
    int prims;
  };
  std::vector<Draw> scene, stretched;
  auto randomState = [&](Draw& d) {
    d.blend = rng() % 4 != 0;
    d.src = pick(blends);
    d.dst = pick(blends);
    if (rng() % 2) d.src = D3DBLEND_SRCALPHA, d.dst = D3DBLEND_INVSRCALPHA;
    d.test = rng() % 2;
    d.func = 1 + rng() % 8;
    d.ref = rng() % 256;
    d.filter = rng() % 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    d.addrU = rng() % 2 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    d.addrV = rng() % 2 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    d.colorOp = pick(ops);
    d.alphaOp = pick(ops);
    d.cull = 1 + rng() % 3;
    d.tex = static_cast<int>(rng() % (std::size(sizes) + 1)) - 1;
  };
  for (int i = 0; i < 400; ++i) {
    Draw d{};
    randomState(d);
    UINT tw = d.tex >= 0 ? sizes[d.tex].w : 16, th = d.tex >= 0 ? sizes[d.tex].h : 16;
    DWORD col[4];
    bool flat = rng() % 2;
    for (auto& c : col) c = flat ? 0 : static_cast<DWORD>(rng());
    if (flat) col[0] = col[1] = col[2] = col[3] = rng();
    int kind = rng() % 3;
    if (kind == 0) {  // the game's axis-aligned sprite, sometimes mirrored, sometimes off the screen's edge
      int x = static_cast<int>(rng() % 900) - 50, y = static_cast<int>(rng() % 700) - 50;
      float x0 = x - 400.5f, y0 = 300.5f - y, x1 = x0 + tw, y1 = y0 - th;
      float u0 = 0, u1 = 1;
      if (rng() % 3 == 0) std::swap(u0, u1);
      d.v[0] = {x0, y0, 1, col[0], u0, 0};
      d.v[1] = {x1, y0, 1, col[1], u1, 0};
      d.v[2] = {x1, y1, 1, col[2], u1, 1};
      d.v[3] = {x0, y1, 1, col[3], u0, 1};
      d.prims = 2;
    } else {  // turned and scaled quads, or loose triangles with coordinates beyond the texture
      double cx = real(-450, 450), cy = real(-350, 350), a = real(0, 6.3), sx = real(1, 150), sy = real(1, 150);
      float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      float px[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
      for (int k = 0; k < 4; ++k) {
        double x = px[k][0] * sx, y = px[k][1] * sy;
        if (kind == 2) x = real(-200, 200), y = real(-200, 200);
        float u = uvs[k][0], v = uvs[k][1];
        if (kind == 2) u = static_cast<float>(real(-3, 3)), v = static_cast<float>(real(-3, 3));
        d.v[k] = {static_cast<float>(cx + x * std::cos(a) - y * std::sin(a)),
                  static_cast<float>(cy + x * std::sin(a) + y * std::cos(a)),
                  1,
                  col[k],
                  u,
                  v};
      }
      d.prims = kind == 2 ? 1 + rng() % 2 : 2;
    }
    scene.push_back(d);
  }
  // Axis-aligned quads stretched or shrunk by any factor, at fractions of a pixel, mirrored either way and
  // reading past the texture's edges; some with a diffuse alpha of 0 at every corner.
  for (int i = 0; i < 200; ++i) {
    Draw d{};
    randomState(d);
    const double x0 = real(-450, 400), y0 = real(-350, 300), x1 = x0 + real(1, 300), y1 = y0 + real(1, 250);
    const float u0 = static_cast<float>(real(-1.5, 1.5)), u1 = static_cast<float>(real(-1.5, 2.5));
    const float v0 = static_cast<float>(real(-1.5, 1.5)), v1 = static_cast<float>(real(-1.5, 2.5));
    const DWORD col = rng() % 4 == 0 ? static_cast<DWORD>(rng() & 0x00FFFFFF) : static_cast<DWORD>(rng());
    const auto x = [](double c) { return static_cast<float>(c); };
    d.v[0] = {x(x0), x(y1), 1, col, u0, v0};
    d.v[1] = {x(x1), x(y1), 1, col, u1, v0};
    d.v[2] = {x(x1), x(y0), 1, col, u1, v1};
    d.v[3] = {x(x0), x(y0), 1, col, u0, v1};
    d.prims = 2;
    stretched.push_back(d);
  }

  struct Run {
    D3DFORMAT back;
    bool baseline;
  } runs[] = {{D3DFMT_X8R8G8B8, false}, {D3DFMT_R5G6B5, false}, {D3DFMT_X8R8G8B8, true}};
  for (const Run& run : runs) {
    const D3DFORMAT back = run.back;
    gt::UseBaselineKernels(run.baseline);
    Create(back);
    std::vector<IDirect3DTexture8*> textures;
    for (size_t i = 0; i < std::size(sizes); ++i) textures.push_back(MakeTexture(sizes[i].w, sizes[i].h, texelSets[i]));
    for (const std::vector<Draw>* draws : {&scene, &stretched}) {
      std::vector<uint32_t> frames[2];
      for (int path = 0; path < 2; ++path) {
        gt::UseReferenceRasterizer(path == 1);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
        for (const Draw& d : *draws) {
          dev->SetRenderState(D3DRS_ALPHABLENDENABLE, d.blend);
          dev->SetRenderState(D3DRS_SRCBLEND, d.src);
          dev->SetRenderState(D3DRS_DESTBLEND, d.dst);
          dev->SetRenderState(D3DRS_ALPHATESTENABLE, d.test);
          dev->SetRenderState(D3DRS_ALPHAFUNC, d.func);
          dev->SetRenderState(D3DRS_ALPHAREF, d.ref);
          dev->SetRenderState(D3DRS_CULLMODE, d.cull);
          dev->SetTextureStageState(0, D3DTSS_MINFILTER, d.filter);
          dev->SetTextureStageState(0, D3DTSS_MAGFILTER, d.filter);
          dev->SetTextureStageState(0, D3DTSS_ADDRESSU, d.addrU);
          dev->SetTextureStageState(0, D3DTSS_ADDRESSV, d.addrV);
          dev->SetTextureStageState(0, D3DTSS_COLOROP, d.colorOp);
          dev->SetTextureStageState(0, D3DTSS_ALPHAOP, d.alphaOp);
          dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
          dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
          dev->SetTexture(0, d.tex >= 0 ? textures[d.tex] : nullptr);
          dev->SetVertexShader(gfxtest::kSpriteFvf);
          ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, d.prims, d.v, sizeof(SpriteVertex)), D3D_OK);
        }
        frames[path] = Frame();
      }
      size_t differ = 0, changed = 0;
      for (size_t i = 0; i < frames[0].size(); ++i) {
        differ += frames[0][i] != frames[1][i];
        changed += frames[1][i] != frames[1][0];
      }
      EXPECT_EQ(differ, 0u) << "back buffer format " << back << (run.baseline ? ", SSE2 kernels" : "")
                            << (draws == &stretched ? ", stretched quads" : "");
      EXPECT_GT(changed, frames[0].size() / 4);  // the scene really covers the screen
    }
    for (auto* t : textures) t->Release();
  }
}

// Frames of heavily overlapping draws between flushes, with textures rewritten, copied into and released
// while draws that sample them are still queued, the viewport moved and partial clears in between: the
// queued fast path must give what the reference, drawing each call at once, gives.
TEST_F(DeviceTest, QueuedDrawsSeeEveryChangeInCallOrder) {
  auto play = [&](bool reference, D3DFORMAT back) {
    gt::UseReferenceRasterizer(reference);
    Create(back);
    std::mt19937 rng(777);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    std::vector<IDirect3DTexture8*> textures = {MakeTexture(32, 32, Pattern(32, 32, 1)),
                                                MakeTexture(16, 8, Pattern(16, 8, 2))};
    IDirect3DSurface8* image = nullptr;
    EXPECT_EQ(dev->CreateImageSurface(16, 8, D3DFMT_A8R8G8B8, &image), D3D_OK);
    auto rewrite = [&](IDirect3DTexture8* t, UINT w, UINT h) {
      auto px = Pattern(w, h, rng());
      for (size_t i = 0; i < px.size(); i += 3) px[i] &= 0x7FFFFFFF;  // some see-through texels to blend
      D3DLOCKED_RECT lr;
      EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
      for (UINT y = 0; y < h; ++y) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &px[y * w], 4 * w);
      t->UnlockRect(0);
    };
    auto quad = [&](double x, double y, double w, double h, double angle, IDirect3DBaseTexture8* t) {
      dev->SetTextureStageState(0, D3DTSS_MINFILTER, rng() % 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
      dev->SetTextureStageState(0, D3DTSS_MAGFILTER, rng() % 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
      dev->SetRenderState(D3DRS_DESTBLEND, rng() % 4 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
      DWORD color = 0xFF000000u | rng() | (rng() % 2 ? 0xFF000000u : 0);
      double c = std::cos(angle), s = std::sin(angle), cx = x - 400 + w / 2, cy = 300 - y - h / 2;
      const double corner[4][2] = {{-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}};
      const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      SpriteVertex v[4];
      for (int k = 0; k < 4; ++k)
        v[k] = {static_cast<float>(cx + corner[k][0] * c - corner[k][1] * s - 0.5),
                static_cast<float>(cy + corner[k][0] * s + corner[k][1] * c + 0.5),
                1,
                color,
                uv[k][0],
                uv[k][1]};
      DrawQuad(v, t);
    };
    std::vector<std::vector<uint32_t>> frames;
    for (int frame = 0; frame < 4; ++frame) {
      const bool crowd = frame == 3;  // more draws than the queue holds at once
      const int draws = crowd ? 9000 : 600;
      for (int i = 0; i < draws; ++i) {
        // A few hot spots, so every pixel there sees a long sequence of writes.
        const double spotX = 100 + 200 * (rng() % 3), spotY = 100 + 150 * (rng() % 3);
        IDirect3DBaseTexture8* t = rng() % 5 ? textures[rng() % 2] : nullptr;
        if (crowd)
          quad(real(0, 790), real(0, 590), 8, 8, 0, t);
        else
          quad(spotX + real(-40, 40), spotY + real(-40, 40), real(4, 90), real(4, 90), rng() % 2 ? 0 : real(0, 6.3), t);
        switch (crowd ? 99 : rng() % 40) {
          case 0:
            rewrite(textures[0], 32, 32);
            break;
          case 1:
            rewrite(textures[1], 16, 8);
            break;
          case 2: {
            D3DLOCKED_RECT lr;
            EXPECT_EQ(image->LockRect(&lr, nullptr, 0), D3D_OK);
            auto px = Pattern(16, 8, rng());
            for (UINT y = 0; y < 8; ++y) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &px[y * 16], 64);
            image->UnlockRect();
            IDirect3DSurface8* level = nullptr;
            EXPECT_EQ(textures[1]->GetSurfaceLevel(0, &level), D3D_OK);
            EXPECT_EQ(dev->CopyRects(image, nullptr, 0, level, nullptr), D3D_OK);
            level->Release();
            break;
          }
          case 3: {  // a texture whose last reference goes while its draw is queued
            IDirect3DTexture8* once = MakeTexture(8, 8, Pattern(8, 8, rng()));
            quad(spotX, spotY, 40, 40, real(0, 6.3), once);
            dev->SetTexture(0, nullptr);
            once->Release();
            break;
          }
          case 4: {
            D3DVIEWPORT8 vp{static_cast<DWORD>(rng() % 300), static_cast<DWORD>(rng() % 200), 400, 300, 0, 1};
            EXPECT_EQ(dev->SetViewport(&vp), D3D_OK);
            break;
          }
          case 5: {
            D3DVIEWPORT8 vp{0, 0, 800, 600, 0, 1};
            EXPECT_EQ(dev->SetViewport(&vp), D3D_OK);
            break;
          }
          case 6: {
            D3DRECT r{static_cast<LONG>(rng() % 700), static_cast<LONG>(rng() % 500), 0, 0};
            r.x2 = r.x1 + 90;
            r.y2 = r.y1 + 60;
            EXPECT_EQ(dev->Clear(1, &r, D3DCLEAR_TARGET, rng(), 1.0f, 0), D3D_OK);
            break;
          }
          default:
            break;
        }
      }
      frames.push_back(Frame());
      rewrite(textures[0], 32, 32);  // between frames too
    }
    image->Release();
    for (auto* t : textures) t->Release();
    return frames;
  };
  for (D3DFORMAT back : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    auto fast = play(false, back), reference = play(true, back);
    ASSERT_EQ(fast.size(), reference.size());
    for (size_t f = 0; f < fast.size(); ++f) {
      size_t differ = 0, changed = 0;
      for (size_t i = 0; i < fast[f].size(); ++i) {
        differ += fast[f][i] != reference[f][i];
        changed += reference[f][i] != 0xFF000000u;
      }
      EXPECT_EQ(differ, 0u) << "frame " << f << ", back buffer format " << back;
      EXPECT_GT(changed, fast[f].size() / 10) << "frame " << f;
    }
  }
}

// Two devices drawing in turn on one thread: one's batch may still be on the workers when the other
// flushes, and both frames must come out as drawn one call at a time.
TEST_F(DeviceTest, DevicesDrawingInTurnShareTheWorkers) {
  auto play = [&](bool reference) {
    gt::UseReferenceRasterizer(reference);
    IDirect3DDevice8* other = nullptr;
    D3DPRESENT_PARAMETERS p = pp;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &other), D3D_OK);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    std::mt19937 rng(5);
    auto sprites = [&](IDirect3DDevice8* d, int n) {
      d->SetVertexShader(gfxtest::kColorFvf);
      d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      for (int i = 0; i < n; ++i) {
        float x = static_cast<float>(rng() % 700) - 400.5f, y = 300.5f - static_cast<float>(rng() % 500);
        DWORD c = static_cast<DWORD>(rng());
        ColorVertex v[4] = {{x, y, 1, c}, {x + 64, y, 1, c}, {x + 64, y - 64, 1, ~c}, {x, y - 64, 1, ~c}};
        ASSERT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]), D3D_OK);
      }
    };
    sprites(dev, 700);
    sprites(other, 700);
    auto second = gt::ReadBackBuffer(other);
    sprites(dev, 300);
    auto first = Frame();
    other->Release();
    return std::make_pair(first, second);
  };
  auto fast = play(false), reference = play(true);
  EXPECT_TRUE(fast.first == reference.first);
  EXPECT_TRUE(fast.second == reference.second);
}

// Sprites with wide see-through margins, the way the ground tiles are cut, drawn from the middle of their
// texture over a varied background: rows run only over their texels with some alpha where those margins
// cannot change the target, and over the whole sprite where they can (alpha from the diffuse, additive or
// no blending, an alpha test that passes alpha 0).
TEST_F(DeviceTest, SeeThroughMarginsMatchTheReferenceUnderEveryState) {
  constexpr UINT kSide = 64;
  std::vector<uint32_t> texels(kSide * kSide);
  std::mt19937 rng(99);
  for (UINT y = 0; y < kSide; ++y)
    for (UINT x = 0; x < kSide; ++x) {
      const double d = std::fabs(x - 31.5) / 32 + std::fabs(y - 15.5) / 16;  // a diamond in the top half
      const uint32_t rgb = rng() & 0xFFFFFF;                                 // margins keep a colour too
      const uint32_t a = d > 1 ? 0 : (rng() % 4 == 0 ? rng() % 256 : 255);
      texels[y * kSide + x] = (a << 24) | rgb;
    }
  struct State {
    DWORD alphaOp, blend, src, dst, test, func, ref, color;
  } states[] = {
      {D3DTOP_MODULATE, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DCMP_GREATER, 0, 0xFFFFFFFF},
      {D3DTOP_MODULATE, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, FALSE, D3DCMP_ALWAYS, 0, 0x80FF8040},
      {D3DTOP_SELECTARG1, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DCMP_LESS, 128, 0xFFFFFFFF},
      {D3DTOP_SELECTARG1, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, TRUE, D3DCMP_GREATEREQUAL, 1, 0xFFFFFFFF},
      {D3DTOP_SELECTARG2, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, FALSE, D3DCMP_ALWAYS, 0, 0xC0FFFFFF},
      {D3DTOP_MODULATE, TRUE, D3DBLEND_ONE, D3DBLEND_ONE, FALSE, D3DCMP_ALWAYS, 0, 0xFFFFFFFF},
      {D3DTOP_MODULATE, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, FALSE, D3DCMP_ALWAYS, 0, 0xFFFFFFFF},
  };
  std::vector<uint32_t> frames[2];
  for (int path = 0; path < 2; ++path) {
    gt::UseReferenceRasterizer(path == 1);
    tex = MakeTexture(kSide, kSide, texels);
    for (int i = 0; i < 12; ++i) {
      D3DRECT r{i * 70, 0, i * 70 + 70, 600};
      dev->Clear(1, &r, D3DCLEAR_TARGET, 0xFF000000u | (0x2468ACu * (i + 1)), 1.0f, 0);
    }
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    for (size_t k = 0; k < std::size(states); ++k) {
      const State& s = states[k];
      dev->SetTextureStageState(0, D3DTSS_ALPHAOP, s.alphaOp);
      dev->SetRenderState(D3DRS_ALPHABLENDENABLE, s.blend);
      dev->SetRenderState(D3DRS_SRCBLEND, s.src);
      dev->SetRenderState(D3DRS_DESTBLEND, s.dst);
      dev->SetRenderState(D3DRS_ALPHATESTENABLE, s.test);
      dev->SetRenderState(D3DRS_ALPHAFUNC, s.func);
      dev->SetRenderState(D3DRS_ALPHAREF, s.ref);
      // Columns 16 to 47 of the diamond's rows, and the whole texture below it; overlapping each other.
      for (int j = 0; j < 6; ++j) {
        const float x0 = 20.0f + 100 * static_cast<float>(k) + 9 * j - 400.5f, y0 = 300.5f - 40 - 70 * j;
        const SpriteVertex v[4] = {{x0, y0, 1, s.color, 0.25f, 0},
                                   {x0 + 32, y0, 1, s.color, 0.75f, 0},
                                   {x0 + 32, y0 - 64, 1, s.color, 0.75f, 1},
                                   {x0, y0 - 64, 1, s.color, 0.25f, 1}};
        const SpriteVertex whole[4] = {{x0, y0 - 64, 1, s.color, 0, 0},
                                       {x0 + 64, y0 - 64, 1, s.color, 1, 0},
                                       {x0 + 64, y0 - 128, 1, s.color, 1, 1},
                                       {x0, y0 - 128, 1, s.color, 0, 1}};
        DrawQuad(v, tex);
        DrawQuad(whole, tex);
      }
    }
    frames[path] = Frame();
    tex->Release();
    tex = nullptr;
  }
  size_t differ = 0;
  for (size_t i = 0; i < frames[0].size(); ++i) differ += frames[0][i] != frames[1][i];
  EXPECT_EQ(differ, 0u);
}

// Frames that repeat most of the last one's draws: the queue may leave bands as they are only where the same
// draws would give the same pixels. Pixels under nothing opaque change from frame to frame under the same
// draws; a sprite moves by a fraction of a pixel; a texture's texels and a draw's alpha reference change.
TEST_F(DeviceTest, RepeatedFramesMatchTheReferenceFrameByFrame) {
  constexpr UINT kSide = 32;
  const std::vector<uint32_t> ground = Pattern(kSide, kSide, 5), changed = Pattern(kSide, kSide, 6);
  std::vector<uint32_t> sprite(kSide * kSide);
  for (UINT i = 0; i < sprite.size(); ++i) sprite[i] = ((i * 37) % 256) << 24 | (0x9ABCDE ^ i);
  auto play = [&](bool reference) {
    gt::UseReferenceRasterizer(reference);
    Create(D3DFMT_X8R8G8B8);
    IDirect3DTexture8* g = MakeTexture(kSide, kSide, ground);
    IDirect3DTexture8* s = MakeTexture(kSide, kSide, sprite);
    std::vector<std::vector<uint32_t>> frames;
    for (int f = 0; f < 8; ++f) {
      if (f == 4) ReplaceTexels(g, changed, kSide);  // the same draws, other texels
      // Opaque ground over the top 400 rows; below it only see-through draws, which build up.
      for (int y = 0; y < 400; y += kSide)
        for (int x = 0; x < 800; x += kSide) DrawSprite(x, y, kSide, kSide, 1, 1, g);
      dev->SetRenderState(D3DRS_ALPHAREF, f < 6 ? 0 : 100);
      DrawSprite(300, 100, 64, 64, 2, 2, s);
      dev->SetRenderState(D3DRS_ALPHAREF, 0);
      DrawSprite(100 + 0.25 * f, 200, kSide, kSide, 1, 1, s);
      DrawSprite(500, 380, 200, 150, 1, 1, s, 0x60FFFFFF);
      frames.push_back(Frame());
    }
    g->Release();
    s->Release();
    return frames;
  };
  const auto fast = play(false), reference = play(true);
  ExpectSameFrames(fast, reference);
  EXPECT_NE(reference[3], reference[4]);
  EXPECT_NE(reference[5], reference[6]);
}

// Frames that draw the same ground and then sprites that move over it, as a level does: a band may start
// from its pixels after the ground, kept from an earlier frame, instead of drawing the ground again. The
// game does not clear before the ground, so the copy is kept only when the ground covers the band whatever
// it held; a ground with clear texels shows the last frame through and is drawn every time. A band drawn so
// gets back from the copy only the columns drawn over it since. Every frame matches the reference while a
// sprite crosses the bands, another leaves through the right edge, the ground's texels change and the ground
// moves by a pixel and back.
TEST_F(DeviceTest, FramesOverTheSameGroundMatchTheReference) {
  constexpr UINT kSide = 32;
  struct Case {
    bool clear, holes;
    D3DFORMAT back;
  };
  for (const Case c :
       {Case{true, false, D3DFMT_X8R8G8B8}, Case{false, false, D3DFMT_X8R8G8B8}, Case{false, true, D3DFMT_X8R8G8B8},
        Case{false, false, D3DFMT_R5G6B5}, Case{false, true, D3DFMT_R5G6B5}}) {
    SCOPED_TRACE(testing::Message() << "clear " << c.clear << ", holes " << c.holes << ", format " << c.back);
    std::vector<uint32_t> ground = Pattern(kSide, kSide, 7), changed = Pattern(kSide, kSide, 8);
    if (c.holes)
      for (UINT i = 0; i < ground.size(); i += 37) ground[i] = changed[i] = 0x00123456;
    std::vector<uint32_t> sprite(kSide * kSide);
    for (UINT i = 0; i < sprite.size(); ++i) sprite[i] = ((i * 53) % 256) << 24 | (0x2468AC ^ i);
    size_t resumed = 0;
    auto play = [&](bool reference) {
      gt::UseReferenceRasterizer(reference);
      Create(c.back);
      IDirect3DTexture8* g = MakeTexture(kSide, kSide, ground);
      IDirect3DTexture8* s = MakeTexture(kSide, kSide, sprite);
      const size_t before = gt::BandsResumed();
      std::vector<std::vector<uint32_t>> frames;
      for (int f = 0; f < 10; ++f) {
        if (f == 4) ReplaceTexels(g, changed, kSide);
        if (c.clear) {
          EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        }
        const int shift = f == 6 || f == 7 ? 1 : 0;
        for (int y = 0; y < 600; y += kSide)
          for (int x = -kSide; x < 800; x += kSide) DrawSprite(x + shift, y, kSide, kSide, 1, 1, g);
        DrawSprite(100 + 30 * f, 60 * f, 64, 64, 2, 2, s);
        DrawSprite(500, 380, 200, 150, 1, 1, s, 0x60FFFFFF);
        DrawSprite(700.25 + 15 * f, 250, kSide, kSide, 1, 1, s);  // out through the right edge
        frames.push_back(Frame());
      }
      if (!reference) resumed = gt::BandsResumed() - before;
      g->Release();
      s->Release();
      return frames;
    };
    const auto fast = play(false), reference = play(true);
    ExpectSameFrames(fast, reference);
    if (c.holes) {
      EXPECT_EQ(resumed, 0u);
    } else {
      EXPECT_GT(resumed, 0u);
    }
    EXPECT_NE(reference[3], reference[4]);
    EXPECT_NE(reference[5], reference[6]);
  }
}
