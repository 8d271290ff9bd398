// Menu pictures fading with their screen, and the volume sliders.
#include <gtest/gtest.h>

#include <memory>

#include "engine/GE_Timer.h"
#include "menus/Menu.h"
#include "menus/MenuSurface.h"
#include "tests/support/headless.h"

namespace {

using testsupport::HeadlessGame;

TEST(MenuRegulator, PercentAndSetPercent) {
  MenuRegulator r;
  r.Init(150, 40, 100, 300, nullptr, RECT{0, 0, 10, 10});
  const struct {
    int32_t x;
    int percent;
  } reads[] = {{100, 0}, {200, 50}, {300, 100}, {101, 0}, {299, 99}};
  for (auto c : reads) {
    r.X = c.x;
    EXPECT_EQ(r.GetPercent(), c.percent) << c.x;
  }
  // SetPercent is the inverse: 100 + 200 * 75 / 100 = 250. The values 101 and -1 are ignored
  // rather than clamped, so X stays at 250.
  r.SetPercent(75);
  EXPECT_EQ(r.X, 250);
  r.SetPercent(101);
  EXPECT_EQ(r.X, 250);
  r.SetPercent(-1);
  EXPECT_EQ(r.X, 250);
  r.SetPercent(0);
  EXPECT_EQ(r.X, 100);

  // A track of no length (both ends at the INI default) reads 0 instead of dividing by zero.
  MenuRegulator flat;
  flat.Init(600, 0, 600, 600, nullptr, RECT{0, 0, 10, 10});
  EXPECT_EQ(flat.GetPercent(), 0);
}

TEST(MenuRegulator, GrabOnlyOnTheKnob) {
  MenuRegulator r;
  // The knob rectangle is relative to its position, so at (200, 50) it covers x 195 to 205 and y
  // 45 to 55, edges included. GrabOffset starts at 7 to show that a missed grab leaves it alone; a
  // hit stores cursor minus knob, 205 - 200 = 5.
  r.Init(200, 50, 100, 300, nullptr, RECT{-5, -5, 5, 5});
  r.GrabOffset = 7;
  EXPECT_FALSE(r.Grab(RECT{206, 50, 207, 51}));  // one pixel right of the knob
  EXPECT_EQ(r.Grabbed, 0);
  EXPECT_EQ(r.GrabOffset, 7);
  EXPECT_TRUE(r.Grab(RECT{205, 55, 206, 56}));  // touching its bottom-right corner
  EXPECT_EQ(r.Grabbed, 1);
  EXPECT_EQ(r.GrabOffset, 5);
}

class SurfaceTest : public ::testing::Test {
 protected:
  static std::unique_ptr<HeadlessGame> game;
  static void SetUpTestSuite() {
    game = std::make_unique<HeadlessGame>("menu_surface");
    ASSERT_TRUE(game->Ok());
    ASSERT_TRUE(HeadlessGame::Write("data\\menu\\pic.dds", testsupport::SolidDds(8, 8, 0xFFFF0000)));
  }
  static void TearDownTestSuite() { game.reset(); }
  void SetUp() override { MenuFade = 100.0; }
  // DrawFadeOut runs in both cases and tells them apart by Drawn, which is why Drawn must be
  // cleared before the optional Draw.
  static void Frame(MenuSurface& s, bool drawn) {
    MainRender.Clear(0xFF000000);
    MainRender.BeginScene();
    s.Drawn = 0;
    if (drawn) s.Draw(0, 0);
    s.DrawFadeOut();
    MainRender.EndScene();
  }
};
std::unique_ptr<HeadlessGame> SurfaceTest::game;

TEST_F(SurfaceTest, FadesOutWhenLeftOutAndBackInWhenDrawn) {
  // The two rates are alpha per tick, 50 in and 25 out. With UiStep at 2 a left-out frame takes 2
  // * 25 = 50 from the alpha.
  MenuSurface s(100, 100, "data\\menu\\pic.dds", 50.0, 25.0, nullptr, false);
  ASSERT_NE(s.Sprite.Texture, nullptr);
  UiStep = 2.0;
  Frame(s, true);
  EXPECT_EQ(s.Alpha, 255.0);
  EXPECT_EQ(HeadlessGame::At(102, 102), 0xFFFF0000u);
  Frame(s, false);
  EXPECT_EQ(s.Alpha, 205.0);
  EXPECT_EQ(s.Colour >> 24, 205u);
  // Five more steps of 50 from 205 would end at -45; the alpha stops at 0.
  for (int i = 0; i < 5; ++i) Frame(s, false);
  EXPECT_EQ(s.Alpha, 0.0);
  Frame(s, false);  // gone: not drawn at all
  EXPECT_EQ(HeadlessGame::At(102, 102), 0xFF000000u);

  // Back in at 50 per tick: 5.1 ticks to full alpha.
  UiStep = 5.0;
  Frame(s, true);
  EXPECT_EQ(s.Alpha, 250.0);
  UiStep = 0.1;
  Frame(s, true);
  EXPECT_EQ(s.Alpha, 255.0);
}

TEST_F(SurfaceTest, FullAlphaWhileTheMenuFadesInAndTint) {
  MenuSurface s(100, 100, "data\\menu\\pic.dds", 50.0, 50.0, nullptr, true);
  s.Alpha = 0.0;
  s.Red = 0x12;
  s.Green = 0x34;
  s.Blue = 0x56;
  // A MenuFade below the 100 set in SetUp forces full alpha. UiStep is 0, so no ordinary fade step
  // could have raised it from 0.
  MenuFade = 40.0;
  UiStep = 0.0;
  Frame(s, true);
  EXPECT_EQ(s.Alpha, 255.0);
  EXPECT_EQ(s.Colour, 0xFF123456u);
}

}  // namespace
