/*
 * Checks a rock's answers to clicks, blasts and pick tests. A strong click or a blast from the
 * outer ring only makes it bounce, while one inside the inner radius also marks it Blasted, which
 * lets it fade into a ruin. Busy refuses clicks during the bounce, so strikes that must count are
 * kept apart by Settle. The first Render has to come before the clicks, as it centres the
 * rectangles they are tested against.
 */
#include "world/objects/Rock.h"

#include "tests/world/objects/scenery_fixture.h"
#include "world/SpriteTables.h"

namespace {

class RockTest : public MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    WriteObjectsIni("[Rock2]\nRect1_Left=0\nRect1_Right=60\nRect1_Top=0\nRect1_Bottom=40\n");
    RockSprites.Normal[1].Width = 60;
    RockSprites.Normal[1].Height = 40;
    ASSERT_EQ(rock.Init(40, 40, 62), 0);
    RenderPass = 1;
    rock.Render();  // chooses the pictures and centres the rectangles
    RenderPass = 0;
    GE_Render::ClearDrawQueue();
    // Less than 150 destroys, between 150 and 300 shakes, and both limits themselves do nothing.
    BlastInnerRadius = 150;
    BlastOuterRadius = 300;
  }
  bool Click(int power) {
    RECT r = ClickAt(rock);
    return rock.Hit(r.left, r.top, r.right, r.bottom, power);
  }
  void Settle() {
    StepUntil(rock, [&] { return !rock.Busy; });
  }
  CRockItem rock;
};

TEST_F(RockTest, InitAnswersByCellFootprintAndCode) {
  EXPECT_EQ(rock.TypeId, ObjectType::Rock);
  EXPECT_EQ(grids_->Occ(40, 40), 62);
  // Answer 1 means outside the grid or taken, -1 a code outside 61 to 63.
  struct Case {
    int col, row, code, answer;
  } cases[] = {{80, 5, 61, 1}, {5, 80, 61, 1}, {40, 40, 61, 1}, {5, 5, 60, -1}, {5, 5, 64, -1}};
  for (const Case& c : cases) {
    CRockItem other;
    EXPECT_EQ(other.Init(c.col, c.row, c.code), c.answer) << c.col << "," << c.row << " code " << c.code;
  }
}

TEST_F(RockTest, OnlyFullPowerHitsMayAskForABonus) {
  EXPECT_FALSE(Click(45));
  int requests62 = 0, requests63 = 0;
  // The limit is out of reach, so power and chance alone decide: none of the hits at 62 asks, and
  // about 50 of the 100 at 63 do.
  BonusesPerObject = 1000;
  for (int i = 0; i < 100; ++i) {
    BonusRequest = 0;
    ClearSoundEvents();
    ASSERT_TRUE(Click(62));
    EXPECT_EQ(SoundEvents[kEventRockHit], 1);
    EXPECT_FALSE(Click(63));  // bouncing
    requests62 += BonusRequest;
    Settle();
    BonusRequest = 0;
    ASSERT_TRUE(Click(63));
    requests63 += BonusRequest;
    Settle();
  }
  EXPECT_EQ(requests62, 0);
  EXPECT_GT(requests63, 30);
  EXPECT_LT(requests63, 70);
  EXPECT_EQ(rock.State, RockStanding);  // clicks alone never crumble it

  // A limit of 0 stops the requests; by chance alone 20 silent hits would come about once in a
  // million runs.
  BonusesPerObject = 0;
  for (int i = 0; i < 20; ++i) {
    BonusRequest = 0;
    ASSERT_TRUE(Click(63));
    EXPECT_EQ(BonusRequest, 0);
    Settle();
  }
}

TEST_F(RockTest, ABlastedRockCrossFadesIntoItsRuin) {
  RockSprites.Normal[1].Texture = Picture(1);
  RockSprites.Exploded[1].Texture = Picture(2);
  EXPECT_EQ(Queued(rock)[0].Colour, 0xFFFFFFFFu);
  ASSERT_TRUE(rock.Explode(static_cast<int>(rock.X), static_cast<int>(rock.Y)));
  // From 255 in steps of 17 the first value below 200 is 187, where both pictures are partly
  // visible.
  StepUntil(rock, [&] { return rock.Collapsing && rock.FadeAlpha < 200; });
  std::vector<QueuedDraw> q = Queued(rock);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].Picture, Picture(1));
  EXPECT_EQ(Alpha(q[0]), static_cast<uint32_t>(rock.FadeAlpha));
  EXPECT_EQ(q[1].Picture, Picture(2));
  EXPECT_EQ(Alpha(q[1]), static_cast<uint32_t>(rock.RuinAlpha));
  EXPECT_EQ(q[1].Layer, static_cast<int32_t>(rock.Depth));
  StepUntil(rock, [&] { return rock.State == RockRuined; });
  q = Queued(rock);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Picture, Picture(2));
  EXPECT_EQ(q[0].Colour, 0xFFFFFFFFu);
  RockSprites.Normal[1].Texture = RockSprites.Exploded[1].Texture = nullptr;
}

TEST_F(RockTest, OnlyABlastInsideTheInnerRadiusCrumblesIt) {
  int x = static_cast<int>(rock.X), y = static_cast<int>(rock.Y);
  EXPECT_FALSE(rock.Explode(x + 150, y));
  EXPECT_FALSE(rock.Explode(x + 300, y));
  EXPECT_FALSE(rock.Busy);

  ClearSoundEvents();
  EXPECT_TRUE(rock.Explode(x + 200, y));
  EXPECT_TRUE(rock.Busy);
  EXPECT_EQ(SoundEvents[kEventRockDestroyed], 0);
  EXPECT_EQ(SoundEvents[kEventRockHit], 1);
  Step(rock, 500);
  EXPECT_EQ(rock.State, RockStanding);
  EXPECT_FALSE(rock.Blasted);

  ClearSoundEvents();
  EXPECT_TRUE(rock.Explode(x + 100, y));
  EXPECT_TRUE(rock.Blasted);
  EXPECT_EQ(SoundEvents[kEventRockDestroyed], 1);
  EXPECT_EQ(SoundEvents[kEventRockHit], 0);  // the destruction sound replaces the click
  // The first fade step is already taken here, 255 to 238; 14 more reach 0 and the next goes below
  // it.
  StepUntil(rock, [&] { return rock.Collapsing && rock.Blasted && rock.FadeAlpha < 255; });
  int crumble = StepUntil(rock, [&] { return rock.State == RockRuined; });
  EXPECT_EQ(crumble, 15);  // below 0 on the 16th step of 17 (255 / 17 = 15 reaches 0 exactly)
  EXPECT_EQ(rock.RuinAlpha, 255);

  // It starts as true so that false below shows PickTest wrote it. The ruin answers no to clicks,
  // picks and blasts alike.
  bool pickable = true;
  RECT r = ClickAt(rock);
  EXPECT_FALSE(rock.Hit(r.left, r.top, r.right, r.bottom, 63));
  EXPECT_FALSE(rock.PickTest(r.left, r.top, r.right, r.bottom, &pickable));
  EXPECT_FALSE(pickable);
  EXPECT_FALSE(rock.Explode(x, y));
}

TEST_F(RockTest, AStandingRockAnswersThePickTestWithoutBeingTakeable) {
  RECT r = ClickAt(rock);
  bool pickable = true;
  EXPECT_TRUE(rock.PickTest(r.left, r.top, r.right, r.bottom, &pickable));
  EXPECT_FALSE(pickable);
  // The rectangle reaches 30 pixels to the side, so 31 is just past it.
  pickable = true;
  EXPECT_FALSE(rock.PickTest(r.left + 31, r.top, r.right + 31, r.bottom, &pickable));  // beside its rectangle
  EXPECT_FALSE(pickable);
}

}  // namespace
