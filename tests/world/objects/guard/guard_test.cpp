/*
 * Checks the guard by placing it on the grid, striking it or forcing its state, and calling Update
 * by hand. Clicks, blasts and the torch push it into Startled, Fall or Burning; Update alone
 * carries it through sleep, chase, attack and leaving, and back to Stand. Several tests write
 * states, targets and timers directly to skip the long way there. Guards read globals such as
 * GameState, CurrentLevelIndex and SubStep, so these have to be set before the call that uses
 * them.
 */
#include "world/objects/Guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/GE_Render.h"
#include "tests/support/draw_queue.h"
#include "tests/world/objects/thief/character_fixture.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/objects/Thief.h"
#include "world/objects/Treasures.h"

namespace {

using chartest::AroundSprite;
using chartest::CharacterTest;

class GuardTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    // Strikes aim at point 40,20 inside this rectangle; the torch's miss starts at 71,51, one
    // pixel past its right and bottom edges.
    GuardSprites.HitRect = RECT{20, 10, 70, 50};
    GuardSprites.RunSpeed = 3;
    GuardSprites.FiringSpeed = 2;
  }
  void TearDown() override { GE_Render::ClearDrawQueue(); }

  // Aims from the guard's current position, so the one-pixel click also meets a guard that has
  // moved.
  static bool HitAt(CGuard& g, int power) {
    const RECT r = AroundSprite(g, 40, 20, 41, 21);
    return g.Hit(r.left, r.top, r.right, r.bottom, power);
  }
  // Comparing the whole set shows both that the expected sounds were raised and that no others
  // were.
  static std::set<int> Raised() {
    std::set<int> raised;
    for (int i = 0; i < kSoundEventCount; ++i)
      if (SoundEvents[i]) raised.insert(i);
    return raised;
  }
};

TEST_F(GuardTest, InitStandsOnItsCell) {
  CGuard g;
  EXPECT_EQ(g.Init(80, 10, 151), kInitNoRoom) << "outside the grid";
  ASSERT_EQ(g.Init(40, 30, 151), kInitPlaced);
  EXPECT_EQ(g.TypeId, ObjectType::Guard);
  EXPECT_EQ(g.State, GuardState::Stand);
  EXPECT_EQ(g.X, CellToWorldX(40, 30));
  EXPECT_EQ(g.CellCol, 40);
  EXPECT_EQ(g.TargetRow, 30);
  EXPECT_EQ(g.HitRect.left, 20);
  EXPECT_EQ(g.ChaseSpeed, 3);
  EXPECT_EQ(g.WorkTimer, 1300);
  EXPECT_EQ(g.SightRadius, 200);
  EXPECT_EQ(g.Direction % 45, 0);
  // The first sleep delay varies, so only its range is checked: 255 to 595 ticks.
  EXPECT_GE(g.SleepTimer, 3 * 85);
  EXPECT_LE(g.SleepTimer, 7 * 85);

  // Init settles the sight radius and the sleep delay, so state and level must change before the
  // second guard is placed.
  GameState = Menu;
  CurrentLevelIndex = 7;
  CGuard menu;
  ASSERT_EQ(menu.Init(40, 30, 151), kInitPlaced);
  EXPECT_EQ(menu.SightRadius, 2000000);
  EXPECT_EQ(menu.SleepTimer, 850);
}

TEST_F(GuardTest, ClickPowerStartlesOrKnocksDown) {
  // Power up to 30 is an easy hit and 31 to 40 a normal one, both startling; from 41 the guard
  // falls and a second sound joins. Apart from 0 and 63, the cases sit on both sides of these
  // limits.
  struct Case {
    int power;
    GuardState state;
    std::set<int> sounds;
  };
  for (const Case& c :
       {Case{0, GuardState::Startled, {kEventGuardHitEasy}}, Case{30, GuardState::Startled, {kEventGuardHitEasy}},
        Case{31, GuardState::Startled, {kEventGuardHitNormal}}, Case{40, GuardState::Startled, {kEventGuardHitNormal}},
        Case{41, GuardState::Fall, {kEventGuardFall, kEventGuardHitHard}},
        Case{63, GuardState::Fall, {kEventGuardFall, kEventGuardHitHard}}}) {
    plat::srand(3);  // this seed draws no one-in-eight run for the first click
    ClearSoundEvents();
    CGuard g;
    ASSERT_EQ(g.Init(40, 30, 151), kInitPlaced);
    ASSERT_TRUE(HitAt(g, c.power)) << c.power;
    EXPECT_EQ(g.State, c.state) << c.power;
    EXPECT_EQ(Raised(), c.sounds) << c.power;
    EXPECT_TRUE(g.Busy);
    EXPECT_FALSE(HitAt(g, 63)) << "busy";
    // A fall stuns without raising an alert. A startled guard gets one to three attacks and an
    // alert time of 85, 170, 255 or 340 ticks.
    if (c.state == GuardState::Fall) {
      EXPECT_EQ(g.StunTimer, 425);
      EXPECT_EQ(g.Alert, 0);
    } else {
      EXPECT_EQ(g.Alert, 1);
      EXPECT_GE(g.AlertAttacksLeft, 1);
      EXPECT_LE(g.AlertAttacksLeft, 3);
      EXPECT_EQ(static_cast<int>(g.AlertTimer) % 85, 0);
      EXPECT_GE(g.AlertTimer, 85);
      EXPECT_LE(g.AlertTimer, 340);
    }
    // Burning, falling and stunned guards take no clicks.
    g.Busy = false;
    g.State = GuardState::Stunned;
    // With Busy cleared, only the state can cause the refusal.
    EXPECT_FALSE(HitAt(g, 63));
  }

  // Only the weakest clicks send it running to a random cell, about one in eight.
  for (int power : {30, 31}) {
    // One in eight of 800 clicks is 100 runs, and 60 to 140 leaves room for chance. At power 31
    // not one may happen.
    int runs = 0;
    for (int i = 0; i < 800; ++i) {
      CGuard g;
      ASSERT_EQ(g.Init(40, 30, 151), kInitPlaced);
      ASSERT_TRUE(HitAt(g, power));
      runs += g.State == GuardState::Chase;
    }
    if (power == 30) {
      EXPECT_GT(runs, 60);
      EXPECT_LT(runs, 140);
    } else {
      EXPECT_EQ(runs, 0);
    }
  }
}

TEST_F(GuardTest, FallsAsleepOnlyInPlayAndWhenNotCalledIn) {
  struct Case {
    int gameState;
    bool calledIn;
    bool sleeps;
  };
  for (const Case& c : {Case{Game, false, true}, Case{Menu, false, false}, Case{Game, true, false}}) {
    GameState = Game;
    CurrentLevelIndex = 6;  // first sleep after 850 ticks
    CGuard g;
    ASSERT_EQ(g.Init(40, 30, 151), kInitPlaced);
    g.CalledIn = c.calledIn;
    // A called-in guard leaves when this timer runs out, so a huge value keeps it here until sleep
    // is due.
    g.WorkTimer = 1e9;
    GameState = c.gameState;
    // Sleep is due on the 850th update, so the guard still stands after 849.
    for (int i = 0; i < 849; ++i) g.Update();
    EXPECT_EQ(g.State, GuardState::Stand);
    EXPECT_TRUE(g.WantsTarget) << "rested guards ask for a thief";
    g.Update();
    EXPECT_EQ(g.State == GuardState::FallAsleep, c.sleeps) << c.gameState << c.calledIn;
    if (c.sleeps) {
      g.Update();  // no frames to play
      EXPECT_EQ(g.State, GuardState::Asleep);
      EXPECT_FALSE(g.WantsTarget);
      RenderPass = 1;
      g.Render();
      EXPECT_EQ(DrawQueueSize(), 2u) << "the sleeping guard and its zzz";
      RenderPass = 0;
    }
  }
}

TEST_F(GuardTest, ReachingAChasedThiefAttacksAndSendsItOffWithoutItsBar) {
  PlaceTreasure(0, 40, 40, 2, 101);
  CTreasures pile;
  ASSERT_EQ(pile.Init(40, 40, 101), kInitPlaced);
  CThief thief;
  ASSERT_EQ(thief.Init(0, 0, 131), kInitPlaced);
  thief.CellCol = thief.TargetCol = 44;
  thief.CellRow = thief.TargetRow = 40;
  thief.X = CellToWorldX(44, 40);
  thief.Y = CellToWorldY(44, 40);
  thief.State = ThiefState::Carry;
  thief.Pile = &pile;
  thief.BarIndex = 0;
  thief.ExitSide = 2;
  pile.Bars[0] = TreasureBar{91, 40, 40, 0, 0, 1, 0, 0, 0};

  CGuard g;
  ASSERT_EQ(g.Init(40, 30, 151), kInitPlaced);
  g.Alert = 1;
  g.AlertAttacksLeft = 1;
  g.ChasingThief = 1;
  g.ChasedThief = &thief;
  g.TargetCol = 44;
  g.TargetRow = 40;
  g.State = GuardState::Chase;
  ASSERT_TRUE(RunUntil(g, [&] { return g.State != GuardState::Chase; }));
  ASSERT_EQ(g.State, GuardState::Attack);
  EXPECT_EQ(g.CellCol, 44);
  EXPECT_EQ(g.CellRow, 40);

  g.Update();  // the attack has no frames to play
  EXPECT_EQ(thief.State, ThiefState::RunAway);
  // The pile lies at 40,40, so column 44 shows that the bar fell where the thief stood.
  EXPECT_EQ(pile.Bars[0].OnMap, 1);
  EXPECT_EQ(pile.Bars[0].Col, 44);
  EXPECT_EQ(thief.ExitSide, 2) << "an attack keeps the side the thief would carry a bar off by";
  EXPECT_EQ(g.ChasingThief, 0);
  EXPECT_EQ(g.Alert, 0) << "its last alert attack";
  EXPECT_TRUE(g.State == GuardState::Chase || g.State == GuardState::Stand);
}

TEST_F(GuardTest, OutsideTheLevelAnAttackEndsStandingHalfTheTimeExceptOnLevelsSixAndSeven) {
  for (int level : {0, 6}) {
    CurrentLevelIndex = level;
    int stood = 0;
    // Of 100 attacks from a cell outside the level about 50 should end standing; 30 to 70 allows
    // for chance.
    for (int i = 0; i < 100; ++i) {
      CGuard g;
      ASSERT_EQ(g.Init(2, 40, 151), kInitPlaced);
      ASSERT_FALSE(IsInLevelRect(2, 40, true, true));
      g.State = GuardState::Attack;
      g.Update();
      stood += g.State == GuardState::Stand;
    }
    if (level == 6) {
      EXPECT_EQ(stood, 0);
    } else {
      EXPECT_GT(stood, 30);
      EXPECT_LT(stood, 70);
    }
  }
}

TEST_F(GuardTest, AChaseEndsWhenTheThiefNoLongerCarries) {
  CThief thief;
  ASSERT_EQ(thief.Init(0, 0, 131), kInitPlaced);
  thief.CellCol = 50;
  thief.CellRow = 40;
  thief.State = ThiefState::WalkToBar;
  CGuard g;
  ASSERT_EQ(g.Init(40, 30, 151), kInitPlaced);
  g.ChasingThief = 1;
  g.ChasedThief = &thief;
  g.TargetCol = 50;
  g.TargetRow = 40;
  g.State = GuardState::Chase;

  g.Alert = 1;
  g.Update();
  EXPECT_EQ(g.State, GuardState::Chase) << "on alert it also chases a thief walking to a bar";
  // The thief is only walking to a bar, so the alert alone kept the chase going.
  g.Alert = 0;
  g.Update();
  EXPECT_EQ(g.State, GuardState::Stand);
  EXPECT_EQ(g.ChasingThief, 0);
  EXPECT_EQ(g.TargetCol, g.CellCol);
}

TEST_F(GuardTest, ACalledInGuardLeavesAfterItsWorkingTime) {
  CGuard g;
  ASSERT_EQ(g.Init(40, 30, 151), kInitPlaced);
  g.CalledIn = 1;
  g.RestTimer = 1e9;  // asks for no thief
  // WorkTimer starts at 1300, so the 1300th update is the one that sends the guard off.
  for (int i = 0; i < 1299; ++i) g.Update();
  EXPECT_EQ(g.State, GuardState::Stand);
  g.Update();
  ASSERT_EQ(g.State, GuardState::Leave);
  EXPECT_FALSE(g.WantsTarget);
  ASSERT_TRUE(RunUntil(
      g, [&] { return g.Remove; }, 20000));
  EXPECT_EQ(g.CellCol, g.TargetCol);
  EXPECT_EQ(g.CellRow, g.TargetRow);
}

TEST_F(GuardTest, ACalledInGuardWhoseTimeIsOverWaitsForAFreeEdgeCell) {
  CGuard g;
  ASSERT_EQ(g.Init(40, 30, 151), kInitPlaced);
  g.RestTimer = 1e9;  // asks for no thief
  ExpectItWaitsForAFreeEdgeCell(g, GuardState::Leave);
}

TEST_F(GuardTest, ASleepingGuardFacesOneOfFourWaysAndItsZzzRisesFromItsHeadInFront) {
  using testsupport::Picture;
  for (int i = 0; i < 4; ++i) GuardSprites.Sleep[i].Pages = {Picture(1 + i)};  // dl, dr, ul, ur
  GuardSprites.Zzz.Pages = {Picture(9)};
  GuardSprites.Placement = PlacementRecord{4, -2, 3, 1, 1};
  CGuard g;
  ASSERT_EQ(g.Init(40, 30, 151), kInitPlaced);
  g.State = GuardState::Asleep;
  // Two directions share a sheet: 0 and 45 use ur, 90 and 135 dr, 180 and 225 dl, 270 and 315 ul.
  // The zzz shifts 25 pixels to the side faced and rises 65 when facing up, 30 when facing down.
  struct Case {
    int degrees, sheet, dx, dy;
  } cases[] = {{0, 4, 25, -65},    {45, 4, 25, -65},   {90, 2, 25, -30},   {135, 2, 25, -30},
               {180, 1, -25, -30}, {225, 1, -25, -30}, {270, 3, -25, -65}, {315, 3, -25, -65}};
  // The cell gives 80 + 30 - 40 = 70 and the placement adds 3, so the guard lies in layer 73 and
  // its zzz in 128.
  const int layer = 80 + 30 - 40 + 3;
  const double x = g.X - 48 + 4, y = g.Y - 24 - 2;
  for (const Case& c : cases) {
    g.Direction = c.degrees;
    const std::vector<QueuedDraw> q = testsupport::Queued(g);
    ASSERT_EQ(q.size(), 2u) << c.degrees;
    EXPECT_EQ(q[0].Picture, Picture(c.sheet)) << c.degrees;
    EXPECT_EQ(q[0].Layer, layer);
    EXPECT_EQ(q[1].Picture, Picture(9));
    EXPECT_EQ(q[1].Layer, layer + 55) << "in front of everything near";
    EXPECT_EQ(q[1].X, x + c.dx) << c.degrees;
    EXPECT_EQ(q[1].Y, y + c.dy) << c.degrees;
  }
  for (SpriteSheet& s : GuardSprites.Sleep) s.Pages.clear();
  GuardSprites.Zzz.Pages.clear();
}

TEST_F(GuardTest, BlastsKnockDownOrStartleEvenASleepingGuard) {
  struct Case {
    int dx;
    GuardState state;
  };
  // At exactly 150 the guard sleeps on, though 100 fells it and 200 startles it: that distance
  // belongs to neither ring. Explode answers true in all four cases, even at 400.
  for (const Case& c : {Case{100, GuardState::Fall}, Case{200, GuardState::Startled}, Case{400, GuardState::Asleep},
                        Case{150, GuardState::Asleep}}) {
    CGuard g;
    ASSERT_EQ(g.Init(40, 30, 151), kInitPlaced);
    g.State = GuardState::Asleep;
    EXPECT_TRUE(g.Explode(static_cast<int>(g.X) + c.dx, static_cast<int>(g.Y)));
    EXPECT_EQ(g.State, c.state) << c.dx;
    if (c.state == GuardState::Fall) {
      EXPECT_EQ(g.StunTimer, 425);
      // The fall has no frames, so this call ends it; a step of 426 then outlasts the stun of 425
      // in one update.
      g.Update();
      EXPECT_EQ(g.State, GuardState::Stunned);
      SubStep = 426;
      g.Update();
      EXPECT_EQ(g.State, GuardState::Stand);
      EXPECT_FALSE(g.Busy);
    }
  }
}

TEST_F(GuardTest, TheTorchBurnsAGuardOnceUntilTheBurnEnds) {
  CGuard g;
  ASSERT_EQ(g.Init(40, 30, 151), kInitPlaced);
  const RECT r = AroundSprite(g, 40, 20, 41, 21);
  const RECT miss = AroundSprite(g, 71, 51, 80, 60);
  EXPECT_FALSE(g.Burn(miss.left, miss.top, miss.right, miss.bottom));
  ASSERT_TRUE(g.Burn(r.left, r.top, r.right, r.bottom));
  EXPECT_EQ(g.State, GuardState::Burning);
  EXPECT_EQ(g.BurnTimer, 850);
  EXPECT_TRUE(IsInLevelRect(g.TargetCol, g.TargetRow, true, true));
  const RECT now = AroundSprite(g, 40, 20, 41, 21);
  EXPECT_FALSE(g.Burn(now.left, now.top, now.right, now.bottom)) << "already burning";
  EXPECT_FALSE(HitAt(g, 63));

  // The burn lasts through 850 updates and ends on the 851st, one later than WorkTimer, which acts
  // on the update that uses it up.
  for (int i = 0; i < 850; ++i) {
    g.Update();
    g.Render();
    ASSERT_EQ(g.State, GuardState::Burning) << i;
  }
  g.Update();
  EXPECT_EQ(g.State, GuardState::Stand);
}

TEST_F(GuardTest, RandomTargetsKeepAwayFromTheTopOnLevelsSixAndSeven) {
  CGuard g;
  ASSERT_EQ(g.Init(40, 30, 151), kInitPlaced);
  const RECT& lr = LevelRect;
  for (int level : {0, 6}) {
    CurrentLevelIndex = level;
    // Index 6 takes 200 pixels off the top before the 15 percent margins are cut. In a level 600
    // high, index 0 allows 90 to 510 from the top, while index 6 leaves h = 400 and allows 260 to
    // 540.
    const int m = level == 6 ? 200 : 0;
    const double h = lr.bottom - lr.top - m;
    for (int i = 0; i < 400; ++i) {
      POINT p{};
      g.PickRandomTarget(&p);
      const double y = CellToWorldY(p.x, p.y);
      EXPECT_GT(y, lr.top + m + 0.15 * h) << level;
      EXPECT_LE(y, lr.bottom - 0.15 * h) << level;
    }
  }
}

}  // namespace
