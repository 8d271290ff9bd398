/*
 * Follows a worker through its job: it walks to a loose bar, takes it, carries it back and puts it
 * on the pile, then asks for the next job. The worker and the pile share the bar's flags, so the
 * tests read the pile to see whether a claim, a pickup or a drop went through. Clicks, blasts and
 * fire break into this path at chosen states, and the tests check whether the bar is dropped and
 * whether the worker returns for it. The last tests cover leaving, the choice of pictures and
 * random targets. RunUntil moves the worker on until a condition holds.
 */
#include "world/objects/Worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "engine/GE_Render.h"
#include "tests/support/draw_queue.h"
#include "tests/world/objects/thief/character_fixture.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/objects/Treasures.h"

namespace {

using chartest::AroundSprite;
using chartest::CharacterTest;

class WorkerTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    // Both tables start alike, so a test that does not care about the level's worker set gets the
    // same numbers from either.
    for (WorkerSpriteTable* t : {&WorkerSprites, &Worker2Sprites}) {
      t->HitRect = RECT{20, 10, 70, 50};
      t->WalkSpeed = 2;
      t->CarrySpeed = 1;
      t->FiringSpeed = 3;
    }
    PlaceTreasure(0, 40, 40, 3, 101);
    ASSERT_EQ(pile_.Init(40, 40, 101), kInitPlaced);
    // Bar 0 lies loose at (46, 44).
    pile_.Bars[0] = TreasureBar{91, 46, 44, 1, 0, 0, 0, 0, 0};
  }
  void TearDown() override { GE_Render::ClearDrawQueue(); }

  // Sends the worker for bar 0 the way the game loop does.
  void SendForBar(CWorker& w) {
    w.Pile = &pile_;
    w.BarIndex = 0;
    w.SetTarget(pile_.Bars[0].Col, pile_.Bars[0].Row);
    // Marks the bar as spoken for. The worker has to clear this when it picks the bar up, gives up
    // or leaves.
    pile_.Bars[0].ClaimedByWorker = 1;
    w.WantsTarget = false;
    w.State = WorkerState::Walk;
  }
  // Sent for bar 0, it has taken it and carried it a cell or more.
  void CarryAwayFromTheBarsCell(CWorker& w) {
    ASSERT_EQ(w.Init(30, 36, 141), kInitPlaced);
    SendForBar(w);
    ASSERT_TRUE(RunUntil(w, [&] { return w.State == WorkerState::CarryBack; }));
    // Waits until the worker has left (46, 44), so that a bar dropped now lies on a cell that can
    // be told from where it was taken.
    ASSERT_TRUE(RunUntil(w, [&] { return w.CellCol != 46 || w.CellRow != 44; }));
  }
  // The click is placed from the worker's present position, so it can be used again after the
  // worker has moved.
  static bool HitAt(CWorker& w, int power) {
    const RECT r = AroundSprite(w, 40, 20, 41, 21);
    return w.Hit(r.left, r.top, r.right, r.bottom, power);
  }

  // Workers point to this pile through Pile. As a fixture member it outlives the workers declared
  // inside the tests.
  CTreasures pile_;
};

TEST_F(WorkerTest, InitTakesTheNumbersOfTheLevelsWorkerSet) {
  Worker2Sprites.WalkSpeed = 5;
  Worker2Sprites.Placement = PlacementRecord{3, 4, 0, 1, 1};
  // WorkerKind picks the sprite table, while the code given to Init stays 141 both times.
  for (int kind : {141, 142}) {
    WorkerKind = kind;
    CWorker w;
    EXPECT_EQ(w.Init(-1, 10, 141), kInitNoRoom);
    ASSERT_EQ(w.Init(30, 36, 141), kInitPlaced);
    EXPECT_EQ(w.TypeId, ObjectType::Worker);
    EXPECT_EQ(w.State, WorkerState::Idle);
    EXPECT_EQ(w.X, CellToWorldX(30, 36));
    EXPECT_EQ(w.WalkSpeed, kind == 141 ? 2 : 5);
    // The placement offsets move the hit rectangle and not X: 20 + 3 = 23 on the left and 50 + 4 =
    // 54 at the bottom.
    EXPECT_EQ(w.HitRect.left, kind == 141 ? 20 : 23);
    EXPECT_EQ(w.HitRect.bottom, kind == 141 ? 50 : 54);
    EXPECT_EQ(&CurrentWorkerSprites(), kind == 141 ? &WorkerSprites : &Worker2Sprites);
    w.Update();
    EXPECT_TRUE(w.WantsTarget) << "an idle worker asks for a job";
  }
}

TEST_F(WorkerTest, FetchesALooseBarAndPutsItOnItsPile) {
  CWorker w;
  ASSERT_EQ(w.Init(30, 36, 141), kInitPlaced);
  SendForBar(w);
  ASSERT_TRUE(RunUntil(w, [&] { return w.State != WorkerState::Walk; }));
  ASSERT_EQ(w.State, WorkerState::Take);
  EXPECT_EQ(w.CellCol, 46);
  const TreasureBar& bar = pile_.Bars[0];
  // The pickup swaps the flags in one go: the bar leaves the map and loses its claim as it becomes
  // carried.
  EXPECT_EQ(bar.CarriedByWorker, 1);
  EXPECT_EQ(bar.OnMap + bar.ClaimedByWorker + bar.AtPile, 0);

  w.Update();
  ASSERT_EQ(w.State, WorkerState::CarryBack);
  EXPECT_EQ(w.TargetCol, 40);
  EXPECT_EQ(w.TargetRow, 40);
  // Two of the three bars are on the pile here, since bar 0 is in the worker's hands. The drop
  // makes it three.
  const int before = pile_.BarsAtPile();
  ASSERT_TRUE(RunUntil(w, [&] { return w.State != WorkerState::CarryBack; }));
  ASSERT_EQ(w.State, WorkerState::Drop);
  EXPECT_EQ(pile_.BarsAtPile(), before + 1);
  EXPECT_EQ(bar.AtPile + bar.OnMap, 2);
  EXPECT_EQ(bar.Col, 40);
  EXPECT_EQ(bar.Row, 40);
  EXPECT_EQ(w.TakeAnim.Frame, w.TakeAnim.NumFrames) << "the take animation plays backwards from its end";

  w.Update();  // nothing to play back
  // The worker first heads for some cell in the level and asks for work on the next Update, so it
  // does not stand still if no job is given.
  EXPECT_EQ(w.State, WorkerState::Walk);
  EXPECT_TRUE(IsInLevelRect(w.TargetCol, w.TargetRow, true, true));
  w.Update();
  EXPECT_TRUE(w.WantsTarget) << "asks for the next job at once";
}

TEST_F(WorkerTest, AHardClickWhileCarryingDropsTheBarAndItComesBackForIt) {
  CWorker w;
  CarryAwayFromTheBarsCell(w);
  // Noted before the click, because the bar must land on the cell where the worker was hit.
  const int col = w.CellCol, row = w.CellRow;

  ClearSoundEvents();
  // 41 is the weakest power tested here that knocks it over; 40 makes it recoil in the weak click
  // test.
  ASSERT_TRUE(HitAt(w, 41));
  EXPECT_EQ(w.State, WorkerState::Fall);
  EXPECT_EQ(w.StunTimer, 425);
  EXPECT_EQ(SoundEvents[kEventWorkerFall] + SoundEvents[kEventWorkerHitHard], 2);
  const TreasureBar& bar = pile_.Bars[0];
  EXPECT_EQ(bar.OnMap, 1);
  // The kept claim holds other workers off, and ReturnToBar sends this one back after its stun
  // without a new order.
  EXPECT_EQ(bar.ClaimedByWorker, 1) << "it keeps its claim";
  EXPECT_EQ(bar.CarriedByWorker, 0);
  EXPECT_EQ(bar.Col, col);
  EXPECT_EQ(bar.Row, row);
  EXPECT_EQ(w.ReturnToBar, 1);
  EXPECT_FALSE(HitAt(w, 63)) << "a falling worker takes no clicks";

  int stunned = 0;
  ASSERT_TRUE(RunUntil(w, [&] {
    stunned += w.State == WorkerState::Stunned;
    return w.State == WorkerState::Idle;
  }));
  // A stun of 425 is seen for 426 rounds, one more than the timer's value.
  EXPECT_EQ(stunned, 426);
  // Nobody calls SendForBar again: the worker finds its way to the bar and on to the pile by
  // itself.
  ASSERT_TRUE(RunUntil(w, [&] { return w.State == WorkerState::Drop; }));
  EXPECT_EQ(bar.AtPile, 1);
}

TEST_F(WorkerTest, ATorchedCarrierWalksBackToTheBarItDroppedAndTakesItThere) {
  CWorker w;
  CarryAwayFromTheBarsCell(w);
  const RECT r = AroundSprite(w, 40, 20, 41, 21);
  ASSERT_TRUE(w.Burn(r.left, r.top, r.right, r.bottom));
  const TreasureBar& bar = pile_.Bars[0];
  // Read after the burn started, so this is the cell where the bar was dropped.
  const int barCol = bar.Col, barRow = bar.Row;
  ASSERT_TRUE(RunUntil(w, [&] { return w.State != WorkerState::Burning; }));
  ASSERT_EQ(w.State, WorkerState::Idle);
  // Makes sure that there is a real way back. If the worker had stopped next to the bar, the check
  // of the cell below would prove little.
  ASSERT_GT(std::abs(w.CellCol - barCol) + std::abs(w.CellRow - barRow), 4) << "the run took it away from the bar";

  ASSERT_TRUE(RunUntil(w, [&] { return w.State == WorkerState::Take; }));
  EXPECT_EQ(w.CellCol, barCol) << "it takes the bar on the bar's cell";
  EXPECT_EQ(w.CellRow, barRow);
  ASSERT_TRUE(RunUntil(w, [&] { return w.State == WorkerState::Drop; }));
  EXPECT_EQ(bar.AtPile, 1);
}

TEST_F(WorkerTest, AWeakClickMakesItRecoilAndGiveUpAClaimItWasWalkingTo) {
  CWorker w;
  ASSERT_EQ(w.Init(30, 36, 141), kInitPlaced);
  SendForBar(w);
  // A fixed seed makes the run repeatable. The branch below accepts either reaction, so the test
  // does not depend on which one this seed gives.
  plat::srand(3);
  ClearSoundEvents();
  ASSERT_TRUE(HitAt(w, 40));
  EXPECT_EQ(SoundEvents[kEventWorkerHitEasy], 1);
  EXPECT_EQ(SoundEvents[kEventWorkerFall] + SoundEvents[kEventWorkerHitHard], 0);
  // Unlike a carrier that is knocked down, a worker still on its way lets go of the claim and does
  // not plan to return.
  EXPECT_EQ(pile_.Bars[0].ClaimedByWorker, 0);
  EXPECT_EQ(w.ReturnToBar, 0);
  if (w.State == WorkerState::Recoil) {
    w.Update();
    EXPECT_EQ(w.State, WorkerState::Idle);
    EXPECT_EQ(w.TargetCol, w.CellCol);
  } else {
    EXPECT_EQ(w.State, WorkerState::Walk);  // the one-in-eight run to a random cell
  }
}

TEST_F(WorkerTest, BlastsKnockDownOrMakeItRecoilAndAlwaysDropTheBar) {
  struct Case {
    int dx;
    WorkerState state;
    bool dropped;
  };
  for (const Case& c : {Case{100, WorkerState::Fall, true}, Case{200, WorkerState::Recoil, true},
                        Case{400, WorkerState::CarryBack, false}}) {
    // The worker of the round before has moved the bar, so it is laid out again.
    pile_.Bars[0] = TreasureBar{91, 46, 44, 1, 0, 0, 0, 0, 0};
    CWorker w;
    ASSERT_EQ(w.Init(30, 36, 141), kInitPlaced);
    SendForBar(w);
    ASSERT_TRUE(RunUntil(w, [&] { return w.State == WorkerState::CarryBack; }));
    // Explode returns true even at 400, where the worker carries on undisturbed, so the result
    // does not tell whether it was hit.
    EXPECT_TRUE(w.Explode(static_cast<int>(w.X) + c.dx, static_cast<int>(w.Y)));
    EXPECT_EQ(w.State, c.state) << c.dx;
    EXPECT_EQ(pile_.Bars[0].OnMap, c.dropped ? 1 : 0) << c.dx;
  }
}

TEST_F(WorkerTest, TheTorchBurnsItUntilTheBurnEnds) {
  CWorker w;
  ASSERT_EQ(w.Init(30, 36, 141), kInitPlaced);
  const RECT r = AroundSprite(w, 40, 20, 41, 21);
  ASSERT_TRUE(w.Burn(r.left, r.top, r.right, r.bottom));
  EXPECT_EQ(w.State, WorkerState::Burning);
  EXPECT_EQ(w.BurnTimer, 850);
  EXPECT_FALSE(HitAt(w, 63));
  // The worker may have moved since it was lit, so the second torch is aimed afresh. A miss would
  // also return false and prove nothing.
  const RECT now = AroundSprite(w, 40, 20, 41, 21);
  EXPECT_FALSE(w.Burn(now.left, now.top, now.right, now.bottom));
  for (int i = 0; i < 850; ++i) {
    w.Update();
    w.Render();
    ASSERT_EQ(w.State, WorkerState::Burning) << i;
    // The game loop must not hand a job to a burning worker.
    ASSERT_FALSE(w.WantsTarget);
  }
  // The burn timer starts at 850, and the state ends on update 851. The target is then the
  // worker's own column, so it does not run on to an old goal.
  w.Update();
  EXPECT_EQ(w.State, WorkerState::Idle);
  EXPECT_EQ(w.TargetCol, w.CellCol);
}

TEST_F(WorkerTest, ACalledInWorkerFinishesItsCarryBeforeLeaving) {
  CWorker w;
  ASSERT_EQ(w.Init(30, 36, 141), kInitPlaced);
  w.CalledIn = 1;
  SendForBar(w);
  ASSERT_TRUE(RunUntil(w, [&] { return w.State == WorkerState::CarryBack; }));
  // Half a tick of working time is left, so it runs out while the bar is still being carried.
  w.WorkTimer = 0.5;
  ASSERT_TRUE(RunUntil(w, [&] { return w.State != WorkerState::CarryBack; }));
  EXPECT_EQ(w.State, WorkerState::Drop) << "time ran out while carrying: the bar goes home first";
  EXPECT_EQ(pile_.Bars[0].AtPile, 1);
  // The first update ends the drop, and the second sees that the time is over.
  w.Update();
  w.Update();
  EXPECT_EQ(w.State, WorkerState::Leave);
  // The walk out of the level can be long, hence the higher limit.
  ASSERT_TRUE(RunUntil(
      w, [&] { return w.Remove; }, 20000));
}

TEST_F(WorkerTest, ACalledInWorkerWhoseTimeIsOverWaitsForAFreeEdgeCell) {
  CWorker w;
  ASSERT_EQ(w.Init(30, 36, 141), kInitPlaced);
  ExpectItWaitsForAFreeEdgeCell(w, WorkerState::Leave);
}

TEST_F(WorkerTest, AWorkerLeavingOnItsWayToABarGivesUpItsClaim) {
  CWorker w;
  ASSERT_EQ(w.Init(30, 36, 141), kInitPlaced);
  w.CalledIn = 1;
  // One tick is left, so the single Update below already turns the walk into leaving.
  w.WorkTimer = 1;
  SendForBar(w);
  w.Update();
  ASSERT_EQ(w.State, WorkerState::Leave);
  EXPECT_EQ(pile_.Bars[0].ClaimedByWorker, 0) << "another worker can be sent for the bar";
}

TEST_F(WorkerTest, ItCarriesSilverInItsOwnSheetPutsTheBarDownBackwardsAndStandsFourWays) {
  using testsupport::Picture;
  // The tens tell the sheet and the units the direction: 10 gold carry, 20 silver carry, 30 take,
  // 40 stand, 50 attention.
  for (int i = 0; i < 8; ++i) {
    WorkerSprites.Carry[i].Pages = {Picture(10 + i)};
    WorkerSprites.Carry2[i].Pages = {Picture(20 + i)};
    WorkerSprites.Take[i].Pages = {Picture(30 + i)};
  }
  for (int i = 0; i < 4; ++i) {
    WorkerSprites.Stand[i].Pages = {Picture(40 + i)};
    WorkerSprites.Attention[i].Pages = {Picture(50 + i)};
  }
  CWorker w;
  ASSERT_EQ(w.Init(30, 36, 141), kInitPlaced);
  SendForBar(w);
  w.Direction = 90;  // "r", index 1 of eight; "dr", index 1 of four
  w.State = WorkerState::CarryBack;
  for (int kind : {kGoldBarKindA, kSilverBarKindB}) {
    pile_.Bars[0].SpriteKind = kind;
    const std::vector<QueuedDraw> q = testsupport::Queued(w);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].Picture, Picture(kind == kGoldBarKindA ? 11 : 21)) << kind;
  }
  w.State = WorkerState::Drop;
  // A drop begins at the end of the take animation, so the frame is set there by hand as the state
  // is.
  w.TakeAnim.Frame = w.TakeAnim.NumFrames;
  std::vector<QueuedDraw> q = testsupport::Queued(w);
  EXPECT_EQ(q[0].Picture, Picture(31));
  EXPECT_FALSE(q[0].Forward) << "the take played backwards";
  EXPECT_FALSE(q[0].Loop);
  // A quarter of the circle shares one sheet and includes its starting angle: 0 and 45 both give
  // sheet 3, and 90 already gives sheet 1.
  struct Case {
    int degrees, sheet;
  } cases[] = {{0, 3}, {45, 3}, {90, 1}, {135, 1}, {180, 0}, {225, 0}, {270, 2}, {315, 2}};  // ur, dr, dl, ul
  for (const Case& c : cases) {
    w.Direction = c.degrees;
    w.State = WorkerState::Idle;
    EXPECT_EQ(testsupport::Queued(w)[0].Picture, Picture(40 + c.sheet)) << c.degrees;
    w.State = WorkerState::Recoil;
    EXPECT_EQ(testsupport::Queued(w)[0].Picture, Picture(50 + c.sheet)) << c.degrees;
  }
  // The global table still holds the made-up pictures, so it is put back to its defaults.
  WorkerSprites = WorkerSpriteTable{};
}

TEST_F(WorkerTest, RandomTargetsKeepAwayFromTheTopOnLevelFive) {
  CWorker w;
  ASSERT_EQ(w.Init(30, 36, 141), kInitPlaced);
  CurrentLevelIndex = 5;
  const RECT& lr = LevelRect;
  // In a level 1000 high, h is 800, so targets have to lie more than 200 + 0.15 * 800 = 320 below
  // the top.
  const double h = lr.bottom - lr.top - 200;
  level_.Chr(40, 40) = 141;  // the character grid does not matter to workers
  bool chosen = false;
  // The many draws make it likely that the marked cell (40, 40) comes up at least once, which the
  // last check needs.
  for (int i = 0; i < 2000; ++i) {
    POINT p{};
    w.PickRandomTarget(&p);
    EXPECT_GT(CellToWorldY(p.x, p.y), lr.top + 200 + 0.15 * h);
    EXPECT_EQ(level_.Occ(p.x, p.y), 0);
    chosen = chosen || (p.x == 40 && p.y == 40);
  }
  EXPECT_TRUE(chosen);
}

}  // namespace
