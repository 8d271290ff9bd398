// Pictures loaded through the texture loader and drawn through the software device, checked pixel by pixel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GE_D3DDevice.h"
#include "engine/GE_Render.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/gfx/gfx_test.h"
#include "platform/win/win.h"
#include "tests/support/headless.h"

namespace {

using testsupport::MakeDds;

// Gives each position a predictable opaque colour: red from x, green from y, and blue alternating
// like a chessboard, so a shift by one pixel shows. Pattern(1, 2) is 0xFF0410C0. From x = 64 the
// red overflow vanishes into the full alpha and red starts again at 0; from y = 32 the green
// overflow is ORed into red. Expected values come from the same function, so both are harmless.
uint32_t Pattern(int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 8) << 8 |
         static_cast<uint32_t>((x + y) & 1 ? 0xC0 : 0x20);
}

// One headless game serves the whole suite, so device state outlives a single test. SetUp
// therefore restores full brightness and a black target before each one. A test draws between
// Frame and Read, and releases the textures it loaded itself.
class TextureTest : public ::testing::Test {
 protected:
  static std::unique_ptr<testsupport::HeadlessGame> game;
  static void SetUpTestSuite() {
    game = std::make_unique<testsupport::HeadlessGame>("textures");
    ASSERT_TRUE(game->Ok());
  }
  static void TearDownTestSuite() { game.reset(); }
  void SetUp() override {
    GE_Render::SetBrightness(100);
    MainRender.Clear(0xFF000000);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(testsupport::HeadlessGame::Write(name, bytes));
  }
  // Frames are 800 pixels wide, stored row by row. Alpha is forced to full on return, so
  // comparisons look at colour only.
  static uint32_t At(const std::vector<uint32_t>& frame, int x, int y) { return frame[y * 800 + x] | 0xFF000000u; }
  void Frame() { MainRender.BeginScene(); }
  // The scene that Frame opened has to be closed before the back buffer is read.
  std::vector<uint32_t> Read() {
    MainRender.EndScene();
    return plat::gfx::test::ReadBackBuffer(pd3dDevice);
  }
};
std::unique_ptr<testsupport::HeadlessGame> TextureTest::game;

TEST_F(TextureTest, RecordSidesAndScales) {
  struct Case {
    int w, h;
    // The texture is a square whose side is a power of two that covers the longer edge, with 2 as
    // the side for a single pixel. The scales are picture size over side: 100 / 128 = 0.78125 and
    // 40 / 128 = 0.3125, both exact in a float, so they can be compared for equality.
    int side;
    float su, sv;
  } cases[] = {{100, 40, 128, 0.78125f, 0.3125f}, {1, 1, 2, 0.5f, 0.5f}, {256, 256, 256, 1.0f, 1.0f}};
  for (const auto& c : cases) {
    Write("data\\pic.dds", MakeDds(c.w, c.h, Pattern));
    SpriteRecord s;
    ASSERT_EQ(GE_BitmapLoader::LoadTexture(&s, "data\\pic.dds"), 0);
    EXPECT_EQ(s.Width, c.w);
    EXPECT_EQ(s.Height, c.h);
    EXPECT_EQ(s.ScaleU, c.su);
    EXPECT_EQ(s.ScaleV, c.sv);
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(s.Texture);
    s.Texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(static_cast<int>(desc.Width), c.side);
    s.Texture->Release();
  }
  SpriteRecord missing;
  EXPECT_EQ(GE_BitmapLoader::LoadTexture(&missing, "data\\none.dds"), E_FAIL);
  EXPECT_EQ(missing.Texture, nullptr);
}

TEST_F(TextureTest, TheProbeReadsThePictureAtAnyDepth) {
  Write("data\\pic.dds", MakeDds(24, 12, Pattern));
  const int depth = ColorDepth;
  // ColorDepth is global, so the old value is saved above and put back after the loop. The size
  // read from the file must not change with it, even for 15 and 0.
  for (int d : {16, 32, 24, 15, 0}) {
    ColorDepth = d;
    SpriteRecord s;
    ASSERT_EQ(GE_BitmapLoader::LoadTexture(&s, "data\\pic.dds"), 0) << d;
    EXPECT_EQ(s.Width, 24) << d;
    EXPECT_EQ(s.Height, 12) << d;
    s.Texture->Release();
  }
  ColorDepth = depth;
}

TEST_F(TextureTest, ATextureMadeInAnotherFormatStaysTransparent) {
  Write("data\\pic.dds", MakeDds(16, 16, Pattern));
  plat::gfx::test::SetTextureFormats({D3DFMT_A4R4G4B4, D3DFMT_R5G6B5});  // no A8R8G8B8 texture
  SpriteRecord s;
  ASSERT_EQ(GE_BitmapLoader::LoadTexture(&s, "data\\pic.dds"), 0);
  // The limit is needed only while the texture is created. Lifting it here keeps it away from the
  // drawing below and from later tests.
  plat::gfx::test::ResetDeviceConfig();
  D3DSURFACE_DESC desc{};
  s.Texture->GetLevelDesc(0, &desc);
  EXPECT_NE(desc.Format, D3DFMT_A8R8G8B8);
  MainRender.Clear(0xFF000000);
  Frame();
  MainRender.DrawSprite(s, 100, 50);
  auto f = Read();
  int drawn = 0;
  // Counts pixels that differ from the black background. Pattern never yields black, since its
  // blue is at least 0x20, so a single copied texel would raise the count.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) drawn += At(f, 100 + x, 50 + y) != 0xFF000000u;
  EXPECT_EQ(drawn, 0) << "the picture is not copied between formats";
  s.Texture->Release();
}

TEST_F(TextureTest, SpriteLandsTexelForPixelPointAndLinear) {
  Write("data\\pic.dds", MakeDds(64, 32, Pattern));
  SpriteRecord s;
  ASSERT_EQ(GE_BitmapLoader::LoadTexture(&s, "data\\pic.dds"), 0);
  // Linear filtering gives the same pixels as point sampling only if texel centres fall exactly on
  // pixel centres; an offset of half a pixel would blend neighbours and fail the second pass. The
  // three reads after the loop check that nothing spills past the left, right and bottom edges.
  for (bool smooth : {false, true}) {
    MainRender.Clear(0xFF000000);
    Frame();
    MainRender.DrawSprite(s, 100, 50, false, false, 0xFFFFFFFF, nullptr, nullptr, nullptr, nullptr, 0.0f, smooth);
    auto f = Read();
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(At(f, 100 + x, 50 + y), Pattern(x, y)) << x << "," << y << " " << smooth;
    EXPECT_EQ(At(f, 99, 50), 0xFF000000u);
    EXPECT_EQ(At(f, 164, 50), 0xFF000000u);
    EXPECT_EQ(At(f, 100, 82), 0xFF000000u);
  }
  s.Texture->Release();
}

TEST_F(TextureTest, SourceRectangleAndFlip) {
  Write("data\\pic.dds", MakeDds(128, 32, Pattern));
  SpriteRecord s;
  // Right and bottom are exclusive, so the part is 96 - 32 = 64 wide and 16 high.
  RECT part{32, 0, 96, 16};
  ASSERT_EQ(GE_BitmapLoader::LoadTexture(&s, "data\\pic.dds", &part), 0);
  EXPECT_EQ(s.Width, 64);
  EXPECT_EQ(s.Height, 16);
  Frame();
  MainRender.DrawSprite(s, 10, 10);
  MainRender.DrawSprite(s, 10, 100, true);  // mirrored about its middle
  auto f = Read();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(At(f, 10 + x, 10 + y), Pattern(32 + x, y));
      // The mirror stays within the loaded part: screen column 0 shows source column 95, and
      // column 63 shows 32.
      ASSERT_EQ(At(f, 10 + x, 100 + y), Pattern(32 + 63 - x, y));
    }
  s.Texture->Release();
}

TEST_F(TextureTest, QuarterTurnAboutTheMiddle) {
  // Left half red, right half green; a quarter turn counter-clockwise brings the green half to the top.
  Write("data\\halves.dds", MakeDds(4, 4, [](int x, int) { return x < 2 ? 0xFFFF0000u : 0xFF00FF00u; }));
  SpriteRecord s;
  ASSERT_EQ(GE_BitmapLoader::LoadTexture(&s, "data\\halves.dds"), 0);
  Frame();
  // The angle is in radians, a quarter turn being pi / 2, and a positive one turns
  // counter-clockwise on screen.
  MainRender.DrawSprite(s, 200, 200, false, false, 0xFFFFFFFF, nullptr, nullptr, nullptr, nullptr, 1.5707964f);
  auto f = Read();
  for (int x = 200; x < 204; ++x) {
    EXPECT_EQ(At(f, x, 200), 0xFF00FF00u) << x;
    EXPECT_EQ(At(f, x, 203), 0xFFFF0000u) << x;
  }
  s.Texture->Release();
}

TEST_F(TextureTest, SlicedStripPagesAndZeroPadding) {
  Write("data\\strip.dds", MakeDds(64, 200, Pattern));
  SpriteSheet sheet;
  ASSERT_EQ(GE_BitmapLoader::LoadSlicedTexture(&sheet, "data\\strip.dds"), 0);
  // Pages are 64 rows high, so 200 rows need four. The first three take 192 rows; the last holds
  // rows 192 to 199 in its rows 0 to 7, and everything from row 8 down must be zero.
  ASSERT_EQ(sheet.Pages.size(), 4u);
  EXPECT_EQ(sheet.PageWidth, 64);
  EXPECT_EQ(sheet.PageHeight, 64);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(sheet.Pages[3]->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), 0);
  auto row = [&](int y) {
    // Rows are stepped by Pitch in bytes, because a locked row may be longer than 64 texels.
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch);
  };
  EXPECT_EQ(row(0)[5], Pattern(5, 192));
  EXPECT_EQ(row(7)[5], Pattern(5, 199));
  EXPECT_EQ(row(8)[5], 0u);
  EXPECT_EQ(row(63)[63], 0u);
  sheet.Pages[3]->UnlockRect(0);
  // The caller owns every page of the sheet and has to release each one.
  for (auto* p : sheet.Pages) p->Release();
}

TEST_F(TextureTest, BrightnessScalesSpriteColoursButNotAlphaNorTheFadeQuad) {
  Write("data\\pic.dds", MakeDds(4, 4, [](int, int) { return 0xFFFFFFFFu; }));
  SpriteRecord s;
  ASSERT_EQ(GE_BitmapLoader::LoadTexture(&s, "data\\pic.dds"), 0);
  GE_Render::SetBrightness(50);
  Frame();
  // The white texel tinted with 0x80 and scaled by 50 percent gives 0x40. The quad filled
  // afterwards ignores brightness and keeps 0x80.
  MainRender.DrawSprite(s, 20, 20, false, false, 0xFF808080);  // over black, a halved alpha would give 32
  auto f = Read();
  EXPECT_EQ(At(f, 21, 21), 0xFF404040u);
  Frame();
  MainRender.FillRect(0xFF808080);
  f = Read();
  EXPECT_EQ(At(f, 400, 300), 0xFF808080u);
  GE_Render::SetBrightness(100);
  s.Texture->Release();
}

TEST_F(TextureTest, FadeQuadAndBlendFlag) {
  Write("data\\pic.dds", MakeDds(4, 4, [](int, int) { return 0x80404040u; }));
  SpriteRecord s;
  ASSERT_EQ(GE_BitmapLoader::LoadTexture(&s, "data\\pic.dds"), 0);
  MainRender.Clear(0xFF808080);
  Frame();
  // 128 * 127 / 255 is about 63.7, so the check allows for rounding by one.
  MainRender.FillRect(0x80000000);  // black at alpha 128 over grey 128
  auto f = Read();
  uint32_t faded = At(f, 400, 300) & 0xFF;
  EXPECT_NEAR(static_cast<int>(faded), 64, 1);
  MainRender.Clear(0xFF404040);
  // The queue is shared static state. Emptying it before queuing and again after drawing keeps
  // commands from passing between tests.
  GE_Render::ClearDrawQueue();
  MainRender.QueueSprite(s, 0, 20, 20, false, false, 0xFFFFFFFF, nullptr, nullptr, nullptr, nullptr, 0, false, nullptr,
                         true);
  // Queued without the blend flag and drawn right after a command that has it, to show that the
  // flag does not leak into the next command.
  MainRender.QueueSprite(s, 0, 40, 20);
  Frame();
  MainRender.DrawQueuedLayers(0, 1);
  f = Read();
  GE_Render::ClearDrawQueue();
  // Blend flag: destination x (source colour + source alpha) = 64 * (64 + 128) / 255, about 48.
  EXPECT_NEAR(static_cast<int>(At(f, 21, 21) & 0xFF), 48, 2);
  // The next command is back to the normal blend: 64 * 128/255 + 64 * 127/255, about 64.
  EXPECT_NEAR(static_cast<int>(At(f, 41, 21) & 0xFF), 64, 2);
  s.Texture->Release();
}

TEST_F(TextureTest, QueueDrawsLayerByLayerInQueueOrder) {
  Write("data\\red.dds", MakeDds(8, 8, [](int, int) { return 0xFFFF0000u; }));
  Write("data\\green.dds", MakeDds(8, 8, [](int, int) { return 0xFF00FF00u; }));
  Write("data\\blue.dds", MakeDds(8, 8, [](int, int) { return 0xFF0000FFu; }));
  SpriteRecord a, b, c;
  ASSERT_EQ(GE_BitmapLoader::LoadTexture(&a, "data\\red.dds"), 0);
  ASSERT_EQ(GE_BitmapLoader::LoadTexture(&b, "data\\green.dds"), 0);
  ASSERT_EQ(GE_BitmapLoader::LoadTexture(&c, "data\\blue.dds"), 0);
  GE_Render::ClearDrawQueue();
  // The sprites are 8 pixels wide and placed 4 apart, so red covers x 100 to 107, green 104 to 111
  // and blue 108 to 115. Each overlap then tells which of the two was drawn later.
  MainRender.QueueSprite(a, 5, 100, 100);  // A then B on layer 5, C on layer 3 last
  MainRender.QueueSprite(b, 5, 104, 100);
  MainRender.QueueSprite(c, 3, 108, 100);
  MainRender.QueueSprite(c, 10, 100, 120);  // outside the drawn range
  float scale[2] = {2.0f, 2.0f};
  MainRender.QueueSprite(a, 7, 200, 200, false, false, 0xFFFFFFFF, nullptr, nullptr, scale);
  scale[0] = scale[1] = 1.0f;  // the queued command keeps its own copy
  Frame();
  // The upper bound is exclusive: layer 10 stays undrawn, which the black pixel at (102, 121)
  // confirms.
  MainRender.DrawQueuedLayers(0, 10);
  auto f = Read();
  GE_Render::ClearDrawQueue();
  EXPECT_EQ(At(f, 102, 101), 0xFFFF0000u);  // A
  EXPECT_EQ(At(f, 105, 101), 0xFF00FF00u);  // B over A
  EXPECT_EQ(At(f, 109, 101), 0xFF00FF00u);  // B over C: C was drawn first
  EXPECT_EQ(At(f, 113, 101), 0xFF0000FFu);  // C alone
  EXPECT_EQ(At(f, 102, 121), 0xFF000000u);
  // The 8 pixel sprite at 200 has its middle at 204, so at double size it starts at 196. Without
  // the scale this pixel would be black.
  EXPECT_EQ(At(f, 197, 197), 0xFFFF0000u);  // doubled about its middle
  for (auto* s : {&a, &b, &c}) s->Texture->Release();
}

TEST_F(TextureTest, AnimationKeys) {
  const char* ini = "data\\anim.ini";
  // Keys are the animation's name, an underscore and the field. The bad set combines a zero Frame
  // with a negative AnimSpeed, the zero set has no frames in a line, and both must be refused just
  // like a name with no keys.
  std::string text =
      "[A]\r\nrun_NumFrames=7\r\nrun_FramesInLine=4\r\nrun_Frame=2.5\r\nrun_FrameWidth=16\r\nrun_FrameHeight=16\r\n"
      "run_AnimSpeed=0.25\r\nbad_NumFrames=7\r\nbad_FramesInLine=4\r\nbad_Frame=0\r\nbad_FrameWidth=16\r\n"
      "bad_FrameHeight=16\r\nbad_AnimSpeed=-1\r\nzero_NumFrames=7\r\nzero_FramesInLine=0\r\n";
  Write(ini, std::vector<uint8_t>(text.begin(), text.end()));
  AnimationRecord r;
  ASSERT_EQ(GE_BitmapLoader::LoadAnimation(&r, "A", "run", ini), 0);
  EXPECT_EQ(r.NumFrames, 7);
  // 2.5 and 0.25 are exact in binary, so equality is a fair test.
  EXPECT_EQ(r.Frame, 2.5);
  EXPECT_EQ(r.AnimSpeed, 0.25);
  EXPECT_EQ(GE_BitmapLoader::LoadAnimation(&r, "A", "bad", ini), E_FAIL);
  EXPECT_EQ(GE_BitmapLoader::LoadAnimation(&r, "A", "zero", ini), E_FAIL);
  EXPECT_EQ(GE_BitmapLoader::LoadAnimation(&r, "A", "missing", ini), E_FAIL);
}

}  // namespace
