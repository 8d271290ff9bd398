/*
 * Checks how a house is placed, struck, brought down and drawn. An accepted click starts a bounce,
 * during which Busy refuses further ones, and the end of the first bounce begins the fade from the
 * picture to the ruin. The tests therefore let the bounce settle between strikes that must both
 * count. Bonus requests appear in globals, which are cleared before a hit and read after it.
 */
#include "world/objects/House.h"

#include <cmath>

#include "tests/world/objects/scenery_fixture.h"
#include "world/SpriteTables.h"

namespace {

class HouseTest : public MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    WriteObjectsIni(
        "[House1]\nRect1_Left=0\nRect1_Right=100\nRect1_Top=0\nRect1_Bottom=80\n"
        "[House2]\nRect1_Left=0\nRect1_Right=100\nRect1_Top=0\nRect1_Bottom=80\n"
        "[House2_R]\nRect1_Left=0\nRect1_Right=100\nRect1_Top=0\nRect1_Bottom=80\n");
    // The pictures match the rectangles above, so once centred a rectangle reaches 50 pixels to
    // either side and a click 60 away misses.
    for (int k = 0; k < 5; ++k) {
      HouseSprites.Normal[k].Width = HouseSprites.Mirrored[k].Width = 100;
      HouseSprites.Normal[k].Height = HouseSprites.Mirrored[k].Height = 80;
    }
  }

  static bool Click(CHouseItem& house, int power, int dx = 0) {
    RECT r = ClickAt(house, dx);
    return house.Hit(r.left, r.top, r.right, r.bottom, power);
  }
  static void SettleBounce(CHouseItem& house) {
    StepUntil(house, [&] { return !house.Busy; });
  }
};

TEST_F(HouseTest, InitAnswersByCellFootprintAndCode) {
  // The record gives offsets 5 and -7, depth 2 and a footprint of 2 columns by 3 rows. From cell
  // 10,20 it covers columns 10 to 11 and rows 18 to 20, which makes 11,18 the far corner.
  HouseSprites.Placement[0] = PlacementRecord{5, -7, 2, 2, 3};
  CHouseItem house;
  ASSERT_EQ(house.Init(10, 20, 31), 0);
  // The cell gives (10 + 20) * 16 = 480 and (80 + 20 - 10) * 8 = 720, to which the offsets are
  // added; the depth is 90 + 2.
  EXPECT_EQ(house.X, 30 * 16 + 5);
  EXPECT_EQ(house.Y, 90 * 8 - 7);
  EXPECT_EQ(house.Depth, 92);
  EXPECT_EQ(grids_->Occ(11, 18), 31);
  // Answer 1 stands for a cell outside the grid or already taken, -1 for a code outside 31 to 40.
  struct Case {
    int col, row, code, answer;
  } cases[] = {{80, 5, 32, 1}, {5, 80, 32, 1}, {11, 19, 32, 1}, {5, 5, 30, -1}, {5, 5, 41, -1}};
  for (const Case& c : cases) {
    CHouseItem other;
    EXPECT_EQ(other.Init(c.col, c.row, c.code), c.answer) << c.col << "," << c.row << " code " << c.code;
  }
  HouseSprites.Placement[0] = PlacementRecord{};
}

TEST_F(HouseTest, StrongHitsKnockItDownAndSoundByKindAndState) {
  CHouseItem house, mirrored;
  ASSERT_EQ(house.Init(20, 40, 32), 0);
  ASSERT_EQ(mirrored.Init(50, 40, 37), 0);
  // The limit lies between 45 and 46.
  EXPECT_FALSE(Click(house, 45));
  EXPECT_FALSE(Click(house, 63, 60));  // beside the picture
  EXPECT_TRUE(Click(house, 46));
  EXPECT_EQ(SoundEvents[kEventHouseDestroyed1 + 1], 1);  // housedestruction2
  EXPECT_FALSE(Click(house, 63));                        // bouncing

  // First bounce of 40 px; its end starts the collapse, which ends about 14.2 ticks later.
  double highest = 0;
  // The lambda records the peak on the way, because the offset has dropped again when the bounce
  // ends.
  int firstBounce = StepUntil(house, [&] {
    highest = std::fmax(highest, house.ShakeOffset);
    return house.Collapsing != 0;
  });
  EXPECT_NEAR(highest, 40, 0.5);
  EXPECT_GT(firstBounce, 0);
  int collapse = StepUntil(house, [&] { return house.State == HouseDestroyed; });
  // DestroyedAlpha passes 255 on its 15th step of 18 (255 / 18 = 14.2); the step that ended the bounce was the first.
  EXPECT_EQ(collapse, 14);
  EXPECT_EQ(house.FadeAlpha, 0);
  SettleBounce(house);

  ClearSoundEvents();
  EXPECT_TRUE(Click(house, 46));                       // a ruin still bounces and sounds
  EXPECT_EQ(SoundEvents[kEventHouseHitHard1 + 1], 1);  // click_house_hard2
  EXPECT_EQ(SoundEvents[kEventHouseDestroyed1 + 1], 0);

  ClearSoundEvents();
  EXPECT_TRUE(Click(mirrored, 63));
  EXPECT_EQ(SoundEvents[kEventHouseDestroyed1 + 1], 1);  // the mirrored house sounds like its own kind
}

TEST_F(HouseTest, BonusRequestsDifferInKindAndStopAtTheLimit) {
  BonusesPerObject = 4;
  CurrentLevelIndex = 2;  // every accepted hit asks
  CHouseItem house;
  ASSERT_EQ(house.Init(20, 40, 31), 0);
  // 0 is no bonus kind, so the first request passes; after that no kind may follow itself.
  int previous = 0;
  for (int hit = 0; hit < 6; ++hit) {
    BonusRequest = 0;
    ASSERT_TRUE(Click(house, 63));
    if (hit < 4) {
      ASSERT_EQ(BonusRequest, 1) << "hit " << hit;
      EXPECT_GE(BonusRequestKind, 162);
      EXPECT_LE(BonusRequestKind, 171);
      EXPECT_NE(BonusRequestKind, previous);
      EXPECT_EQ(BonusRequestCol, 20);
      EXPECT_EQ(BonusRequestRow, 40);
      previous = BonusRequestKind;
      ++house.BonusCount;  // the game loop counts each bonus it creates
    } else {
      EXPECT_EQ(BonusRequest, 0) << "hit " << hit;
    }
    SettleBounce(house);
  }

  // Elsewhere about one accepted hit in two asks.
  CurrentLevelIndex = 3;
  // With the limit out of reach only chance decides: about 100 of 200 hits, with 70 to 130
  // accepted.
  BonusesPerObject = 1000;
  house.BonusCount = 0;
  int requests = 0;
  for (int hit = 0; hit < 200; ++hit) {
    BonusRequest = 0;
    ASSERT_TRUE(Click(house, 63));
    requests += BonusRequest;
    SettleBounce(house);
  }
  EXPECT_GT(requests, 70);
  EXPECT_LT(requests, 130);
}

TEST_F(HouseTest, ABlastReachesOnlyInsideTheInnerRadiusEvenWhenTheHitIsRefused) {
  BlastInnerRadius = 150;
  CHouseItem house;
  ASSERT_EQ(house.Init(20, 40, 31), 0);
  int x = static_cast<int>(house.X), y = static_cast<int>(house.Y);
  // A distance equal to the radius is already outside.
  EXPECT_FALSE(house.Explode(x + 150, y));
  EXPECT_FALSE(house.Busy);
  EXPECT_TRUE(house.Explode(x + 90, y + 110));  // 142 px
  EXPECT_TRUE(house.Busy);
  ClearSoundEvents();
  EXPECT_TRUE(house.Explode(x, y));  // bouncing: its hit is refused, the blast still counts
  EXPECT_EQ(SoundEvents[kEventHouseDestroyed1], 0);
}

TEST_F(HouseTest, TheCollapseCrossFadesFromThePictureToTheRuinAboveTheBounce) {
  HouseSprites.Normal[1].Texture = Picture(1);
  HouseSprites.Destroyed[1].Texture = Picture(2);
  CHouseItem house;
  ASSERT_EQ(house.Init(20, 40, 32), 0);
  ASSERT_TRUE(Click(house, 63));
  StepUntil(house, [&] { return house.Collapsing != 0; });
  // The step that ended the bounce faded once, so three more bring the ruin to 4 * 18 = 72 and
  // both pictures show.
  Step(house, 3);
  std::vector<QueuedDraw> q = Queued(house);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].Picture, Picture(1));
  EXPECT_EQ(Alpha(q[0]), static_cast<uint32_t>(house.FadeAlpha));
  EXPECT_EQ(q[1].Picture, Picture(2));
  EXPECT_EQ(Alpha(q[1]), static_cast<uint32_t>(house.DestroyedAlpha));
  EXPECT_GT(house.ShakeOffset, 0.0);
  EXPECT_EQ(q[1].Y, house.Y - 24 - house.ShakeOffset) << "lifted by the bounce";
  StepUntil(house, [&] { return house.State == HouseDestroyed; });
  q = Queued(house);
  EXPECT_EQ(q[0].Picture, Picture(2));
  EXPECT_EQ(q[0].Colour, 0xFFFFFFFFu);
  HouseSprites.Normal[1].Texture = HouseSprites.Destroyed[1].Texture = nullptr;
}

TEST_F(HouseTest, OnlyTheRuinOfHouseTwoShowsEyes) {
  // Both codes leave a ruin of the same kind, but only 32 queues a second picture for the eyes.
  for (int code : {32, 37}) {
    CHouseItem house;
    ASSERT_EQ(house.Init(20, 40, code), 0);
    ASSERT_TRUE(Click(house, 63));
    StepUntil(house, [&] { return house.State == HouseDestroyed && !house.Busy; });
    GE_Render::ClearDrawQueue();
    RenderPass = 1;
    house.Render();
    EXPECT_EQ(DrawQueueSize(), code == 32 ? 2u : 1u) << "house " << code;
    GE_Render::ClearDrawQueue();
    // The grid is emptied so that the next house can take the same cell.
    grids_->occupancy.assign(grids_->occupancy.size(), 0);
  }
}

}  // namespace
