/*
 * Drives a thief through its states one Update at a time and checks where it goes, what happens to
 * the bar it is after and how it answers hits, blasts, the pump and the torch. Most tests put the
 * thief on a cell by hand, give it a pile, a bar index and a target, and then update it until the
 * state changes. The fixture blanks the animation records, so taking, falling and pumping are over
 * after a single update. Thieves share static speeds and hit rectangles, which live as long as at
 * least one thief does, and they read the level grids and the treasure table through globals.
 */
#include "world/objects/Thief.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "engine/GE_Render.h"
#include "tests/world/objects/thief/character_fixture.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/objects/Treasures.h"

namespace {

using chartest::AroundSprite;
using chartest::CharacterTest;

// Adds shortcuts to the common fixture for getting a thief into a given state without waiting for
// it to enter and walk there.
class ThiefTest : public CharacterTest {
 protected:
  void TearDown() override { GE_Render::ClearDrawQueue(); }

  // A thief standing on a cell in a state, its path forgotten.
  static void Place(CThief& t, int col, int row, ThiefState state) {
    // Cell, position cell and target all agree, so the thief has nowhere to go until SetTarget is
    // called.
    t.CellCol = t.Col = t.TargetCol = col;
    t.CellRow = t.Row = t.TargetRow = row;
    // The world point has to match the cell, because hit areas and blast distances are measured
    // from X and Y.
    t.X = CellToWorldX(col, row);
    t.Y = CellToWorldY(col, row);
    t.State = state;
    // A path left from before would still lead to the old target.
    t.Path.clear();
  }
  // A thief that has walked in and holds the first bar of a gold pile built at (40, 40).
  void Carrying(CThief& t, CTreasures& pile) {
    PlaceTreasure(0, 40, 40, 3, 101);
    ASSERT_EQ(pile.Init(40, 40, 101), kInitPlaced);
    ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
    Place(t, 40, 40, ThiefState::WalkToBar);
    t.Pile = &pile;
    t.BarIndex = 0;
    t.SetTarget(40, 40);
    // The thief already stands on the bar's cell, so this update takes the bar. The next one finds
    // no take frames to play and starts the carry.
    t.Update();
    ASSERT_EQ(t.State, ThiefState::Take);
    t.Update();
    ASSERT_EQ(t.State, ThiefState::Carry);
  }
  static bool HitAt(CThief& t, int power) {
    // One pixel well inside the configured hit area, which spans 30 to 60 across and 10 to 50 down
    // from the sprite origin.
    const RECT r = AroundSprite(t, 40, 20, 41, 21);
    return t.Hit(r.left, r.top, r.right, r.bottom, power);
  }
};

TEST_F(ThiefTest, FirstThiefReadsTheSharedConfigurationAndTheLastFreesIt) {
  // The placement must be set before the first thief is built, because the rectangles are shifted
  // by it as they are read: 30 + 5 = 35 on the left and 10 - 3 = 7 at the top. A thief still alive
  // from elsewhere would prevent the reading.
  ThiefSprites.Placement = PlacementRecord{5, -3, 0, 1, 1};
  {
    auto first = std::make_unique<CThief>();
    EXPECT_EQ(CThief::VWalk, 2);
    EXPECT_EQ(CThief::VRun, 3);
    EXPECT_EQ(CThief::VCarry, 1.5);
    EXPECT_EQ(CThief::VFiring, 2.5);
    EXPECT_EQ(CThief::VFalling, 8);
    EXPECT_EQ(CThief::VFlyOut, 4);
    ASSERT_EQ(CThief::ThiefRects.size(), 1u) << "the list ends at the first missing Rect_Left";
    const RECT r = CThief::ThiefRects[0];
    EXPECT_EQ(r.left, 35);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 65);
    EXPECT_EQ(r.bottom, 47);

    // If the second thief read the file again, this blank placement would bring the left edge back
    // to 30.
    ThiefSprites.Placement = PlacementRecord{};
    CThief second;  // another thief alive: nothing is read again
    EXPECT_EQ(CThief::ThiefRects[0].left, 35);
    EXPECT_EQ(CThief::InstanceCount, 2);
  }
  // Leaving the block destroys the second thief and then the first; the rectangles are given up
  // with the last one.
  EXPECT_EQ(CThief::InstanceCount, 0);
  EXPECT_TRUE(CThief::ThiefRects.empty());
}

TEST_F(ThiefTest, EntersFromAnEdgeCellAfterItsSerialWait) {
  std::set<double> waits;
  for (int i = 0; i < 20; ++i) {
    // Set again for each round, so that every thief here is the third, whatever Init does to the
    // counter.
    ThiefSerial = 2;
    CThief t;
    ASSERT_EQ(t.Init(3, 4, 131), kInitPlaced);
    EXPECT_EQ(t.TypeId, ObjectType::Thief);
    EXPECT_EQ(t.State, ThiefState::WaitToEnter);
    EXPECT_GT(t.CellCol, 0);
    EXPECT_GT(t.CellRow, 0);
    EXPECT_EQ(t.X, CellToWorldX(t.CellCol, t.CellRow));
    waits.insert(t.EnterTimer);

    const double wait = t.EnterTimer;
    // One update as long as the whole wait brings the timer to exactly 0, which still counts as
    // waiting. The next takes it to -1 and lets the thief in.
    SubStep = wait;
    t.Update();
    EXPECT_EQ(t.State, ThiefState::WaitToEnter) << "waits until the timer is below 0";
    SubStep = 1;
    t.Update();
    EXPECT_EQ(t.State, ThiefState::WalkToBar);
    EXPECT_TRUE(t.WantsTarget);
  }
  // With 85 time units to the second, 6 x 85 = 510 and 9 x 85 = 765. Twenty rounds collect both
  // values.
  EXPECT_EQ(waits, (std::set<double>{510, 765})) << "6 or 9 seconds for the third thief";
}

TEST_F(ThiefTest, ReturnChanceDecidesHowManyStunnedThievesComeBack) {
  struct Case {
    int chance;
    int low, high;  // of 1000
  };
  // A chance of 10 brings all of them back and 5 about half, but 0 still lets a few return, so it
  // does not mean never.
  for (const Case& c : {Case{10, 1000, 1000}, Case{0, 1, 30}, Case{5, 470, 550}}) {
    ThiefReturnChance = c.chance;
    int back = 0;
    for (int i = 0; i < 1000; ++i) {
      CThief t;
      ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
      // The choice is made in Init, long before any stun, and is only looked up when the stun
      // ends.
      back += t.ComesBack;
    }
    EXPECT_GE(back, c.low) << c.chance;
    EXPECT_LE(back, c.high) << c.chance;
  }
}

TEST_F(ThiefTest, StealsTheBarItWasSentForAndLeavesWithIt) {
  CTreasures pile;
  PlaceTreasure(0, 40, 40, 3, 101);
  ASSERT_EQ(pile.Init(40, 40, 101), kInitPlaced);
  CThief t;
  ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
  Place(t, 46, 43, ThiefState::WalkToBar);
  t.Pile = &pile;
  t.BarIndex = 1;
  t.SetTarget(40, 40);
  // SetTarget answers the thief's request for a target; until the next request it keeps to this
  // bar.
  EXPECT_FALSE(t.WantsTarget);

  ASSERT_TRUE(RunUntil(t, [&] { return t.State == ThiefState::Take; }));
  EXPECT_EQ(t.CellCol, 40);
  EXPECT_EQ(t.CellRow, 40);
  EXPECT_EQ(t.X, CellToWorldX(40, 40));
  EXPECT_EQ(t.Y, CellToWorldY(40, 40));
  const TreasureBar& bar = pile.Bars[1];
  EXPECT_EQ(bar.CarriedByThief, 1);
  // A bar's whereabouts are separate flags, so taking it must clear the old ones as well as set
  // the new one. A sum of 0 proves all three clear.
  EXPECT_EQ(bar.OnMap + bar.AtPile + bar.ClaimedByWorker, 0);

  t.Update();  // the take animation has no frames to play
  ASSERT_EQ(t.State, ThiefState::Carry);
  EXPECT_GE(t.ExitSide, 0);

  // Carrying goes at 1.5 px per update against 2 for walking, and the way leads out to the level's
  // edge, so the tick budget is larger than the default 5000.
  ASSERT_TRUE(RunUntil(
      t, [&] { return t.State != ThiefState::Carry; }, 20000));
  // Getting away does not remove the thief: it goes back to waiting for another entry, with its
  // path emptied and its exit side back at -1, meaning none chosen.
  EXPECT_EQ(t.State, ThiefState::WaitToEnter);
  EXPECT_EQ(bar.Stolen, 1);
  EXPECT_EQ(bar.CarriedByThief + bar.OnMap + bar.AtPile, 0);
  EXPECT_EQ(t.Pile, &pile) << "the next target replaces the pile";
  EXPECT_TRUE(t.Path.empty());
  EXPECT_EQ(t.ExitSide, -1);
}

TEST_F(ThiefTest, ABarGoneFromItsCellMakesTheThiefAskAgain) {
  CTreasures pile;
  PlaceTreasure(0, 40, 40, 2, 101);
  ASSERT_EQ(pile.Init(40, 40, 101), kInitPlaced);
  CThief t;
  ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
  Place(t, 40, 40, ThiefState::WalkToBar);
  t.Pile = &pile;
  t.BarIndex = 0;
  t.SetTarget(40, 40);
  pile.Bars[0].Col = 41;  // moved
  t.Update();
  // On arrival the bar's cell, column 41, no longer matches the thief's, column 40. Nothing is
  // taken, and the thief asks for a new target in the same state.
  EXPECT_EQ(t.State, ThiefState::WalkToBar);
  EXPECT_TRUE(t.WantsTarget);
  EXPECT_EQ(pile.Bars[0].AtPile, 1);
}

// Power up to 15 startles, 16 to 45 knocks down and 46 or more throws off. The cases sit on both
// sides of each limit.
TEST_F(ThiefTest, HitPowerStartlesKnocksDownOrThrowsOff) {
  struct Case {
    int power;
    ThiefState state;
    std::set<int> sounds;
  };
  const Case cases[] = {
      {0, ThiefState::Attention, {kEventThiefHitEasy}},
      {15, ThiefState::Attention, {kEventThiefHitEasy}},
      {16, ThiefState::Fall, {kEventThiefFall, kEventThiefHitNormal}},
      {45, ThiefState::Fall, {kEventThiefFall, kEventThiefHitNormal}},
      {46, ThiefState::FlyOut, {kEventThiefHitHard}},
      {63, ThiefState::FlyOut, {kEventThiefHitHard}},
  };
  for (const Case& c : cases) {
    ClearSoundEvents();
    CThief t;
    ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
    Place(t, 40, 40, ThiefState::WalkToBar);
    EXPECT_TRUE(HitAt(t, c.power)) << c.power;
    EXPECT_EQ(t.State, c.state) << c.power;
    EXPECT_TRUE(t.Busy);
    std::set<int> raised;
    for (int i = 0; i < kSoundEventCount; ++i)
      if (SoundEvents[i]) raised.insert(i);
    // The whole set is compared, so an extra sound fails the test just as a missing one does.
    EXPECT_EQ(raised, c.sounds) << c.power;
    if (c.state == ThiefState::Fall) {
      // 255 is three seconds at 85 units to the second.
      EXPECT_EQ(t.StunTimer, 255);
    }
    if (c.state == ThiefState::FlyOut) {
      // Angles are in radians with y growing downwards, so 4.3 points up and a little to the left.
      EXPECT_DOUBLE_EQ(t.FlyAngle, 4.3);
    }
    EXPECT_FALSE(HitAt(t, 63)) << "busy with the first hit";
  }

  // Running away or stunned: below 45 nothing, 45 only shakes it, above 45 throws it off.
  for (ThiefState s : {ThiefState::RunAway, ThiefState::Stunned}) {
    CThief t;
    ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
    Place(t, 40, 40, s);
    // A refused hit must leave Busy alone, or the hit of 45 that follows would be refused too.
    EXPECT_FALSE(HitAt(t, 44));
    EXPECT_TRUE(HitAt(t, 45));
    EXPECT_EQ(t.State, s);
    // No update runs between the hits, so the flag set by the hit of 45 is cleared by hand.
    t.Busy = false;
    EXPECT_TRUE(HitAt(t, 46));
    EXPECT_EQ(t.State, ThiefState::FlyOut);
  }

  CThief t;
  ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
  Place(t, 40, 40, ThiefState::WalkToBar);
  // The area ends at 60 across and 50 down, so a rectangle starting at (61, 51) misses it even at
  // full power.
  const RECT miss = AroundSprite(t, 61, 51, 70, 60);
  EXPECT_FALSE(t.Hit(miss.left, miss.top, miss.right, miss.bottom, 63));
  EXPECT_EQ(t.State, ThiefState::WalkToBar);
}

TEST_F(ThiefTest, AWeakClickDropsTheBarAtItsFeetAndItPicksItUpQuietly) {
  CTreasures pile;
  CThief t;
  Carrying(t, pile);
  // Walks off the pile's cell first, so that a bar dropped at the thief's feet can be told from
  // one put back on the pile.
  ASSERT_TRUE(RunUntil(t, [&] { return t.CellCol != 40 || t.CellRow != 40; }));
  const int col = t.CellCol, row = t.CellRow;

  ASSERT_TRUE(HitAt(t, 10));
  const TreasureBar& bar = pile.Bars[0];
  EXPECT_EQ(bar.OnMap, 1);
  EXPECT_EQ(bar.AtPile + bar.CarriedByThief, 0);
  EXPECT_EQ(bar.Col, col);
  EXPECT_EQ(bar.Row, row);
  EXPECT_TRUE(bar.SpriteKind == 91 || bar.SpriteKind == 92);
  EXPECT_EQ(t.State, ThiefState::Attention);
  EXPECT_EQ(t.TakeSoundArmed, 0);
  EXPECT_EQ(t.TargetCol, col);
  EXPECT_EQ(t.BarCol, col);

  // The first update ends the startled state and frees the thief for new hits. As its target is
  // the cell it stands on, the second takes the bar again.
  t.Update();
  EXPECT_EQ(t.State, ThiefState::WalkToBar);
  EXPECT_FALSE(t.Busy);
  t.Update();
  EXPECT_EQ(t.State, ThiefState::Take);
  EXPECT_EQ(bar.CarriedByThief, 1);
}

TEST_F(ThiefTest, BlastsThrowOffWithinTheInnerRadiusAndSendRunningWithinTheRing) {
  struct Case {
    int dx, dy;  // blast point relative to the thief
    ThiefState state;
    double angle;
  };
  // The thief flies directly away from the blast, so one on its left sends it right at angle 0.
  // For (-60, -80) the distance is 100 and the angle asin(80 / 100), down and to the right. Half
  // turns are 3.1415, not a fuller pi: the difference of about 0.00009 would fail the 1e-9 check.
  // The fixture's radii are 150 and 300.
  const Case cases[] = {
      {-100, 0, ThiefState::FlyOut, 0},
      {100, 0, ThiefState::FlyOut, 3.1415},
      {0, -100, ThiefState::FlyOut, 1.57075},
      {0, 100, ThiefState::FlyOut, 4.71225},
      {-60, -80, ThiefState::FlyOut, std::asin(0.8)},
      {60, 80, ThiefState::FlyOut, std::asin(0.8) + 3.1415},
      {0, 0, ThiefState::FlyOut, 4.71225},  // right on it: straight up
      {-200, 0, ThiefState::RunAway, 0},
      {-400, 0, ThiefState::Carry, 0},
      {-150, 0, ThiefState::Carry, 0},  // exactly on the inner radius: neither
  };
  for (const Case& c : cases) {
    CTreasures pile;
    CThief t;
    Carrying(t, pile);
    const int x = static_cast<int>(t.X) + c.dx, y = static_cast<int>(t.Y) + c.dy;
    // True comes back even for a blast 400 away, so the answer does not tell whether the thief was
    // affected; its state does.
    EXPECT_TRUE(t.Explode(x, y));
    EXPECT_EQ(t.State, c.state) << c.dx << "," << c.dy;
    // The bar is dropped exactly when the blast changes the state.
    const bool dropped = c.state != ThiefState::Carry;
    EXPECT_EQ(pile.Bars[0].OnMap, dropped ? 1 : 0) << c.dx << "," << c.dy;
    if (c.state == ThiefState::FlyOut) {
      EXPECT_NEAR(t.FlyAngle, c.angle, 1e-9) << c.dx << "," << c.dy;
      EXPECT_EQ(t.Flying, 1);
      EXPECT_FALSE(t.Explode(x, y)) << "a thief flying out is past blasts";
    }
    if (c.state == ThiefState::RunAway) {
      EXPECT_GE(t.ExitSide, 0);
    }
  }
}

TEST_F(ThiefTest, FlyingOutMovesAtTheFallingSpeedUntilItLeavesTheLevel) {
  CThief t;
  ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
  Place(t, 40, 40, ThiefState::WalkToBar);
  ASSERT_TRUE(HitAt(t, 60));
  const double x = t.X, y = t.Y;
  t.Update();
  // A thrown thief moves at VFalling, 8 px per update; VFlyOut is the slower speed at which a
  // pumped one rises.
  EXPECT_NEAR(t.X, x + std::cos(4.3) * 8, 1e-9);
  EXPECT_NEAR(t.Y, y + std::sin(4.3) * 8, 1e-9);
  ASSERT_TRUE(RunUntil(
      t, [&] { return t.State == ThiefState::WaitToEnter; }, 200));
  // Both flags must be cleared on leaving, or the thief would still ignore hits and blasts on its
  // next visit.
  EXPECT_FALSE(t.Busy);
  EXPECT_EQ(t.Flying, 0);
}

TEST_F(ThiefTest, ThePumpInflatesAThiefUnderThePointAndFloatsItAway) {
  CTreasures pile;
  CThief t;
  Carrying(t, pile);
  // The pump works on a point, so the rectangle is empty and only its corner is used. A point
  // exactly at (30, 10) is still outside and (31, 11) is in.
  const RECT miss = AroundSprite(t, 30, 10, 30, 10);  // on the area's edge: outside
  EXPECT_FALSE(t.Pump(miss.left, miss.top));
  const RECT on = AroundSprite(t, 31, 11, 31, 11);
  ASSERT_TRUE(t.Pump(on.left, on.top));
  EXPECT_EQ(t.State, ThiefState::Pumped);
  EXPECT_EQ(pile.Bars[0].OnMap, 1);
  EXPECT_FALSE(t.Pump(on.left, on.top)) << "already pumped";

  const double y = t.Y;
  t.Update();  // the pumping animation is over at once
  EXPECT_EQ(t.Rising, 1);
  EXPECT_DOUBLE_EQ(t.Y, y - 4);
  ASSERT_TRUE(RunUntil(
      t, [&] { return t.State == ThiefState::WaitToEnter; }, 400));

  for (ThiefState s : {ThiefState::Burning, ThiefState::RunAway, ThiefState::Fall, ThiefState::Stunned}) {
    CThief other;
    ASSERT_EQ(other.Init(0, 0, 131), kInitPlaced);
    Place(other, 40, 40, s);
    // The point was worked out while the first thief stood on cell (40, 40), where this one stands
    // now, so it is the state that makes the pump fail and not the distance.
    EXPECT_FALSE(other.Pump(on.left, on.top));
    const RECT r = AroundSprite(other, 40, 20, 41, 21);
    EXPECT_FALSE(other.Burn(r.left, r.top, r.right, r.bottom));
  }
}

TEST_F(ThiefTest, TheTorchSetsItRunningAboutUntilTheBurnEnds) {
  CTreasures pile;
  CThief t;
  Carrying(t, pile);
  const RECT r = AroundSprite(t, 40, 20, 41, 21);
  ASSERT_TRUE(t.Burn(r.left, r.top, r.right, r.bottom));
  EXPECT_EQ(t.State, ThiefState::Burning);
  // 850 is ten seconds at 85 units to the second.
  EXPECT_EQ(t.BurnTimer, 850);
  EXPECT_EQ(pile.Bars[0].OnMap, 1);
  EXPECT_TRUE(IsInLevelRect(t.TargetCol, t.TargetRow, true, true));

  // After 850 updates the timer stands at 0 and the thief still burns; only the update that takes
  // it below 0 makes it run away.
  for (int i = 0; i < 850; ++i) {
    t.Update();
    t.Render();
    ASSERT_EQ(t.State, ThiefState::Burning) << i;
  }
  t.Update();
  EXPECT_EQ(t.State, ThiefState::RunAway);
  EXPECT_GE(t.ExitSide, 0);
}

TEST_F(ThiefTest, AStunEndsBackAtStealingOrRunningOff) {
  for (uint8_t back : {1, 0}) {
    CThief t;
    ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
    Place(t, 40, 40, ThiefState::WalkToBar);
    ASSERT_TRUE(HitAt(t, 30));
    // Overrides the random choice made in Init, so both outcomes are tested.
    t.ComesBack = back;
    t.Update();
    ASSERT_EQ(t.State, ThiefState::Stunned);
    EXPECT_TRUE(t.Busy) << "hits during the fall animation do nothing";
    t.Update();
    EXPECT_FALSE(t.Busy) << "each stunned update clears it";
    // In the first pass the timer of 255 goes to 254, 1 and then -1. SubStep is still 2 when the
    // second pass begins, so there it goes to 253, 0 and -2. The stun therefore has to last at 0
    // and end only below it, and the fall update must not count.
    SubStep = 253;
    t.Update();
    EXPECT_EQ(t.State, ThiefState::Stunned);
    SubStep = 2;
    t.Update();
    if (back) {
      EXPECT_EQ(t.State, ThiefState::WalkToBar);
      EXPECT_TRUE(t.WantsTarget);
    } else {
      EXPECT_EQ(t.State, ThiefState::RunAway);
      EXPECT_GE(t.ExitSide, 0);
    }
  }
}

TEST_F(ThiefTest, ACarryPathThatCannotBePlannedPicksAnotherEdgeCell) {
  CTreasures pile;
  CThief t;
  Carrying(t, pile);
  // Blocks the chosen exit before the first carrying update has planned a way to it. That update
  // can only flag the failure; the one after it picks a new edge cell.
  level_.Occ(t.TargetCol, t.TargetRow) = 21;
  const int col = t.TargetCol, row = t.TargetRow;
  t.Update();
  EXPECT_EQ(t.NeedsNewPath, 1);
  t.Update();
  EXPECT_EQ(t.NeedsNewPath, 0);
  EXPECT_NE(std::make_pair(t.TargetCol, t.TargetRow), std::make_pair(col, row));
  EXPECT_EQ(t.State, ThiefState::Carry);
}

TEST_F(ThiefTest, WithEveryEdgeCellTakenNoThiefEntersAndNoBarIsStolenOnTheSpot) {
  CTreasures pile;
  PlaceTreasure(0, 40, 40, 1, 101);
  ASSERT_EQ(pile.Init(40, 40, 101), kInitPlaced);
  CThief t;
  ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
  Place(t, 40, 40, ThiefState::WalkToBar);
  t.Pile = &pile;
  t.SetTarget(40, 40);
  t.Update();
  ASSERT_EQ(t.State, ThiefState::Take);

  // The grid is filled only now, because the first thief needed a free edge cell for its own Init.
  std::fill(level_.occupancy.begin(), level_.occupancy.end(), 21);
  CThief late;
  EXPECT_EQ(late.Init(0, 0, 131), kInitNoRoom);
  // Without a free edge cell the thief has no exit to walk to and must not take its own cell for
  // one, or the bar would count as stolen where it lies. It carries on and tries again with each
  // update.
  t.Update();
  t.Update();
  EXPECT_EQ(t.State, ThiefState::Carry);
  EXPECT_EQ(pile.Bars[0].CarriedByThief, 1);
  EXPECT_EQ(pile.Bars[0].Stolen, 0) << "standing on the bar's cell is no exit";

  std::fill(level_.occupancy.begin(), level_.occupancy.end(), 0);
  t.Update();
  EXPECT_GE(t.ExitSide, 0);
  EXPECT_NE(std::make_pair(t.TargetCol, t.TargetRow), std::make_pair(40, 40));
}

TEST_F(ThiefTest, WalkingReplansAroundACharacterOnTheNextCell) {
  CThief t;
  ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
  Place(t, 40, 40, ThiefState::WalkToBar);
  t.SetTarget(40, 46);
  level_.Chr(40, 43) = 151;  // a guard stands in the way
  std::set<std::pair<int, int>> visited;
  ASSERT_TRUE(RunUntil(t, [&] {
    // RunUntil calls this before each update, so the end test also records the cells the thief
    // passes.
    visited.insert({t.CellCol, t.CellRow});
    return t.CellCol == 40 && t.CellRow == 46;
  }));
  EXPECT_EQ(visited.count({40, 43}), 0u);
  // The guard is noticed only when it is on the next cell, so the first plan runs straight through
  // it and the detour starts at (40, 42).
  EXPECT_EQ(visited.count({40, 42}), 1u) << "straight on until the cell before";
  EXPECT_EQ(t.X, CellToWorldX(40, 46));
  EXPECT_EQ(t.Y, CellToWorldY(40, 46));
  EXPECT_EQ(t.Col, 40);
  EXPECT_EQ(t.Row, 46);
}

TEST_F(ThiefTest, RandomTargetsLieInTheFreeInnerArea) {
  CThief t;
  ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
  Place(t, 40, 40, ThiefState::Burning);
  level_.Chr(40, 40) = 8;
  const RECT& lr = LevelRect;
  const double w = lr.right - lr.left, h = lr.bottom - lr.top;
  for (int i = 0; i < 300; ++i) {
    // A dummy step, to show that picking a target discards the old path.
    t.Path.push_back(POINT{1, 1});
    POINT p{};
    t.PickRandomTarget(&p);
    EXPECT_TRUE(t.Path.empty());
    EXPECT_NE(level_.Chr(p.x, p.y), 8) << "taken cells are never chosen";
    // The margin is 15% on each side. The level rectangle is 1200 x 800, so x lies above 908 and
    // up to 1748, and y above 384 and up to 944.
    const double x = CellToWorldX(p.x, p.y), y = CellToWorldY(p.x, p.y);
    EXPECT_GT(x, lr.left + 0.15 * w);
    EXPECT_LE(x, lr.right - 0.15 * w);
    EXPECT_GT(y, lr.top + 0.15 * h);
    EXPECT_LE(y, lr.bottom - 0.15 * h);
    // Marking each pick as taken forces the next one onto another cell, so the free area shrinks
    // as the loop goes on.
    level_.Chr(p.x, p.y) = 8;
  }
  // A level whose inner area is all taken ends the search on the thief's own cell.
  std::fill(level_.characters.begin(), level_.characters.end(), 8);
  POINT p{};
  // The search has to give up when nothing is free rather than go on for ever.
  t.PickRandomTarget(&p);
  EXPECT_EQ(p.x, 40);
  EXPECT_EQ(p.y, 40);
}

TEST_F(ThiefTest, DirectionsPickTheirSheets) {
  // Eight: left, right, up, down, dl, dr, ul, ur. Four: dl, dr, ul, ur.
  const int eight[8] = {2, 7, 1, 5, 3, 4, 0, 6};
  // With four sheets a straight direction shares the sheet of the next diagonal clockwise: 0 and
  // 45 both give 3, and 90 and 135 both give 1.
  const int four[8] = {3, 3, 1, 1, 0, 0, 2, 2};
  for (int i = 0; i < 8; ++i) {
    // Angles start at up and run clockwise, so 0 is up (2), 90 is right (1) and 270 is left (0).
    EXPECT_EQ(DirectionIndex8(i * 45), eight[i]) << i * 45;
    EXPECT_EQ(DirectionIndex4(i * 45), four[i]) << i * 45;
  }
}

TEST_F(ThiefTest, RenderSetsTheDepthAndDrawsNothingWhileWaiting) {
  ThiefSprites.Placement = PlacementRecord{0, 0, 7, 1, 1};
  CThief t;
  ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
  RenderPass = 1;
  GE_Render::ClearDrawQueue();
  t.Render();
  EXPECT_EQ(DrawQueueSize(), 0u);
  // The depth is kept up to date even when nothing is drawn: 80 plus row minus column, plus the 7
  // from the placement.
  EXPECT_EQ(t.Depth, 80 + t.CellRow - t.CellCol + 7);
  Place(t, 40, 40, ThiefState::Stunned);
  t.Render();
  EXPECT_EQ(DrawQueueSize(), 2u) << "the thief and the circling birds";
}

}  // namespace
