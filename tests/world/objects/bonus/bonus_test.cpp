#include "world/objects/Bonus.h"

#include <cmath>
#include <cstdlib>

#include "tests/support/sound_log.h"
#include "tests/world/objects/scenery_fixture.h"
#include "world/Grid.h"
#include "world/SpriteTables.h"
#include "world/objects/Lake.h"
#include "world/objects/Rock.h"

namespace {

class BonusTest : public MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    for (int k = 0; k < kBonusKinds; ++k) {
      BonusSprites.Placements[k] = PlacementRecord{2, -6, 1, 1, 1};
      BonusSprites.Anims[k] = AnimationRecord{};
      BonusSprites.Anims[k].NumFrames = 7;
      BonusSprites.Anims[k].AnimSpeed = 0.5;
    }
    // The house, rock or lake that released the bonus.
    source.X = CellToWorldX(40, 40);
    source.Y = CellToWorldY(40, 40);
    source.Depth = 80;
    source.TypeId = ObjectType::Lake;
    source.Code = 72;
  }

  // A bonus of the kind released from the source at (40, 40), run until it has landed.
  void Release(CBonus& bonus, int code, int col = 40, int row = 40) {
    bonus.SourceObject = &source;
    ASSERT_EQ(bonus.Init(col, row, code), 0);
    StepUntil(
        bonus, [&] { return bonus.State != BonusJumping; }, 200);
    ASSERT_EQ(bonus.State, BonusWaiting);
  }
  static bool Pick(CGameObject& o, int x, int y, bool* pickable) { return o.PickTest(x, y, x + 1, y + 1, pickable); }

  CLakeItem source;
};

TEST_F(BonusTest, TheLakesBonusLandsOnItsCellAndTheOthersFourToSevenCellsAway) {
  CBonus fish;
  Release(fish, 161, 43, 37);
  EXPECT_EQ(fish.X, CellToWorldX(43, 37) + 2);
  EXPECT_EQ(fish.Y, CellToWorldY(43, 37) - 6);
  EXPECT_EQ(fish.Points, 3000);
  EXPECT_EQ(fish.TypeId, ObjectType::Bonus);

  for (int seed = 1; seed <= 30; ++seed) {
    plat::srand(seed);
    CBonus bonus;
    bonus.SourceObject = &source;
    ASSERT_EQ(bonus.Init(40, 40, 165), 0);
    int dc = bonus.Col - 40, dr = bonus.Row - 40;
    bool left = dc <= -4 && dc >= -7 && dr <= 3 && dr >= 3 + dc;  // col - k, row - (0..k) + 3
    bool down = dr >= 4 && dr <= 7 && dc >= -3 && dc <= dr - 3;   // row + k, col + (0..k) - 3
    EXPECT_TRUE(left || down) << "seed " << seed << ": " << dc << "," << dr;
    EXPECT_EQ(bonus.X, CellToWorldX(bonus.Col, bonus.Row) + 2);
    EXPECT_EQ(bonus.Depth, 80 + bonus.Row - bonus.Col + 1);
    EXPECT_TRUE(GE_Physics::PointInRect(LevelRect, static_cast<int>(bonus.X), static_cast<int>(bonus.Y)));
  }
}

TEST_F(BonusTest, CrowdedSurroundingsStillGiveALandingCell) {
  grids_->occupancy.assign(grids_->occupancy.size(), 61);
  CBonus bonus;
  bonus.SourceObject = &source;
  EXPECT_EQ(bonus.Init(40, 40, 163), 0);
  EXPECT_NE(bonus.Col, 40);
}

TEST_F(BonusTest, ALandingFootprintIsLookedUpOnlyWhereItLiesOnTheGrid) {
  // Only the last row is taken: footprints past the right edge once reached it through the next rows, and
  // one of items.ini's -2147483649 (read as 2147483647) was walked cell by cell.
  for (int col = 0; col < 80; ++col) grids_->Occ(col, 79) = 61;
  for (const PlacementRecord& p : {PlacementRecord{0, 0, 0, 100000, 1}, PlacementRecord{0, 0, 0, 2147483647, 1}}) {
    plat::srand(3);
    int col = 0, row = 0;
    DrawLandingCell(40, 40, p, false, &col, &row);
    const int next = plat::rand();
    plat::srand(3);
    for (int i = 0; i < 3; ++i) plat::rand();  // one draw: a side and two offsets
    EXPECT_EQ(next, plat::rand()) << p.SizeX << ": the first candidate is free";
  }
}

TEST_F(BonusTest, ABonusSoundsOnceAsItJumpsOut) {
  testsupport::SoundLog sounds;
  CBonus bonus;
  Release(bonus, 165);
  EXPECT_EQ(sounds.Calls, std::vector<std::string>{"play bonusappear 0/1"});
}

TEST_F(BonusTest, AJumpTakesFiftySixTicksWhateverItsLength) {
  for (int seed : {3, 11, 19}) {
    plat::srand(seed);
    CBonus bonus;
    bonus.SourceObject = &source;
    ASSERT_EQ(bonus.Init(40, 40, 164), 0);
    int opaque = StepUntil(bonus, [&] { return bonus.Alpha >= 255; });
    EXPECT_EQ(opaque, 26);  // 255 / 10
    int landed = opaque + StepUntil(
                              bonus, [&] { return bonus.State != BonusJumping; }, 200);
    EXPECT_NEAR(landed, 57, 3) << "seed " << seed;
    EXPECT_EQ(bonus.LifeTimer, 1275);
    EXPECT_EQ(bonus.ArcU, 0);
  }
}

TEST_F(BonusTest, AStraightUpwardJumpStillLands) {
  CBonus bonus;
  bonus.SourceObject = &source;
  ASSERT_EQ(bonus.Init(40, 40, 163), 0);
  StartJump(&bonus, bonus.X, bonus.Y - 30, bonus.X, bonus.Y);
  int landed = StepUntil(
      bonus, [&] { return bonus.State != BonusJumping; }, 200);
  EXPECT_TRUE(std::isfinite(bonus.ArcDrop));
  EXPECT_NEAR(landed, 57, 2);
  // A landing above the start point: the arc still comes down to it.
  CBonus high;
  high.SourceObject = &source;
  ASSERT_EQ(high.Init(40, 40, 163), 0);
  StartJump(&high, high.X - 40, high.Y + 200, high.X, high.Y);
  EXPECT_LT(StepUntil(
                high, [&] { return high.State != BonusJumping; }, 500),
            500);
}

TEST_F(BonusTest, AnUntakenBonusBlinksThenFadesAndShrinksAway) {
  CBonus bonus;
  Release(bonus, 168);
  Step(bonus, 1275 - 255 + 1);
  double lowest = 255;
  int blinking = StepUntil(bonus, [&] {
    lowest = std::fmin(lowest, bonus.Alpha);
    return bonus.LifeTimer < 0;
  });
  EXPECT_NEAR(blinking, 255, 1);
  EXPECT_LE(lowest, 30);                 // the blink sweeps the opacity down and up again
  EXPECT_NEAR(bonus.Scale, 0.97, 1e-9);  // the step that ran out of time already shrank it once
  int vanish = StepUntil(bonus, [&] { return bonus.Remove; });
  EXPECT_NEAR(vanish, 33, 1);  // 1 / 0.03
  EXPECT_EQ(bonus.Alpha, 0);
}

TEST_F(BonusTest, TheLakesBonusWaitsForItsLakeToFillUp) {
  CBonus fish;
  Release(fish, 161, 43, 37);
  Step(fish, 3000);
  EXPECT_FALSE(fish.Remove);
  EXPECT_FALSE(fish.Leaving);
  source.Code = 71;
  double alpha = fish.Alpha;
  int gone = StepUntil(fish, [&] { return fish.Remove; });
  EXPECT_EQ(gone, static_cast<int>(alpha / 10) + 1);
}

TEST_F(BonusTest, TheTurtleCrawlsAndTurnsAtTakenCellsAndTheGridsEdge) {
  CBonus turtle;
  Release(turtle, 162);
  EXPECT_EQ(turtle.LifeTimer, 1700);
  EXPECT_EQ(turtle.Points, 1000);
  double x = turtle.X;
  Step(turtle, 10);
  EXPECT_NEAR(turtle.X, x - 4, 1e-9);
  // A taken cell 8 px ahead turns it.
  int aheadCol = WorldToCellCol(turtle.X - 0.4 - 8, turtle.Y), aheadRow = WorldToCellRow(turtle.X - 0.4 - 8, turtle.Y);
  grids_->Occ(aheadCol, aheadRow) = 61;
  Step(turtle);
  EXPECT_GT(turtle.CrawlSpeed, 0);
  grids_->Occ(aheadCol, aheadRow) = 0;  // both look-ahead points may lie in that one cell
  int col = turtle.Col, row = turtle.Row;
  Step(turtle, 50);
  EXPECT_GT(turtle.X, x - 4);
  EXPECT_EQ(turtle.Col, col);  // it keeps its landing cell and depth
  EXPECT_EQ(turtle.Row, row);

  // On the grid's edge it turns back instead of crawling off the map.
  CBonus edge;
  Release(edge, 162);
  edge.X = CellToWorldX(0, 40) + 1;
  edge.Y = CellToWorldY(0, 40) - 1;
  Step(edge, 30);
  EXPECT_GT(edge.CrawlSpeed, 0);
}

TEST_F(BonusTest, TheTurtleIsDrawnMirroredWhileItCrawlsToTheRight) {
  BonusSprites.Strips[1].Pages = {Picture(1)};
  BonusSprites.Strips[2].Pages = {Picture(2)};
  CBonus turtle, still;
  Release(turtle, 162);
  Release(still, 163);  // a kind that plays now and then, never mirrored
  for (double speed : {-0.4, 0.4}) {
    turtle.CrawlSpeed = still.CrawlSpeed = speed;
    std::vector<QueuedDraw> q = Queued(turtle);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].Picture, Picture(1));
    EXPECT_EQ(q[0].Flip, speed > 0) << speed;
    EXPECT_TRUE(q[0].Loop);
    const QueuedDraw other = Queued(still)[0];
    EXPECT_EQ(other.Picture, Picture(2));
    EXPECT_FALSE(other.Flip) << speed;
    EXPECT_FALSE(other.Loop);
  }
  BonusSprites.Strips[1].Pages.clear();
  BonusSprites.Strips[2].Pages.clear();
}

TEST_F(BonusTest, ThePickBoxIsThirtyTwoPixelsAroundTheBonusOnceItWaits) {
  CBonus bonus;
  bonus.SourceObject = &source;
  ASSERT_EQ(bonus.Init(40, 40, 163), 0);
  int x = static_cast<int>(bonus.X - 48), y = static_cast<int>(bonus.Y - 24);
  bool pickable = true;
  EXPECT_FALSE(Pick(bonus, x, y, &pickable));  // still jumping
  EXPECT_FALSE(pickable);
  StepUntil(
      bonus, [&] { return bonus.State != BonusJumping; }, 200);
  struct Case {
    int dx, dy;
    bool touches;
  } cases[] = {{0, 0, true}, {16, 16, true}, {-17, 0, true}, {17, 0, false}, {0, -18, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Pick(bonus, x + c.dx, y + c.dy, &pickable), c.touches) << c.dx << "," << c.dy;
    EXPECT_EQ(pickable, c.touches);
  }
  bonus.State = 2;
  EXPECT_FALSE(Pick(bonus, x, y, &pickable));
}

TEST_F(BonusTest, KindsThatPlayNowAndThenHoldTheirFirstFrame) {
  CBonus bonus;
  Release(bonus, 163);
  // The frame the render pass draws.
  auto drawnFrame = [&] {
    RenderPass = 1;
    bonus.Render();
    RenderPass = 0;
    GE_Render::ClearDrawQueue();
    return bonus.Animation.Frame;
  };
  bonus.AnimTimer = 5;
  Step(bonus, 3);
  EXPECT_EQ(drawnFrame(), 0);
  Step(bonus, 4);  // the timer ran out: one run of the animation
  EXPECT_TRUE(bonus.AnimPlaying);
  EXPECT_GT(bonus.AnimTimer, 20 * 8.5 - 8);
  EXPECT_GT(drawnFrame(), 0);
  StepUntil(
      bonus, [&] { return !bonus.AnimPlaying; }, 100);
  Step(bonus);
  EXPECT_EQ(drawnFrame(), 0);
}

}  // namespace
