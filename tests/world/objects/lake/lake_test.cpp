/*
 * Checks the lake's water level and how the lake is drawn. A hit lowers the level and snaps it to
 * the base of a band; the next step turns the band into one of four sizes, codes 71 to 74, and
 * fades from the old size to the new. The tests step the lake after a hit because Code follows
 * only then. Left alone, the level rises again, and bubbles start from time to time.
 */
#include "world/objects/Lake.h"

#include <cmath>

#include "tests/world/objects/scenery_fixture.h"
#include "world/SpriteTables.h"

namespace {

class LakeTest : public MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    std::string ini = "[Lake]\nSpeedAppear=5\nSpeedDisappear=3\n";
    for (int i = 1; i <= 4; ++i)
      ini += "[Lake" + std::to_string(i) +
             "]\nRect1_Left=0\nRect1_Right=100\nRect1_Top=0\nRect1_Bottom=60\n"
             "Rect2_Left=20\nRect2_Right=80\nRect2_Top=10\nRect2_Bottom=50\n";
    WriteObjectsIni(ini);
    for (AnimationRecord& a : LakeSprites.LakeAnim) {
      a.FrameWidth = 100;
      a.FrameHeight = 60;
    }
    LakeSprites.BubbleAnim.NumFrames = 5;
    LakeSprites.BubbleAnim.AnimSpeed = 0.25;
    ASSERT_EQ(lake.Init(40, 40, 71), 0);
  }
  bool Click(int power, int dx = 0) {
    RECT r = ClickAt(lake, dx);
    return lake.Hit(r.left, r.top, r.right, r.bottom, power);
  }
  CLakeItem lake;
};

TEST_F(LakeTest, HitsEmptyItBandByBandAndTheThirdSizeReleasesItsBonusOncePerRefill) {
  EXPECT_EQ(lake.TypeId, ObjectType::Lake);
  ASSERT_TRUE(Click(63));
  EXPECT_EQ(lake.WaterLevel, 51);  // 74.39 snapped to the base of its band
  EXPECT_EQ(BonusRequest, 0);
  Step(lake);
  EXPECT_EQ(lake.Code, 72);
  EXPECT_EQ(lake.PreviousCode, 71);  // fading out
  EXPECT_EQ(lake.OldAlpha, 255 - 3);
  ASSERT_TRUE(Click(63));
  EXPECT_EQ(lake.WaterLevel, 26);
  Step(lake);
  EXPECT_EQ(lake.Code, 73);

  ASSERT_TRUE(Click(63));
  EXPECT_EQ(BonusRequest, 1);
  EXPECT_EQ(BonusRequestKind, 161);
  // Three columns on and three rows back from the lake's cell 40,40.
  EXPECT_EQ(BonusRequestCol, 43);
  EXPECT_EQ(BonusRequestRow, 37);
  EXPECT_EQ(GameScore, 1000);
  EXPECT_EQ(lake.WaterLevel, 0);
  Step(lake);
  EXPECT_EQ(lake.Code, 74);

  // Refilled to its third size, but not full since: no second bonus.
  StepUntil(lake, [&] { return lake.Code == 73; });
  BonusRequest = 0;
  // This hit empties the third size again, yet the bonus stays used until the level has been back
  // at 100.
  ASSERT_TRUE(Click(10));
  EXPECT_EQ(BonusRequest, 0);
  EXPECT_EQ(GameScore, 1000);

  EXPECT_EQ(lake.WaterLevel, 0);  // 21.5 after the hit, snapped to its band's base
  int ticks = StepUntil(lake, [&] { return lake.WaterLevel == 100; });
  EXPECT_NEAR(ticks, 1000, 1);  // 0.1 per tick
  EXPECT_EQ(lake.Code, 71);
  // The step after each hit lets Code follow the level, so the third hit meets the third size.
  for (int hit = 0; hit < 3; ++hit) {
    ASSERT_TRUE(Click(63));
    Step(lake);
  }
  EXPECT_EQ(BonusRequest, 1);
  EXPECT_EQ(GameScore, 2000);
}

TEST_F(LakeTest, AMissStillSnapsARefillingLakeToItsBand) {
  // Hit returns false for a click beside the lake but still lowers 60 to 51, the base of its band;
  // a full lake keeps its 100.
  lake.WaterLevel = 60;
  EXPECT_FALSE(Click(63, 200));
  EXPECT_EQ(lake.WaterLevel, 51);
  lake.WaterLevel = 100;
  EXPECT_FALSE(Click(63, 200));
  EXPECT_EQ(lake.WaterLevel, 100);
}

TEST_F(LakeTest, TheCrossFadeFollowsTheFrameStep) {
  ASSERT_TRUE(Click(63));
  // The two steps differ so that the result tells which one counts: 5 * 2 = 10 and 255 - 3 * 2 =
  // 249 come from FrameStep, not SubStep.
  SubStep = 0.5;
  FrameStep = 2;
  Step(lake);
  EXPECT_EQ(lake.NewAlpha, 10);
  EXPECT_EQ(lake.OldAlpha, 249);
  // The new size is opaque after 26 steps of 10, the old one gone after 43 of 6; PreviousCode
  // holds until both are done, and the values stop at 255 and 0.
  StepUntil(lake, [&] { return lake.PreviousCode == lake.Code; });
  EXPECT_EQ(lake.OldAlpha, 0);
  EXPECT_EQ(lake.NewAlpha, 255);
}

TEST_F(LakeTest, TheNewSizeLiesBelowTheFadingOneAndTheBubbleAboveBoth) {
  for (int i = 0; i < 4; ++i) LakeSprites.Lake[i].Pages = {Picture(1 + i)};
  LakeSprites.Bubble.Pages = {Picture(9)};
  const int32_t depth = static_cast<int32_t>(lake.Depth);
  std::vector<QueuedDraw> q = Queued(lake);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Picture, Picture(1));
  EXPECT_EQ(q[0].Layer, depth - 1);
  ASSERT_TRUE(Click(63));  // down to the second size
  Step(lake);
  q = Queued(lake);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].Picture, Picture(2));
  EXPECT_EQ(q[0].Layer, depth - 1);
  EXPECT_EQ(Alpha(q[0]), static_cast<uint32_t>(lake.NewAlpha));
  EXPECT_EQ(q[1].Picture, Picture(1));
  EXPECT_EQ(q[1].Layer, depth);
  EXPECT_EQ(Alpha(q[1]), static_cast<uint32_t>(lake.OldAlpha));
  // Waiting for the old size to vanish leaves two draws, the lake and its bubble.
  StepUntil(lake, [&] { return lake.Bubbling != 0 && lake.OldAlpha == 0; });
  q = Queued(lake);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[1].Picture, Picture(9));
  EXPECT_EQ(q[1].Layer, depth + 1);
  EXPECT_FALSE(q[1].Loop) << "a bubble rises once";
  for (SpriteSheet& s : LakeSprites.Lake) s.Pages.clear();
  LakeSprites.Bubble.Pages.clear();
}

TEST_F(LakeTest, BubblesRiseInsideTheSecondRectangle) {
  // Centred, the first case spans -50 to 50 and -30 to 50; its edges add up to 0 across and 20
  // down, which sets how far a bubble may stray.
  struct Case {
    const char* secondRect;  // before centring on the 100 x 60 frame
    double maxX, maxY;
  } cases[] = {
      {"Rect2_Left=0\nRect2_Right=100\nRect2_Top=0\nRect2_Bottom=80\n", 0, 9.5},  // spans 0 across, 20 down
      {"Rect2_Left=20\nRect2_Right=80\nRect2_Top=10\nRect2_Bottom=50\n", 0, 0},   // centred: no span at all
      {"", 0, 0},                                                                 // no second rectangle
  };
  for (const Case& c : cases) {
    WriteObjectsIni(std::string("[Lake1]\nRect1_Left=0\nRect1_Right=100\nRect1_Top=0\nRect1_Bottom=60\n") +
                    c.secondRect);
    // Frees the cell for the next lake.
    grids_->occupancy.assign(grids_->occupancy.size(), 0);
    CLakeItem other;
    ASSERT_EQ(other.Init(20, 40, 71), 0);
    bool sawY = false;
    for (int i = 0; i < 20; ++i) {
      StepUntil(other, [&] { return other.Bubbling != 0; });
      ASSERT_TRUE(other.Bubbling);
      EXPECT_LE(std::fabs(other.BubbleX), c.maxX) << c.secondRect;
      EXPECT_LE(std::fabs(other.BubbleY), c.maxY) << c.secondRect;
      sawY = sawY || other.BubbleY != 0;
      // Ends the bubble by hand so that the next wait finds a new one.
      other.Bubbling = 0;
    }
    EXPECT_EQ(sawY, c.maxY > 0) << c.secondRect;
  }
}

TEST_F(LakeTest, ABlastStrikesTheLakeThroughItsOwnHit) {
  BlastInnerRadius = 150;
  // A distance equal to the radius does not count; 100 does.
  EXPECT_FALSE(lake.Explode(static_cast<int>(lake.X) + 150, static_cast<int>(lake.Y)));
  EXPECT_EQ(lake.WaterLevel, 100);
  EXPECT_TRUE(lake.Explode(static_cast<int>(lake.X), static_cast<int>(lake.Y) + 100));
  EXPECT_EQ(lake.WaterLevel, 51);
  EXPECT_TRUE(lake.Busy);
}

}  // namespace
