/*
 * Exercises a treasure pile from placement to drawing. A test places a slot, calls Init on the
 * slot's cell and then often writes the bar flags directly, since no thief or worker takes part
 * here. Update turns those flags into the global gold and silver counters and counts off the
 * pauses of loose bars. Render picks the pile's frame, queues the draws and moves the shine on by
 * SubStep. The pause bounds are read from objects.ini during Init, so a test writes the file
 * first.
 */
#include "world/objects/Treasures.h"

#include <gtest/gtest.h>

#include "engine/GE_Render.h"
#include "tests/world/objects/thief/character_fixture.h"
#include "world/Grid.h"

namespace {

using chartest::CharacterTest;
using chartest::GameFolder;

class TreasuresTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    // The first three values are the X, Y and depth offsets that Init adds to the cell's own
    // position.
    TreasureSprites.GoldBarPlacement = PlacementRecord{4, -6, 2, 1, 1};
    // These counters are globals shared by the piles, so what an earlier test left would spoil the
    // exact counts below.
    GoldCarried = GoldStolen = SilverCarried = SilverStolen = 0;
  }
  void TearDown() override { GE_Render::ClearDrawQueue(); }

  // The loose-bar shine: frames 0..3 at one frame per tick.
  static AnimationRecord Shine() {
    AnimationRecord a;
    a.NumFrames = 3;
    a.AnimSpeed = 1.0;
    return a;
  }
};

TEST_F(TreasuresTest, InitRefusesWhatIsNoPile) {
  // Slot 0 is a valid pile, so the case with code 111 on its cell can fail for its code alone.
  PlaceTreasure(0, 10, 20, 3, 101);
  PlaceTreasure(1, 12, 20, 0, 101);  // a slot without bars
  level_.Occ(11, 20) = 21;
  struct Case {
    int col, row, code;
    const char* why;
  };
  const Case cases[] = {
      {80, 20, 101, "column outside the grid"}, {10, 80, 101, "row outside the grid"},
      {-1, 20, 101, "negative column"},         {11, 20, 101, "cell taken"},
      {10, 20, 111, "not a pile code"},         {30, 30, 101, "no treasure slot"},
      {12, 20, 101, "slot with no bars"},
  };
  for (const Case& c : cases) {
    CTreasures pile;
    EXPECT_EQ(pile.Init(c.col, c.row, c.code), kInitNoRoom) << c.why;
  }
}

TEST_F(TreasuresTest, InitBuildsEveryBarOnThePile) {
  PlaceTreasure(3, 10, 20, 5, 101);
  TreasureSlotSprites[3].NumFrames = 9;
  CTreasures pile;
  ASSERT_EQ(pile.Init(10, 20, 101), kInitPlaced);
  EXPECT_EQ(pile.TypeId, ObjectType::Treasures);
  EXPECT_EQ(pile.BarCount, 5);
  // Cell (10, 20) lies at X = (10 + 20) * 16 = 480 and Y = (80 + 20 - 10) * 8 = 720, before the
  // placement offsets.
  EXPECT_EQ(pile.X, 480 + 4);
  EXPECT_EQ(pile.Y, 720 - 6);
  EXPECT_EQ(pile.Depth, 80 - 10 + 20 + 2);
  EXPECT_EQ(pile.PileAnimation.NumFrames, 9);  // the slot's copy of the pile animation
  EXPECT_EQ(pile.AnimWaitMin, 170);
  EXPECT_EQ(pile.AnimWaitMax, 510);
  // The four vectors run in parallel: index i means the same bar in each of them.
  ASSERT_EQ(pile.Bars.size(), 5u);
  ASSERT_EQ(pile.BarAnimations.size(), 5u);
  ASSERT_EQ(pile.BarWaiting.size(), 5u);
  ASSERT_EQ(pile.BarWaitTimers.size(), 5u);
  for (const TreasureBar& bar : pile.Bars) {
    EXPECT_TRUE(bar.SpriteKind == 91 || bar.SpriteKind == 92);
    EXPECT_EQ(bar.Col, 10);
    EXPECT_EQ(bar.Row, 20);
    // A bar on its pile has both OnMap and AtPile set. OnMap alone means a loose bar, so whoever
    // lifts a bar from the pile must clear both.
    EXPECT_EQ(bar.OnMap, 1);
    EXPECT_EQ(bar.AtPile, 1);
    EXPECT_EQ(bar.Stolen + bar.CarriedByThief + bar.CarriedByWorker + bar.ClaimedByWorker, 0);
  }

  PlaceTreasure(4, 30, 30, 2, 102);
  GameFolder::WriteText("data\\config\\objects.ini", "[SILVERBAR]\r\nAnimWaitMin=12\r\nAnimWaitMax=40\r\n");
  CTreasures silver;
  ASSERT_EQ(silver.Init(30, 30, 102), kInitPlaced);
  EXPECT_EQ(silver.AnimWaitMin, 12);
  EXPECT_EQ(silver.AnimWaitMax, 40);
  // NewSpriteKind may answer either silver kind, so it is asked repeatedly rather than once.
  for (int i = 0; i < 20; ++i) {
    const int kind = silver.NewSpriteKind();
    EXPECT_TRUE(kind == 95 || kind == 96);
  }
  // Emptied so that a pile initialised later does not pick up 12 and 40.
  GameFolder::WriteText("data\\config\\objects.ini", "");
}

TEST_F(TreasuresTest, UpdateCountsStolenAndThiefCarriedBarsOfItsMetal) {
  PlaceTreasure(0, 10, 20, 4, 101);
  PlaceTreasure(1, 30, 30, 3, 102);
  CTreasures gold, silver;
  ASSERT_EQ(gold.Init(10, 20, 101), kInitPlaced);
  ASSERT_EQ(silver.Init(30, 30, 102), kInitPlaced);
  // The values after the kind, column and row are OnMap, Stolen, CarriedByThief, CarriedByWorker,
  // ClaimedByWorker and AtPile.
  gold.Bars[0] = TreasureBar{91, 0, 0, 0, 1, 0, 0, 0, 0};  // stolen
  gold.Bars[1] = TreasureBar{91, 0, 0, 0, 0, 1, 0, 0, 0};  // with a thief
  gold.Bars[2] = TreasureBar{91, 0, 0, 0, 0, 0, 1, 0, 0};  // with a worker: nobody counts it
  silver.Bars[2] = TreasureBar{95, 0, 0, 0, 0, 1, 0, 0, 0};
  gold.Update();
  silver.Update();
  EXPECT_EQ(GoldStolen, 1);
  EXPECT_EQ(GoldCarried, 1);
  EXPECT_EQ(SilverStolen, 0);
  EXPECT_EQ(SilverCarried, 1);
}

TEST_F(TreasuresTest, PileFrameFollowsTheBarsLeftAndLooseBarsDrawOnTheirOwn) {
  PlaceTreasure(0, 10, 20, 5, 101);
  TreasureSlotSprites[0].NumFrames = 4;
  CTreasures pile;
  ASSERT_EQ(pile.Init(10, 20, 101), kInitPlaced);
  RenderPass = 1;

  // Three of five bars stay on the pile, which gives frame 2. One bar left gives frame 0 further
  // down.
  pile.Bars[0].AtPile = pile.Bars[0].OnMap = 0;
  pile.Bars[0].CarriedByThief = 1;
  pile.Bars[1].AtPile = pile.Bars[1].OnMap = 0;
  pile.Bars[1].CarriedByWorker = 1;
  // Emptying the queue before a Render makes its size the number of draws from that Render alone.
  GE_Render::ClearDrawQueue();
  pile.Render();
  EXPECT_EQ(pile.PileAnimation.Frame, 2);
  EXPECT_EQ(DrawQueueSize(), 1u) << "carried bars are not drawn";

  pile.Bars[1].CarriedByWorker = 0;  // put down loose
  pile.Bars[1].OnMap = 1;
  GE_Render::ClearDrawQueue();
  pile.Render();
  EXPECT_EQ(DrawQueueSize(), 2u);

  for (TreasureBar& bar : pile.Bars) bar = TreasureBar{91, 0, 0, 0, 1, 0, 0, 0, 0};  // all stolen
  GE_Render::ClearDrawQueue();
  pile.Render();
  EXPECT_EQ(DrawQueueSize(), 0u) << "an empty pile draws nothing of itself";

  // The last bar is used rather than the first: the frame depends on how many bars are there, not
  // on which. The single draw is the pile itself, as a bar lying on it gets no draw of its own.
  pile.Bars[4] = TreasureBar{91, 10, 20, 1, 0, 0, 0, 0, 1};  // a worker brings one back
  GE_Render::ClearDrawQueue();
  pile.Render();
  EXPECT_EQ(pile.PileAnimation.Frame, 0);
  EXPECT_EQ(DrawQueueSize(), 1u);
}

TEST_F(TreasuresTest, SilverShineStopsThenRestsAWholeNumberOfTicks) {
  TreasureSprites.SilverLeftAnim = Shine();
  PlaceTreasure(0, 10, 20, 1, 102);
  CTreasures pile;
  ASSERT_EQ(pile.Init(10, 20, 102), kInitPlaced);
  pile.Bars[0].AtPile = 0;  // loose on the map

  SubStep = 1.0;
  // At one frame per Render the shine goes 0, 1, 2, 3, so the third Render reaches the last frame
  // and starts the rest.
  for (int i = 0; i < 3; ++i) {
    pile.Render();
    EXPECT_EQ(pile.BarWaiting[0], i == 2 ? 1 : 0) << i;
  }
  EXPECT_EQ(pile.BarAnimations[0].Frame, 3) << "silver stops on its last frame";
  const double rest = pile.BarWaitTimers[0];
  EXPECT_GE(rest, 170);
  EXPECT_LE(rest, 510);
  EXPECT_EQ(rest, static_cast<int>(rest));

  // While resting the bar shows its first frame; the rest ends once its ticks are counted off.
  pile.Render();
  EXPECT_EQ(pile.BarAnimations[0].Frame, 1);
  int ticks = 0;
  // The limit of 1000 lies well above the longest rest of 510, so a bar that failed to wake would
  // fail the test instead of hanging it.
  while (pile.BarWaiting[0] && ticks < 1000) {
    pile.Update();
    ++ticks;
  }
  // A rest of 170 takes 171 updates: the wait outlasts its count by one.
  EXPECT_EQ(ticks, static_cast<int>(rest) + 1);

  // Every rest is drawn from the configured bounds.
  for (int i = 0; i < 200; ++i) {
    // Setting the last frame by hand saves playing the shine up to it before each Render.
    pile.BarAnimations[0].Frame = 3;
    pile.Render();
    EXPECT_GE(pile.BarWaitTimers[0], 170);
    EXPECT_LE(pile.BarWaitTimers[0], 510);
  }
}

TEST_F(TreasuresTest, ANegativePauseBoundStaysAWholeNumberOfTicks) {
  GameFolder::WriteText("data\\config\\objects.ini", "[SILVERBAR]\r\nAnimWaitMin=-1\r\nAnimWaitMax=-1\r\n");
  TreasureSprites.SilverLeftAnim = Shine();
  PlaceTreasure(0, 10, 20, 1, 102);
  CTreasures pile;
  ASSERT_EQ(pile.Init(10, 20, 102), kInitPlaced);
  // The pile already holds its bounds after Init, so the file can be emptied before they are used.
  GameFolder::WriteText("data\\config\\objects.ini", "");
  EXPECT_EQ(pile.AnimWaitMin, 2147483647) << "read unsigned, kept within int";
  pile.Bars[0].AtPile = 0;
  pile.BarAnimations[0].Frame = 3;
  pile.Render();
  // With both bounds equal the random pick has one possible result, so the exact value can be
  // tested.
  EXPECT_EQ(pile.BarWaitTimers[0], 2147483647);
}

TEST_F(TreasuresTest, GoldShineWrappingPastItsLastFrameShinesAgainWithoutRest) {
  TreasureSprites.GoldLeftAnim = Shine();
  PlaceTreasure(0, 10, 20, 1, 101);
  CTreasures pile;
  ASSERT_EQ(pile.Init(10, 20, 101), kInitPlaced);
  pile.Bars[0].AtPile = 0;
  // Starting on a half frame makes the step jump over frame 3 without landing on it: 2.5 + 2 =
  // 4.5, less the four frames 0..3, is 0.5.
  pile.BarAnimations[0].Frame = 2.5;
  SubStep = 2.0;  // 4.5 wraps to 0.5
  pile.Render();
  EXPECT_DOUBLE_EQ(pile.BarAnimations[0].Frame, 0.5);
  EXPECT_EQ(pile.BarWaiting[0], 0);
}

}  // namespace
