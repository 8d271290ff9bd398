/*
 * Follows a score text from its creation to its death and checks its position, opacity and phase
 * on the way, then how it is drawn. The life tests call Update by hand and set the global SubStep
 * first, since that is the length of the step Update takes. The drawing test loads a small font,
 * sets camera and render pass through globals and reads back the captured quads.
 */
#include "gameplay/FlyScore.h"

#include <gtest/gtest.h>

#include "tests/engine/font/sprite_capture.h"
#include "world/GameShared.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

namespace {

// Steps a score by whole ticks until it dies; answers the tick of its death (0 when it outlives limit).
int RunToDeath(CFlyScore& s, int limit) {
  SubStep = 1.0;
  for (int tick = 1; tick <= limit; ++tick) {
    s.Update();
    if (s.Dead) return tick;
  }
  return 0;
}

TEST(FlyScoreTest, TheGameSettingsFadeInHoldAndFadeOutOverAbout200Ticks) {
  FlyScoreVy = -0.1;
  CFlyScore s(GameFlyScoreParams("20", 300, 200));
  EXPECT_EQ(s.Text, "20");
  EXPECT_DOUBLE_EQ(s.Y, 120);  // 80 above the object
  EXPECT_EQ(s.Alpha, 0);
  EXPECT_EQ(s.Phase, 1);

  SubStep = 1.0;
  for (int tick = 1; tick <= 17; ++tick) s.Update();
  EXPECT_DOUBLE_EQ(s.Alpha, 255);
  EXPECT_DOUBLE_EQ(s.HoldTicks, 150);  // reaching the maximum exactly does not start the hold
  s.Update();
  EXPECT_DOUBLE_EQ(s.HoldTicks, 149);
  for (int tick = 19; tick <= 167; ++tick) s.Update();
  EXPECT_EQ(s.Phase, 0);
  EXPECT_DOUBLE_EQ(s.Alpha, 255);  // the fade-out starts on the next step
  // The fade-out takes 8 a tick: 31 ticks leave 7 of 255, so the 32nd ends it. With 17 ticks in
  // and 150 held that makes 199.
  EXPECT_EQ(RunToDeath(s, 100), 32);
  EXPECT_EQ(s.Alpha, 0);
  EXPECT_NEAR(s.Y, 120 - 19.9, 1e-9);  // 199 ticks upwards at 0.1
  EXPECT_DOUBLE_EQ(s.X, 300);
}

TEST(FlyScoreTest, DriftFollowsTheSignOfTheSpeedAndAPauseFreezesEverything) {
  for (double vy : {-0.1, 0.1}) {
    CFlyScore s(FlyScoreParams{"5", 10, 50, 0.5, vy, 15, 8, 255, 150});
    SubStep = 0.0;
    s.Update();
    EXPECT_EQ(s.Alpha, 0);
    EXPECT_EQ(s.Y, 50);
    // Half a tick scales drift and fade alike: X gains 0.5 * 0.5 and alpha 0.5 * 15.
    SubStep = 0.5;
    s.Update();
    EXPECT_DOUBLE_EQ(s.Y, 50 + 0.5 * vy);
    EXPECT_DOUBLE_EQ(s.X, 10.25);
    EXPECT_DOUBLE_EQ(s.Alpha, 7.5);
  }
}

TEST(FlyScoreTest, WithoutHoldTheFadeOutStartsOnTheStepAfterPassingTheMaximum) {
  CFlyScore s(FlyScoreParams{"3000", 0, 0, 0, 0, 100, 100, 255, 0});
  SubStep = 1.0;
  s.Update();
  s.Update();
  EXPECT_DOUBLE_EQ(s.Alpha, 200);
  s.Update();  // passes 255
  EXPECT_EQ(s.Phase, 0);
  EXPECT_DOUBLE_EQ(s.Alpha, 255);
  s.Update();
  EXPECT_DOUBLE_EQ(s.Alpha, 155);
  // Alpha goes from 155 to 55 and then to 0.
  EXPECT_EQ(RunToDeath(s, 10), 2);
}

class FlyScoreDrawTest : public SpriteCapture {
 protected:
  void SetUp() override {
    SpriteCapture::SetUp();
    FlyScoreFont.Page.Width = FlyScoreFont.Page.Height = 64;
    FlyScoreFont.Page.ScaleU = FlyScoreFont.Page.ScaleV = 1.0f;
    // Both glyphs are 10 wide, hence the 20-pixel text and the centres 10 apart.
    auto table = BuildGlyphTable(8, 10, 4, {{0, u'2', 10}, {1, u'0', 10}});
    ASSERT_TRUE(FlyScoreFont.ReadGlyphTable(table.data(), table.size()));
  }
};

TEST_F(FlyScoreDrawTest, DrawsCentredOnTheObjectAnchorInWhiteWithItsAlphaOnlyInTheRenderPass) {
  CameraX = 100;
  CameraY = -40;
  CFlyScore s(FlyScoreParams{"20", 300, 200, 0, 0, 15, 8, 255, 150});
  // The fraction shows that alpha is cut to 99 and not rounded to 100.
  s.Alpha = 99.9;
  RenderPass = 0;
  s.Render();
  EXPECT_TRUE(Quads().empty());
  RenderPass = 1;
  s.Render();
  auto q = Quads();
  ASSERT_EQ(q.size(), 2u);
  // Anchor (100 + 300 - 48, -40 + 200 - 24) = (352, 136); the 20-pixel text is centred on it.
  EXPECT_DOUBLE_EQ(q[0].CentreX(), 347);
  EXPECT_DOUBLE_EQ(q[1].CentreX(), 357);
  EXPECT_DOUBLE_EQ(q[0].CentreY(), 136);
  EXPECT_EQ(q[0].v[0].colour, 0x63FFFFFFu);  // alpha 99
}

}  // namespace
