/*
 * Checks a tornado from Init to removal: the cell it starts on, its slow walk over free cells, how
 * it grows and shrinks, and the counters and looping sound it shares with other tornadoes. Tests
 * place one on an empty grid, mark cells as taken where needed and run sub-steps until it asks to
 * be removed. The counters are globals that rise in Init and fall in the destructor, so the
 * lifetime of the objects is part of what is tested.
 */
#include "world/objects/Tornado.h"

#include <cmath>
#include <memory>

#include "tests/support/sound_log.h"
#include "tests/world/objects/scenery_fixture.h"
#include "world/Grid.h"
#include "world/SpriteTables.h"

namespace {

class TornadoTest : public MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    TornadoSprites.Placement = PlacementRecord{6, -30, 2, 1, 1};
    // Live tornadoes are counted here and the sound loop is shared through them, so a count left
    // over from elsewhere would upset the sound checks.
    TornadoCount = 0;
    MovingEffectCount = 0;
  }
};

TEST_F(TornadoTest, TornadoesAreCountedFromInitToDestruction) {
  // Has to be listening before the first Init, which is when the loop starts.
  testsupport::SoundLog sounds;
  auto first = std::make_unique<CTornado>();
  auto second = std::make_unique<CTornado>();
  ASSERT_EQ(first->Init(40, 40, 118), 0);
  ASSERT_EQ(second->Init(20, 50, 118), 0);
  EXPECT_EQ(first->TypeId, ObjectType::Tornado);
  EXPECT_EQ(TornadoCount, 2);
  EXPECT_EQ(MovingEffectCount, 2);
  first.reset();
  EXPECT_EQ(TornadoCount, 1);
  EXPECT_EQ(sounds.Calls, std::vector<std::string>{"play tornado loop 0/1"}) << "the two share one loop";
  second.reset();
  EXPECT_EQ(TornadoCount, 0);
  EXPECT_EQ(MovingEffectCount, 0);
  // Only the last tornado to go stops the loop; the first one's end left it playing.
  EXPECT_EQ(sounds.Calls, (std::vector<std::string>{"play tornado loop 0/1", "stop tornado"}));
}

TEST_F(TornadoTest, ATakenStartCellGivesWayToTheNearestFreeCellOfItsDiagonal) {
  struct Case {
    std::vector<std::pair<int, int>> taken;
    int col, row;
  } cases[] = {
      {{}, 37, 43},
      {{{37, 43}}, 36, 44},
      {{{37, 43}, {36, 44}}, 38, 42},
      {{{37, 43}, {36, 44}, {38, 42}, {35, 45}}, 39, 41},
  };
  for (const Case& c : cases) {
    grids_->occupancy.assign(grids_->occupancy.size(), 0);
    for (auto [col, row] : c.taken) grids_->Occ(col, row) = 61;
    CTornado tornado;
    ASSERT_EQ(tornado.Init(40, 40, 118), 0);
    EXPECT_EQ(tornado.CellCol, c.col) << c.taken.size() << " taken";
    EXPECT_EQ(tornado.CellRow, c.row) << c.taken.size() << " taken";
    // X is the bare cell point; the placement offsets come in only with the effect rectangle.
    EXPECT_EQ(tornado.X, CellToWorldX(c.col, c.row));  // no placement offsets
    EXPECT_EQ(tornado.Depth, 2 - c.col + 80 + c.row);
  }
  // Clicked at the map's corner: the start cell lies outside the grid and the diagonal leads back in.
  grids_->occupancy.assign(grids_->occupancy.size(), 0);
  CTornado corner;
  // The start would be (-2, 81). Following the diagonal, where column plus row is 79, the first
  // cell inside the grid is (0, 79).
  ASSERT_EQ(corner.Init(1, 78, 118), 0);
  EXPECT_GE(corner.CellCol, 0);
  EXPECT_LT(corner.CellRow, 80);
}

TEST_F(TornadoTest, ItWandersSlowlyGrowsAndShrinksAwayAtTheEndOfItsLife) {
  CTornado tornado;
  ASSERT_EQ(tornado.Init(40, 40, 118), 0);
  double x = tornado.X, y = tornado.Y;
  Step(tornado);
  EXPECT_NEAR(std::hypot(tornado.X - x, tornado.Y - y), 0.5, 1e-9);
  const RECT& r = tornado.EffectRect;
  EXPECT_EQ(r.right - r.left, 140);
  EXPECT_EQ(r.bottom - r.top, 140);
  // The square is centred on the drawing point plus the placement offsets (6, -30), with 70 px to
  // each side, and is full size from the first sub-step.
  EXPECT_EQ(r.left, static_cast<LONG>(tornado.X - 48 - 70 + 6));
  EXPECT_EQ(r.top, static_cast<LONG>(tornado.Y - 24 - 70 - 30));

  Step(tornado, 99);
  EXPECT_NEAR(tornado.Scale, 1.5, 1e-9);
  // With the 100 sub-steps already run this makes 1020, a full life, and the tornado has not yet
  // begun to end.
  Step(tornado, 1020 - 100);
  EXPECT_FALSE(tornado.Ending);
  for (int i = 0; i < 1000; ++i) {
    int row = tornado.CellRow, col = tornado.CellCol;
    // The cell is checked before each step and once more on the round that finds the tornado ready
    // for removal.
    ASSERT_EQ(grids_->Occ(col, row), 0) << "it walks free cells only";
    if (tornado.Remove) break;
    Step(tornado);
  }
  EXPECT_TRUE(tornado.Ending);
  EXPECT_TRUE(tornado.Remove);
  // Shrinking past 0 has to leave the scale at exactly 0, not below it.
  EXPECT_EQ(tornado.Scale, 0);
}

TEST_F(TornadoTest, ATornadoWithNowhereToGoStartsShrinkingAtOnce) {
  CTornado tornado;
  ASSERT_EQ(tornado.Init(40, 40, 118), 0);
  // Takes the tornado's own cell and its eight neighbours, so there is no free cell to step to.
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) grids_->Occ(tornado.CellCol + dc, tornado.CellRow + dr) = 61;
  Step(tornado);
  EXPECT_TRUE(tornado.Ending);
  // Nearly all of its life is left, so being shut in and not the timer began the ending.
  EXPECT_GT(tornado.LifeTimer, 1000);
  int ticks = StepUntil(tornado, [&] { return tornado.Remove; });
  EXPECT_NEAR(ticks, 50, 1);  // 1 / 0.02, and it goes once the scale falls below 0
}

}  // namespace
