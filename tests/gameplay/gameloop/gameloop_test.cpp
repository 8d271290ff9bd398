/*
 * Runs a real game loop without a window and checks how it cuts frames, builds levels, serves
 * clicks and items, and decides scores and game over. Loop, objects and test talk through globals,
 * so the fixture sets these afresh before each test and allocates the grids for a new loop. A test
 * then either fills the object grid and builds a level from it, or puts probes straight into the
 * object list and calls single steps of the frame. Probes record the steps and hits they receive
 * and can run a hook, which lets a test act from inside a pass.
 */
#include "gameplay/GameLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/GE_D3DDevice.h"
#include "engine/GE_Input.h"
#include "engine/GE_Timer.h"
#include "gameplay/Effects.h"
#include "gameplay/FlyScore.h"
#include "gameplay/InitGame.h"
#include "platform/crt/crt.h"
#include "platform/time/time.h"
#include "playerdata/SettingsFolder.h"
#include "tests/gameplay/gameloop/probes.h"
#include "tests/support/headless.h"
#include "tests/support/sound_log.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"
#include "world/objects/Bonus.h"
#include "world/objects/Elephant.h"
#include "world/objects/Lake.h"
#include "world/objects/Tornado.h"
#include "world/objects/Treasures.h"

namespace {

using testsupport::HeadlessGame;

// Whole ticks come first and the remainder last, so 2.5 gives 1, 1 and 0.5, while 3.0 leaves no
// empty step behind. The steps are compared exactly, which works because these fractions have
// exact binary values.
TEST(GameLoopRulesTest, TheFrameStepIsCutIntoSubStepsOfAtMostOneTick) {
  struct Case {
    double step;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {0.0, {0.0}},  // a paused frame still runs once
      {0.25, {0.25}},
      {1.0, {1.0}},
      {2.5, {1.0, 1.0, 0.5}},
      {3.0, {1.0, 1.0, 1.0}},
      {6.0, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
  };
  for (const Case& c : cases) EXPECT_EQ(CutIntoSubSteps(c.step), c.expected) << c.step;
}

// The expected shares fit the whole quotient plus one, with 3 as the least: 12 over 3 gives 4 + 1
// = 5, and 4 over 4 would give 2 but is raised to 3. The largest int has to come back unchanged,
// since adding one to it would overflow.
TEST(GameLoopRulesTest, BonusesAreSharedAmongHousesAndRocks) {
  struct Case {
    int bonuses, objects, expected;
  };
  const Case cases[] = {{10, 4, 3},
                        {3, 5, 3},
                        {12, 3, 5},
                        {4, 4, 3},
                        {7, 2, 4},
                        {0, 0, 3},
                        // Counts from a pack: no house or rock to share among, and the largest count.
                        {5, 0, 3},
                        {2147483647, 1, 2147483647}};
  for (const Case& c : cases)
    EXPECT_EQ(ShareBonuses(c.bonuses, c.objects), c.expected) << c.bonuses << "/" << c.objects;
}

// The cases sit on both sides of the limits: up to 21 a hit is worth 5, from 22 to 45 it is worth
// 10, and from 46 on 20.
TEST(GameLoopRulesTest, ThiefPointsGrowWithThePowerOfTheHit) {
  const int cases[][2] = {{0, 5}, {21, 5}, {22, 10}, {34, 10}, {45, 10}, {46, 20}, {63, 20}};
  for (const auto& c : cases) EXPECT_EQ(ThiefHitPoints(c[0]), c[1]) << c[0];
}

class GameLoopTest : public ::testing::Test {
 protected:
  // One headless game serves the whole suite, so globals changed by one test are still changed
  // when the next begins. SetUp therefore has to reset whatever the tests rely on.
  static void SetUpTestSuite() { game_ = new HeadlessGame("gameloop"); }
  static void TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(game_->Ok());
    GroundGridSize = 10;
    // Must equal kW, because Put and the tests compute grid indexes as row * kW + column.
    ObjectGridSize = kW;
    LevelWidth = 800;
    LevelHeight = 400;
    LevelTreasureTable = {};
    std::fill(std::begin(LevelItemCounts), std::end(LevelItemCounts), 0);
    std::fill(std::begin(InventoryCounts), std::end(InventoryCounts), 0);
    LevelThiefCount = 0;
    LevelBonusCount = 0;
    CurrentLevelIndex = 12;  // no tutorial
    GameState = Game;
    GameOver = LevelTimeUp = 0;
    GameScore = 0;
    // Minus one stands for no released hit; zero would already be a click of the lowest power.
    HitPower = -1;
    // A square of 20 by 20 around the screen point (400, 300), which several tests also use as the
    // pointer position.
    CursorHitRect = {390, 290, 410, 310};
    CameraX = CameraY = 0;
    Paused = 0;
    MovingEffectCount = 0;
    loop_ = std::make_unique<CGameLoop>();
    loop_->AllocGrids(Grass);
    // A fixed seed makes the random draws of a test repeat from run to run, whatever tests ran
    // before it.
    plat::srand(7);
    UpdateLevelRect();
  }
  void TearDown() override {
    // The loop goes first, while the globals still describe its level; the state and the totals
    // outlive it and are put back afterwards.
    loop_.reset();
    GameState = Menu;
    GoldTotal = SilverTotal = 0;
  }

  // Writes one cell of the row-major grid without a range check, so column and row must lie in 0
  // to kW - 1 and AllocGrids must have run.
  static void Put(int col, int row, int code) { pObjectGrid[row * kW + col] = static_cast<uint16_t>(code); }
  // A pile needs both halves: the grid cell makes BuildLevel create it, and the table slot of the
  // same cell and kind gives its number of bars. The number is stored in 8 bits, so it must stay
  // below 256.
  static void PutPile(int slot, int col, int row, int code, int bars) {
    LevelTreasureTable.Values[slot] = static_cast<uint8_t>(bars);
    LevelTreasureTable.Cells[slot][0] = col;
    LevelTreasureTable.Cells[slot][1] = row;
    LevelTreasureTable.Kinds[slot] = code;
    Put(col, row, code);
  }
  // Pointers a test took from Add dangle after this. It empties the object list alone and does not
  // touch the tree list or the hint pointers.
  void DestroyObjects() {
    for (CGameObject* o : loop_->Objects) delete o;
    loop_->Objects.clear();
  }
  // The list takes over the object, which is later deleted by DestroyObjects or by the loop, so a
  // test must not delete it. The pointer comes back with its own type so that the probe's fields
  // can be set.
  template <class T>
  T* Add(T* object) {
    loop_->Objects.push_back(object);
    return object;
  }
  // The dynamic cast also counts derived classes, so a probe built on CThief counts as a CThief.
  template <class T>
  int Count() const {
    return static_cast<int>(std::count_if(loop_->Objects.begin(), loop_->Objects.end(),
                                          [](CGameObject* o) { return dynamic_cast<T*>(o) != nullptr; }));
  }
  // One click of the given power on whatever lies under the hit rectangle; answers the score it made.
  int Click(int power) {
    const int before = GameScore;
    // Has to be set for each click, because ProcessClick uses the power up and puts HitPower back
    // to -1.
    HitPower = power;
    loop_->ProcessClick(CursorHitRect);
    return GameScore - before;
  }

  static constexpr int kW = 40;
  static HeadlessGame* game_;
  std::unique_ptr<CGameLoop> loop_;
};

HeadlessGame* GameLoopTest::game_ = nullptr;

TEST_F(GameLoopTest, BuildLevelMakesOneObjectPerBuildableCellAndRecordsTheFirstOfEachKind) {
  // BuildLevel marks in this object which kinds the level contains, and the Need flags at the end
  // read it. Tests that do not look at the flags build without one.
  loop_->InitGame = new CInitGame();
  Put(5, 10, 21);
  Put(9, 10, 23);
  Put(5, 20, 31);
  Put(12, 20, 61);
  Put(13, 25, 71);
  Put(20, 20, 81);
  PutPile(0, 25, 25, 101, 3);
  PutPile(1, 28, 25, 102, 2);
  Put(18, 18, 151);
  // Grass decorations, thieves, bonuses and editor codes are never built from the grid.
  Put(1, 1, 11);
  Put(2, 2, 131);
  Put(3, 3, 161);
  Put(4, 4, 254);
  // A house whose cell is taken is not built but still counts for the bonus share.
  Put(30, 30, 36);
  pOccupancyGrid[30 * kW + 30] = 99;
  LevelBonusCount = 12;

  loop_->BuildLevel();

  // Six single cells, two piles and the guard make nine; the four codes that are not built and the
  // blocked house add nothing.
  EXPECT_EQ(loop_->Objects.size(), 9u);
  ASSERT_EQ(loop_->Trees.size(), 2u);
  EXPECT_EQ(loop_->Trees[0]->Code, 21);
  EXPECT_EQ(loop_->Hints.FirstTree, loop_->Trees[0]);
  // House 31, rock 61 and the blocked house 36.
  EXPECT_EQ(loop_->HouseRockCount, 3);
  EXPECT_EQ(BonusesPerObject, 5);  // 12 over 3
  EXPECT_EQ(GoldTotal, 3);
  EXPECT_EQ(SilverTotal, 2);
  ASSERT_NE(loop_->Hints.GoldPile, nullptr);
  EXPECT_EQ(loop_->Hints.GoldPile->Code, 101);
  EXPECT_EQ(loop_->Hints.SilverPile->Code, 102);
  EXPECT_NE(loop_->Hints.FirstGuard, nullptr);
  const CInitGame& g = *loop_->InitGame;
  // The index is the distance from the first code of the kind: trees 21 and 23 set entries 0 and
  // 2, and entry 1 stays clear because no 22 was placed.
  EXPECT_TRUE(g.NeedTree[0] && g.NeedTree[2] && !g.NeedTree[1]);
  EXPECT_TRUE(g.NeedHouse[0]);
  EXPECT_FALSE(g.NeedHouse[1]);  // the mirrored house that did not fit
  EXPECT_TRUE(g.NeedRock[0] && g.NeedLake && g.NeedFence[0] && g.NeedGoldPile && g.NeedSilverPile && g.NeedGuard);
}

TEST_F(GameLoopTest, ItemsAreHiddenInTreesAndABombTakesABoxAlong) {
  loop_->InitGame = new CInitGame();
  Put(5, 10, 21);
  Put(15, 10, 22);
  Put(25, 10, 23);
  // Three bombs, six boxes and two flutes are spread at random over the three trees, so the checks
  // below hold for whatever tree an item lands in.
  LevelItemCounts[kSlotBomb] = 3;
  LevelItemCounts[kSlotBox] = 6;
  LevelItemCounts[kSlotFlute] = 2;

  loop_->BuildLevel();

  int hidden = 0;
  for (CTreeItem* tree : loop_->Trees) {
    int bombs = 0, boxes = 0;
    for (CItems* item : tree->HiddenItems) {
      EXPECT_EQ(item->State, ItemHidden);
      EXPECT_EQ(item->SourceObject, tree);
      bombs += item->Code == 111;
      boxes += item->Code == 116;
    }
    // Six boxes are never used up before three bombs have their company.
    if (bombs > 0) {
      EXPECT_GE(boxes, bombs);
    }
    hidden += static_cast<int>(tree->HiddenItems.size());
  }
  // 3 + 6 + 2: the boxes that accompany the bombs come out of the six and are not made in
  // addition.
  EXPECT_EQ(hidden, 11);
  EXPECT_EQ(Count<CItems>(), 11);
  EXPECT_TRUE(loop_->InitGame->NeedItem[kSlotBomb] && loop_->InitGame->NeedItem[kSlotBox] &&
              loop_->InitGame->NeedItem[kSlotFlute]);
}

// There is no tree to draw from, so the four pumps are dropped and the build still has to finish.
TEST_F(GameLoopTest, ALevelWithoutTreesHidesNothing) {
  LevelItemCounts[kSlotPump] = 4;
  Put(5, 20, 31);
  loop_->BuildLevel();
  EXPECT_EQ(Count<CItems>(), 0);
}

TEST_F(GameLoopTest, TheSecondWorkerSetIsUsedForWorker142TwoWorkersOrABell) {
  struct Case {
    std::vector<int> codes;  // placed along row 20
    int bellsInTrees;
    int expected;
  };
  // A bell counts whether it lies on the map (code 119) or is hidden in a tree, since it can bring
  // a second worker. One worker 141 alone, or no worker, keeps the first set.
  const Case cases[] = {
      {{141}, 0, 141}, {{142}, 0, 142}, {{141, 141}, 0, 142}, {{141, 119}, 0, 142}, {{141, 21}, 1, 142}, {{21}, 0, 141},
  };
  for (const Case& c : cases) {
    loop_.reset();  // a level object's constructor forgets the object grid
    loop_ = std::make_unique<CGameLoop>();
    loop_->AllocGrids(Grass);
    loop_->InitGame = new CInitGame();
    LevelItemCounts[kSlotBell] = c.bellsInTrees;
    for (size_t i = 0; i < c.codes.size(); ++i) Put(5 + 6 * static_cast<int>(i), 20, c.codes[i]);
    // This global may still hold 142 from the case before, which would make an expected 141 fail
    // or an expected 142 pass for the wrong reason.
    WorkerKind = 141;
    loop_->BuildLevel();
    EXPECT_EQ(WorkerKind, c.expected) << c.codes.size() << " objects, first " << c.codes[0];
  }
  LevelItemCounts[kSlotBell] = 0;
}

TEST_F(GameLoopTest, StartLevelRebuildsTheLevelWithItsThieves) {
  Put(5, 10, 21);
  Put(5, 20, 31);
  PutPile(0, 25, 25, 101, 3);
  LevelThiefCount = 4;
  // The start seeds rand() from the clock; a fixed clock makes the draw of the entry cells repeat.
  plat::SetVirtualClock(1000);
  ASSERT_EQ(loop_->StartGame(), 0);
  // A thief that finds no free edge cell is dropped, so the count depends on the draw of the entry cells.
  ASSERT_GT(ThiefSerial, 0);
  EXPECT_LE(ThiefSerial, 4);
  EXPECT_EQ(Count<CThief>(), ThiefSerial);
  // Tree, house and pile make the three; each thief that found an entry cell adds one.
  EXPECT_EQ(loop_->Objects.size(), 3u + ThiefSerial);
  // The hint pointers fill from the front, so with two thieves the entries 0 and 1 are set and 2
  // and 3 stay null.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loop_->Hints.FirstThieves[i] != nullptr, i < ThiefSerial);
  EXPECT_TRUE(loop_->InitGame->NeedGuard);  // the whistle and the bell can bring guards anywhere

  // A restart refills the grids from the record and starts again: nothing of the first run stays.
  loop_->FlyScores.push_back(new CFlyScore(GameFlyScoreParams("5", 0, 0)));
  loop_->AllocGrids(Grass);
  Put(5, 10, 21);
  Put(5, 20, 31);
  PutPile(0, 25, 25, 101, 3);
  LevelThiefCount = 0;
  loop_->StartLevel();
  EXPECT_EQ(loop_->Objects.size(), 3u);
  EXPECT_EQ(ThiefSerial, 0);
  EXPECT_TRUE(loop_->FlyScores.empty());
  // The total is counted anew at a restart: 3 again, and not 6.
  EXPECT_EQ(GoldTotal, 3);
}

TEST_F(GameLoopTest, TheWorkersLevelStartsWithTwoGoldBarsLyingLoose) {
  PutPile(0, 25, 25, 101, 3);
  // The index picks the special start; the tests that keep index 12 leave their bars on the pile.
  CurrentLevelIndex = 5;
  loop_->StartGame();
  ASSERT_NE(loop_->Hints.GoldPile, nullptr);
  const std::vector<TreasureBar>& bars = loop_->Hints.GoldPile->Bars;
  ASSERT_EQ(bars.size(), 3u);
  // The first two bars are moved to the fixed cells (15, 15) and (25, 34), away from the pile at
  // (25, 25). AtPile is 0 while OnMap stays 1, which is the state a worker can be sent for.
  EXPECT_EQ(bars[0].Col, 15);
  EXPECT_EQ(bars[0].Row, 15);
  EXPECT_EQ(bars[0].AtPile, 0);
  EXPECT_EQ(bars[1].Col, 25);
  EXPECT_EQ(bars[1].Row, 34);
  EXPECT_EQ(bars[1].AtPile, 0);
  EXPECT_EQ(bars[2].AtPile, 1);
  EXPECT_EQ(bars[0].OnMap, 1);

  // A pile of a single bar lays out just that one.
  loop_->AllocGrids(Grass);
  PutPile(0, 25, 25, 101, 1);
  loop_->StartLevel();
  ASSERT_EQ(loop_->Hints.GoldPile->Bars.size(), 1u);
  EXPECT_EQ(loop_->Hints.GoldPile->Bars[0].Col, 15);
}

TEST_F(GameLoopTest, EveryObjectRunsOncePerSubStepAlsoInAPausedFrame) {
  auto* probe = Add(new ProbeHouse());
  // Update takes its length from this global and cuts it, so one frame of 2.5 runs the probe three
  // times. A frame of 0 runs it once with a step of 0.0.
  FrameStep = 2.5;
  loop_->Update();
  EXPECT_EQ(probe->subSteps, (std::vector<double>{1.0, 1.0, 0.5}));
  probe->subSteps.clear();
  FrameStep = 0;
  loop_->Update();
  EXPECT_EQ(probe->subSteps, (std::vector<double>{0.0}));
}

// The hook appends to the object list while UpdateObjects walks it, and that may move the list's
// storage, so the walk must not keep iterators or a fixed end across an object's update.
TEST_F(GameLoopTest, ObjectsCreatedDuringAPassRunInItAndMarkedObjectsGoTogether) {
  auto* first = Add(new ProbeHouse());
  auto* second = Add(new ProbeHouse());
  auto* third = Add(new ProbeHouse());
  ProbeHouse* born = nullptr;
  first->onUpdate = [&] {
    // Without this the hook would make a new house in each further pass.
    if (born) return;
    born = Add(new ProbeHouse());
  };
  // The two marked objects are neighbours, so a removal that steps on after erasing one would miss
  // the other.
  second->Remove = third->Remove = true;
  SubStep = 1.0;
  loop_->UpdateObjects();
  ASSERT_NE(born, nullptr);
  EXPECT_EQ(born->subSteps.size(), 1u);
  // Order is kept among the survivors. The other two pointers are dead from here on and must not
  // be used.
  EXPECT_EQ(loop_->Objects, (std::vector<CGameObject*>{first, born}));
}

TEST_F(GameLoopTest, GameOverComesWhenEveryBarOfOneKindIsStolenOutsideTheMenu) {
  struct Case {
    int goldTotal, silverTotal, goldStolen, silverStolen, state;
    bool over;
  };
  const Case cases[] = {
      {3, 2, 3, 0, Game, true},  {3, 2, 0, 2, Game, true},
      {3, 2, 2, 1, Game, false}, {3, 0, 2, 0, Game, false},  // no silver: gold alone decides
      {3, 2, 3, 2, Menu, false},                             // the menu's level never ends
      {0, 0, 0, 0, Game, false},                             // a level without piles has no game over
  };
  for (const Case& c : cases) {
    GameOver = 0;
    GameState = c.state;
    GoldTotal = c.goldTotal;
    SilverTotal = c.silverTotal;
    auto* reporter = Add(new ProbeHouse());
    // The counts are written from inside the pass, as a pile would report them, and the decision
    // at the end of the same pass has to see them already.
    reporter->onUpdate = [&] {
      GoldStolen = c.goldStolen;
      SilverStolen = c.silverStolen;
    };
    SubStep = 1.0;
    loop_->UpdateObjects();
    EXPECT_EQ(GameOver != 0, c.over) << c.goldStolen << "/" << c.goldTotal << " " << c.silverStolen << "/"
                                     << c.silverTotal << " state " << c.state;
    // A reporter left in the list would go on writing the counts of its own case in the later
    // ones.
    DestroyObjects();
  }
  GameOver = 0;
  // The next frame freezes the game.
  GameOver = 1;
  FrameStep = 0;
  loop_->Update();
  EXPECT_EQ(Paused, 1);
  GameOver = 0;
  Paused = 0;
}

TEST_F(GameLoopTest, LastBarWarningsAreGivenOnceUntilArmedAgain) {
  GoldTotal = 2;
  SilverTotal = 0;
  int carried = 0;
  auto* reporter = Add(new ProbeHouse());
  // The hook holds the variable by reference, so changing it between two passes changes what the
  // next pass reports.
  reporter->onUpdate = [&] { GoldCarried = carried; };
  SubStep = 1.0;
  loop_->UpdateObjects();
  EXPECT_EQ(loop_->Cursor.LastGoldFishShown, 0);
  EXPECT_EQ(loop_->Cursor.LastFishBothShown, 0);
  carried = 2;  // every bar not yet stolen is on its way out
  loop_->UpdateObjects();
  EXPECT_EQ(loop_->Cursor.LastGoldFishShown, 1);
  EXPECT_EQ(loop_->Cursor.LastFishBothShown, 1);  // without silver the gold decides
  // The state has not changed, so the flag has to stay at 1 and the warning is not given again.
  loop_->UpdateObjects();
  EXPECT_EQ(loop_->Cursor.LastGoldFishShown, 1);
  carried = 1;  // one came back: armed again
  loop_->UpdateObjects();
  EXPECT_EQ(loop_->Cursor.LastGoldFishShown, 0);
  EXPECT_EQ(loop_->Cursor.LastFishBothShown, 0);

  // A level without piles gives the warning of both once at the start, and never again.
  GoldTotal = 0;
  // One bar is still reported as carried, but with a total of 0 gold no longer gives a warning of
  // its own.
  loop_->UpdateObjects();
  loop_->UpdateObjects();
  EXPECT_EQ(loop_->Cursor.LastFishBothShown, 1);
  EXPECT_EQ(loop_->Cursor.LastGoldFishShown, 0);
}

TEST_F(GameLoopTest, ThievesGetABarOrARandomCellAndWorkersOnlyLooseUnclaimedBars) {
  PutPile(0, 25, 25, 101, 2);
  loop_->BuildLevel();
  auto* pile = loop_->Hints.GoldPile;
  ASSERT_NE(pile, nullptr);
  ProbeThief thief;
  // This thief is not in the object list; the choice works on the pointer it is given and writes
  // pile and target cell into it.
  EXPECT_TRUE(loop_->ChooseThiefTarget(&thief));
  EXPECT_EQ(thief.Pile, pile);
  EXPECT_EQ(thief.TargetCol, 25);
  EXPECT_EQ(thief.TargetRow, 25);

  ProbeWorker worker;
  EXPECT_FALSE(loop_->ChooseWorkerTarget(&worker));  // both bars are on their pile
  pile->Bars[1] = {91, 10, 12, 1, 0, 0, 0, 0, 0};    // loose on the map
  EXPECT_TRUE(loop_->ChooseWorkerTarget(&worker));
  EXPECT_EQ(worker.BarIndex, 1);
  EXPECT_EQ(worker.TargetCol, 10);
  EXPECT_EQ(worker.TargetRow, 12);
  // The claim is kept on the bar itself, which is how the request of the second worker below finds
  // it taken.
  EXPECT_EQ(pile->Bars[1].ClaimedByWorker, 1);
  ProbeWorker second;
  EXPECT_FALSE(loop_->ChooseWorkerTarget(&second));  // nobody else is sent for a claimed bar

  for (TreasureBar& bar : pile->Bars) bar = {91, 0, 0, 0, 1, 0, 0, 0, 0};  // all stolen
  // Cleared by hand, so that the null below shows that no pile was assigned this time.
  thief.Pile = nullptr;
  EXPECT_FALSE(loop_->ChooseThiefTarget(&thief));
  EXPECT_EQ(thief.Pile, nullptr);
  // Finding no bar still settles the request, so the thief must not be left waiting for a target.
  EXPECT_FALSE(thief.WantsTarget);
}

// Without an alert a guard goes after thieves that carry or take a bar. On alert one that still
// walks to a bar will do as well, but a thief running away is left alone in both cases tested
// here.
TEST_F(GameLoopTest, GuardsChaseThievesWithABarInSightAndWalkersOnlyOnAlert) {
  ProbeGuard guard;
  guard.X = CellToWorldX(20, 20);
  guard.Y = CellToWorldY(20, 20);
  guard.SightRadius = 200;
  guard.WantsTarget = true;
  auto* thief = Add(new ProbeThief());
  // Two columns from the guard and within its sight radius of 200, so the outcome depends on state
  // and alert alone.
  thief->CellCol = 22;
  thief->CellRow = 20;
  thief->X = CellToWorldX(22, 20);
  thief->Y = CellToWorldY(22, 20);
  struct Case {
    ThiefState state;
    bool alert;
    bool chased;
  };
  const Case cases[] = {
      {ThiefState::Carry, false, true},    {ThiefState::Take, false, true},    {ThiefState::WalkToBar, false, false},
      {ThiefState::WalkToBar, true, true}, {ThiefState::RunAway, true, false},
  };
  for (const Case& c : cases) {
    thief->State = c.state;
    guard.Alert = c.alert;
    // A chase found in one case would carry over into the next, so the guard is put back to
    // standing, without a thief and asking for a target.
    guard.State = GuardState::Stand;
    guard.ChasedThief = nullptr;
    guard.WantsTarget = true;
    loop_->ChooseGuardTarget(&guard);
    EXPECT_EQ(guard.ChasedThief == thief, c.chased) << static_cast<int>(c.state) << " alert " << c.alert;
    if (c.chased) {
      EXPECT_EQ(guard.State, GuardState::Chase);
      EXPECT_FALSE(guard.WantsTarget);
      // The guard is sent to the cell of the thief, not to the cell of a bar.
      EXPECT_EQ(guard.TargetCol, 22);
    }
  }
}

TEST_F(GameLoopTest, ThiefHitsScoreByPowerAndTheBoxAndHammerSetThePower) {
  auto* thief = Add(new ProbeThief(30));
  struct Case {
    int power;
    bool box, hammer;
    int points, usedPower;
  };
  // Box and hammer replace the power of the click in either direction: the box turns 5 into 63,
  // worth 20 points, and the hammer turns 60 into 34, worth 10.
  const Case cases[] = {
      {45, false, false, 10, 45}, {46, false, false, 20, 46}, {21, false, false, 5, 21},
      {22, false, false, 10, 22}, {5, true, false, 20, 63},   {60, false, true, 10, 34},
  };
  for (const Case& c : cases) {
    loop_->Cursor.BoxRequest = c.box;
    loop_->Cursor.HammerRequest = c.hammer;
    EXPECT_EQ(Click(c.power), c.points) << c.power;
    EXPECT_EQ(thief->hitPowers.back(), c.usedPower);
    EXPECT_EQ(HitPower, -1);
    EXPECT_EQ(loop_->Cursor.BoxRequest + loop_->Cursor.HammerRequest, 0);
  }
  // One floating score for each of the hits above, since they all earned points.
  EXPECT_EQ(loop_->FlyScores.size(), std::size(cases));
  // No released hit: nothing is hit.
  EXPECT_EQ(Click(-1), 0);
  EXPECT_EQ(thief->hitPowers.size(), std::size(cases));
}

TEST_F(GameLoopTest, TheClickHitsOneObjectPerDepthFrontFirstAndOnlyCharactersBehindATree) {
  // The number given to a probe is its depth, and a greater depth stands further in front. The
  // house at 10 is added first but is behind the thieves at 30, so the order of the list does not
  // decide.
  auto* backHouse = Add(new ProbeHouse(10));
  auto* frontThief = Add(new ProbeThief(30));
  auto* sameDepthThief = Add(new ProbeThief(30));
  Click(30);
  EXPECT_EQ(frontThief->hitPowers.size(), 1u);
  EXPECT_TRUE(sameDepthThief->hitPowers.empty());
  EXPECT_EQ(backHouse->hitPowers.size(), 1u);

  DestroyObjects();
  // After the tree at 40 is hit, the house at 20 is passed over, yet the thief at the same depth
  // is still hit: a skipped object does not use up its depth. The tree at 5 is scenery and is
  // skipped too.
  auto* tree = Add(new ProbeTree(40));
  auto* house = Add(new ProbeHouse(20));
  auto* thiefBehind = Add(new ProbeThief(20));
  auto* workerBehind = Add(new ProbeWorker(10));
  auto* secondTree = Add(new ProbeTree(5));
  Click(30);
  EXPECT_EQ(tree->hitPowers.size(), 1u);
  EXPECT_TRUE(house->hitPowers.empty());
  EXPECT_EQ(thiefBehind->hitPowers.size(), 1u);
  EXPECT_EQ(workerBehind->hitPowers.size(), 1u);
  EXPECT_TRUE(secondTree->hitPowers.empty());
}

// One frame through the real Update with a bomb and a click: the bomb's splash and scenery sound play before
// the click, its character sounds are cleared by the click unheard, and the click plays its characters before
// its scenery; the lake behind the hit tree is not clicked.
TEST_F(GameLoopTest, OneFrameWithABombAndAClickPlaysItsSoundsInTheFramesOrder) {
  ASSERT_EQ(loop_->StartGame(), 0);
  DestroyObjects();
  // Created after StartGame, so that the sounds of the start do not appear in the log.
  testsupport::SoundLog sounds;
  auto* house = Add(new ProbeHouse(5));
  // The house answers the bomb but not the click, which leaves its destruction as the one sound it
  // contributes.
  house->acceptHit = false;
  house->acceptBlast = true;
  house->onBlast = [] { SoundEvents[kEventHouseDestroyed1 + 2] = 1; };  // house kind 3 destroyed
  auto* tree = Add(new ProbeTree(40));
  tree->onHit = [] { SoundEvents[kEventTreeHitHard] = 1; };  // a hard hit
  auto* lake = Add(new ProbeLake(30));
  lake->acceptBlast = true;
  auto* thief = Add(new ProbeThief(20));
  thief->acceptBlast = true;
  thief->onBlast = [] { SoundEvents[kEventThiefFall] = 1; };   // falls
  thief->onHit = [] { SoundEvents[kEventThiefHitHard] = 1; };  // a hard hit
  loop_->Cursor.BombRequest = 1;
  // Strong enough to be hit class 20, and still waiting when the bomb of the same frame goes off.
  HitPower = 50;
  // With a step of exactly one tick the frame runs a single sub-step, so what follows the click is
  // heard once.
  FrameStep = UiStep = 1.0;
  loop_->Update();
  // Then the sub-step: a level without piles has every bar gone, and its message appears.
  EXPECT_EQ(sounds.Calls,
            (std::vector<std::string>{"play lakesplash 0/1", "play housedestruction3 0/1", "play cat_click_hard 0/1",
                                      "play click_tree_hard1 0/1", "play message_appear 0/1"}));
  EXPECT_TRUE(lake->hitPowers.empty());
  // The blast is not recorded as a hit, so the click stands here alone. It reaches the thief at 20
  // behind the tree at 40 because he is a character.
  EXPECT_EQ(thief->hitPowers, std::vector<int>{50});
  EXPECT_EQ(HitPower, -1);
}

TEST_F(GameLoopTest, TheBirdsCompanionSoundNeedsBirdsFromAnEarlierClick) {
  ASSERT_EQ(loop_->StartGame(), 0);
  DestroyObjects();
  auto* tree = Add(new ProbeTree(40));
  tree->HitRects = {{-30, -60, 30, 0}, {-10, 0, 10, 40}};
  // No birds in the air and no cooldown, so that the full-power click below can release some
  // itself.
  CGameParticles::Clear();
  BirdCooldown = 0;
  Click(63);
  ASSERT_FALSE(BirdList.empty()) << "this click released the birds";
  // The click looks for flying birds before it releases its own, which is why the first one leaves
  // the companion sound unset.
  EXPECT_EQ(SoundEvents[kEventBirds], 0);
  Click(63);
  EXPECT_EQ(SoundEvents[kEventBirds], 1) << "they still fly at the next click";
}

TEST_F(GameLoopTest, StrongClicksInARowAndCrowdsOfThievesEarnCombos) {
  std::vector<ProbeThief*> thieves;
  for (int d : {30, 29, 28}) thieves.push_back(Add(new ProbeThief(d)));
  // The other two refuse hits for now, so a click is worth 20 points from one thief and no crowd
  // bonus mixes into the count.
  thieves[1]->acceptHit = thieves[2]->acceptHit = false;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Click(50), 20);
  EXPECT_EQ(loop_->Cursor.StrongClickCount, 4);
  // The fifth strong hit pays 300 on top of its 20 and starts the count again from zero.
  EXPECT_EQ(Click(50), 20 + 300);  // the fifth in a row
  EXPECT_EQ(loop_->Cursor.StrongClickCount, 0);

  // Starts a new row of one, so that the weak click after it has something to break.
  Click(50);
  EXPECT_EQ(Click(30), 10);  // a weak hit breaks the row
  EXPECT_EQ(loop_->Cursor.StrongClickCount, 0);
  Click(50);
  loop_->Cursor.BoxRequest = 1;
  EXPECT_EQ(Click(0), 20);  // the box never counts as strong and breaks the row
  EXPECT_EQ(loop_->Cursor.StrongClickCount, 0);

  thieves[1]->acceptHit = thieves[2]->acceptHit = true;
  // The thieves stand at three different depths and so are all hit: 3 * 20 = 60, plus 200 for the
  // crowd. The row of strong clicks is at one here and adds nothing.
  EXPECT_EQ(Click(63), 60 + 200);
  loop_->Cursor.BoxRequest = 1;
  EXPECT_EQ(Click(63), 60);  // three thieves with the box earn no crowd bonus

  // A click over something to take hits nothing and breaks the row.
  Click(50);
  const size_t calls = thieves[2]->hitPowers.size();
  loop_->Cursor.CanTake = 1;
  EXPECT_EQ(Click(50), 0);
  EXPECT_EQ(loop_->Cursor.StrongClickCount, 0);
  EXPECT_EQ(thieves[2]->hitPowers.size(), calls);
}

TEST_F(GameLoopTest, TheMessageForHittingAHelperComesOncePerLevel) {
  auto* worker = Add(new ProbeWorker(30));
  // The message needs a strong click that hits the helper and no other character. This one is too
  // weak, the next uses the box, and the third also hits a thief, so the fourth is the first to
  // show it.
  Click(30);
  EXPECT_FALSE(loop_->Message13Shown);
  loop_->Cursor.BoxRequest = 1;
  Click(0);
  EXPECT_FALSE(loop_->Message13Shown);
  auto* thief = Add(new ProbeThief(20));
  Click(50);  // two characters hit
  EXPECT_FALSE(loop_->Message13Shown);
  thief->acceptHit = false;
  Click(50);
  EXPECT_TRUE(loop_->Message13Shown);
  EXPECT_EQ(worker->hitPowers.size(), 4u);
}

TEST_F(GameLoopTest, BonusRequestsAreServedWhileTheLevelHasBonusesAndTheLakeFishAlways) {
  auto* house = Add(new ProbeHouse(30));
  struct Case {
    int levelBonuses, kind;
    bool served;
    int bonusesLeft;
  };
  // Kind 163 is refused when the level has no bonuses left and 165 takes one from the count. Kind
  // 161 is served even at zero, and in the last case it leaves the count at 1.
  const Case cases[] = {{0, 163, false, 0}, {0, 161, true, 0}, {2, 165, true, 1}, {1, 161, true, 1}};
  for (const Case& c : cases) {
    LevelBonusCount = c.levelBonuses;
    // The house posts its request from inside the hit, and the same click has to serve it before
    // returning.
    house->onHit = [&] {
      BonusRequest = 1;
      BonusRequestKind = c.kind;
      BonusRequestCol = 12;
      BonusRequestRow = 12;
    };
    const int bonusesBefore = Count<CBonus>();
    const int countBefore = house->BonusCount;
    Click(30);
    EXPECT_EQ(Count<CBonus>() - bonusesBefore, c.served ? 1 : 0) << c.kind;
    // The counter of the house goes up only with a bonus that was really made, not with a refused
    // request.
    EXPECT_EQ(house->BonusCount - countBefore, c.served ? 1 : 0);
    EXPECT_EQ(LevelBonusCount, c.bonusesLeft);
  }
}

TEST_F(GameLoopTest, TheTakeableUnderThePointerWinsUnlessARockStandsInFront) {
  auto* item = Add(new ProbeItem(20));
  auto* rock = Add(new ProbeRock(10));
  item->answersPick = item->takeable = true;
  rock->answersPick = true;
  struct Case {
    double rockDepth;
    double charge;
    bool canTake;
  };
  // The item has depth 20. A rock at the same depth does not cover it, one at 21 does, and with a
  // charge of 5 building up nothing can be taken.
  const Case cases[] = {{10, 0, true}, {20, 0, true}, {21, 0, false}, {10, 5, false}};
  for (const Case& c : cases) {
    rock->Depth = c.rockDepth;
    loop_->Cursor.ChargePower = c.charge;
    loop_->Cursor.Kind = kCursorGeneral;
    loop_->PickUnderCursor();
    // Either sign counts as takeable. CanTake is not cleared between the cases, so the third also
    // shows that a new pick wipes the result of the one before.
    EXPECT_EQ(loop_->Cursor.CanTake != 0 || loop_->Cursor.Kind == kCursorTakeItemInMap, c.canTake)
        << c.rockDepth << " charge " << c.charge;
  }
}

TEST_F(GameLoopTest, TheTorchBurnsOnlyTheFirstObjectThatCatchesFire) {
  auto* tree = Add(new ProbeTree(10));
  auto* thief = Add(new ProbeThief(5));
  tree->Code = 21;
  tree->acceptBurn = thief->acceptBurn = true;
  loop_->Cursor.TorchRequest = 1;
  loop_->ApplyItemRequests();
  // The tree comes first both in the list and by depth. The thief would burn too, but the torch is
  // spent by then.
  EXPECT_EQ(tree->burns, 1);
  EXPECT_EQ(thief->burns, 0);
  EXPECT_EQ(GameScore, 20);
  EXPECT_EQ(loop_->Cursor.TorchTreeCount, 1);
  EXPECT_EQ(loop_->Cursor.TorchRequest, 0);

  // The fifth tree shows its message and the count goes on: no second message until the next torch.
  for (int i = 0; i < 5; ++i) {
    loop_->Cursor.TorchRequest = 1;
    loop_->ApplyItemRequests();
  }
  EXPECT_EQ(loop_->Cursor.TorchTreeCount, 6);
}

TEST_F(GameLoopTest, TheSpeakerScattersThievesNearItAndWakesSleepingGuards) {
  CursorX = 400;
  CursorY = 300;
  // The items work on the cell under the pointer, so the characters are placed around the centre
  // of that cell and not around the raw pointer position.
  const int col = ScreenToCellCol(CursorX, CursorY), row = ScreenToCellRow(CursorX, CursorY);
  auto place = [&](CGameObject* o, int dx) {
    o->X = CellToWorldX(col, row) + dx;
    o->Y = CellToWorldY(col, row);
  };
  auto* walker = Add(new ProbeThief());
  auto* runner = Add(new ProbeThief());
  auto* farAway = Add(new ProbeThief());
  auto* sleeper = Add(new ProbeGuard());
  place(walker, 10);
  place(runner, -10);
  place(farAway, 400);
  place(sleeper, 20);
  walker->State = ThiefState::WalkToBar;
  runner->State = ThiefState::RunAway;
  // A set exit side shows whether the speaker gives a thief who is already running a new way out.
  runner->ExitSide = 3;
  farAway->State = ThiefState::Carry;
  sleeper->State = GuardState::Asleep;
  loop_->Cursor.SpeakerRequest = 1;
  loop_->ApplyItemRequests();
  EXPECT_EQ(walker->State, ThiefState::RunAway);
  EXPECT_EQ(runner->ExitSide, 3);  // already running: untouched
  EXPECT_EQ(farAway->State, ThiefState::Carry);
  // One of three thieves counts: the runner was on his way already and the other stands 400 away.
  EXPECT_EQ(loop_->Cursor.SpeakerComboCount, 1);
  EXPECT_EQ(sleeper->State, GuardState::Startled);
  EXPECT_EQ(sleeper->Alert, 1);
  // Wait and number of attacks are drawn at random, so the test checks their ranges and not fixed
  // values.
  EXPECT_GE(sleeper->SleepTimer, 3 * 85.0);
  EXPECT_LE(sleeper->SleepTimer, 7 * 85.0);
  EXPECT_GE(sleeper->AlertAttacksLeft, 1);
  EXPECT_LE(sleeper->AlertAttacksLeft, 3);
  EXPECT_EQ(loop_->Cursor.SpeakerRequest, 0);
}

TEST_F(GameLoopTest, AThiefTheSpeakerSendsOffWhileTheEdgeIsFullRunsOnAndAsksAgain) {
  CursorX = 400;
  CursorY = 300;
  const int col = ScreenToCellCol(CursorX, CursorY), row = ScreenToCellRow(CursorX, CursorY);
  // A real thief and not a probe, because his own Update has to be seen asking for a new exit.
  auto* thief = Add(new CThief());
  thief->TypeId = ObjectType::Thief;
  thief->State = ThiefState::WalkToBar;
  // His target is the cell he stands on, so a running thief could be mistaken for one who has
  // reached his exit.
  thief->CellCol = thief->TargetCol = col;
  thief->CellRow = thief->TargetRow = row;
  thief->X = CellToWorldX(col, row);
  thief->Y = CellToWorldY(col, row);
  // With every cell occupied no edge cell is free, and the speaker can give him no exit.
  std::fill_n(pOccupancyGrid, kW * kW, uint8_t{1});
  loop_->Cursor.SpeakerRequest = 1;
  loop_->ApplyItemRequests();
  ASSERT_EQ(thief->State, ThiefState::RunAway);
  SubStep = 1;
  for (int i = 0; i < 5; ++i) {
    thief->Update();
    ASSERT_EQ(thief->State, ThiefState::RunAway) << "it is not taken off the map where it stands";
  }
  std::fill_n(pOccupancyGrid, kW * kW, uint8_t{0});
  thief->Update();
  EXPECT_FALSE(thief->TargetCol == col && thief->TargetRow == row) << "an edge cell at last";
}

TEST_F(GameLoopTest, TheStampedeBlastsWithSmallRadiiAndGivesTheBombsBack) {
  auto* herd = Add(new CElephant());
  herd->TypeId = ObjectType::Elephant;
  // One rectangle stands for one animal, and each sets off a blast of its own in a single call.
  herd->HerdRects.assign(kHerdSize, RECT{0, 0, 10, 10});
  auto* thief = Add(new ProbeThief());
  auto* house = Add(new ProbeHouse());
  house->Code = 31;
  loop_->ApplyMovingItems();
  // The thief is hit at power 33 once per animal, whereas the house, which is scenery, records no
  // hit.
  EXPECT_EQ(thief->hitPowers, std::vector<int>(kHerdSize, 33));
  EXPECT_TRUE(house->hitPowers.empty());  // scenery is blasted, never hit
  // The radii are globals shared with the bomb. The herd uses smaller ones for its blasts and must
  // put 150 and 300 back, or later bombs would reach less far.
  EXPECT_EQ(BlastInnerRadius, 150);
  EXPECT_EQ(BlastOuterRadius, 300);
}

TEST_F(GameLoopTest, TheHintsSwitchIsReadWhenPlayBeginsIfTheSettingsFolderCameLater) {
  // The folder is emptied before the loop is made again, so the new loop starts with no setting to
  // read and keeps hints on.
  SettingsFolder.Clear();
  loop_.reset();
  loop_ = std::make_unique<CGameLoop>();
  loop_->AllocGrids(Grass);
  EXPECT_TRUE(loop_->ShowHints);  // nothing to read yet
  ASSERT_TRUE(HeadlessGame::WriteText("settings/Config.ini", "[CONFIG]\r\nShowHints=0\r\n"));
  ASSERT_TRUE(SettingsFolder.Assign((game_->Root() / "settings/").string()));
  loop_->StartGame();
  EXPECT_FALSE(loop_->ShowHints);
  SettingsFolder.Clear();
}

TEST_F(GameLoopTest, ABombCountsThievesNearTheBlastCellOnceForItsCombo) {
  CursorX = 400;
  CursorY = 300;
  const int col = ScreenToCellCol(CursorX, CursorY), row = ScreenToCellRow(CursorX, CursorY);
  std::vector<ProbeThief*> near;
  for (int i = 0; i < 5; ++i) {
    auto* thief = Add(new ProbeThief());
    thief->acceptBlast = true;
    // The thieves stand 0, 20, 40, 60 and 80 from the centre of the blast cell, so all five begin
    // within the inner radius.
    thief->X = CellToWorldX(col, row) + 20 * i;
    thief->Y = CellToWorldY(col, row);
    near.push_back(thief);
  }
  near[1]->X += 200;  // outside the inner radius: blasted, but no combo
  loop_->ExplodeBomb();
  EXPECT_EQ(GameScore, 0);  // no bomb was set off
  loop_->Cursor.BombRequest = 1;
  loop_->ExplodeBomb();
  // Four near thieves are enough for the 300 points; the second bomb below finds three and adds
  // nothing.
  EXPECT_EQ(loop_->Cursor.BombComboCount, 4);
  EXPECT_EQ(GameScore, 300);
  EXPECT_EQ(loop_->Cursor.BombRequest, 0);
  near[0]->X += 200;
  loop_->Cursor.BombRequest = 1;
  loop_->ExplodeBomb();  // three near thieves: the count starts again at each bomb
  EXPECT_EQ(loop_->Cursor.BombComboCount, 3);
  EXPECT_EQ(GameScore, 300);
}

TEST_F(GameLoopTest, ATornadoHitsWhatItsRectangleCoversAndCountsItsThieves) {
  auto* tornado = Add(new CTornado());
  tornado->TypeId = ObjectType::Tornado;
  tornado->EffectRect = {100, 100, 240, 240};
  std::vector<ProbeThief*> thieves;
  for (int i = 0; i < 6; ++i) thieves.push_back(Add(new ProbeThief()));
  // He refuses the hit, so the tornado counts five of the six thieves it covers.
  thieves[5]->acceptHit = false;
  auto* guard = Add(new ProbeGuard());
  auto* tree = Add(new ProbeTree());
  loop_->ApplyMovingItems();
  EXPECT_EQ(tornado->ThievesHit, 5);
  // A tornado hits thieves and trees at 63 but guards at 44.
  EXPECT_EQ(thieves[0]->hitPowers, std::vector<int>{63});
  EXPECT_EQ(guard->hitPowers, std::vector<int>{44});
  EXPECT_EQ(tree->hitPowers, std::vector<int>{63});
  EXPECT_FALSE(loop_->TornadoHitFlag);

  // Once the last moving effect has gone the loop only silences their sounds in that frame.
  MovingEffectCount = -1;
  loop_->ApplyMovingItems();
  EXPECT_EQ(MovingEffectCount, 0);
  // Still one hit from the first call, so the second call did not touch the objects.
  EXPECT_EQ(thieves[0]->hitPowers.size(), 1u);
}

TEST_F(GameLoopTest, SparkleAndFireTimersFireBelowZeroAndRearm) {
  auto* thief = Add(new ProbeThief());
  thief->State = ThiefState::Burning;
  // One tick takes it to -0.5. Below zero it is set to the full 5 rather than to 5 less the
  // overshoot; the worker's 3 just drops to 2.
  thief->SparkTimer = 0.5;
  auto* worker = Add(new ProbeWorker());
  worker->State = WorkerState::Burning;
  worker->SparkTimer = 3;
  auto* calm = Add(new ProbeGuard());
  calm->SparkTimer = 0.5;  // not burning: its timer stands still
  auto* bonus = Add(new CBonus());
  bonus->TypeId = ObjectType::Bonus;
  bonus->State = BonusWaiting;
  bonus->SparkleTimer = 0.2;
  SubStep = 1.0;
  loop_->UpdateObjects();
  EXPECT_EQ(thief->SparkTimer, 5);
  EXPECT_EQ(worker->SparkTimer, 2);
  EXPECT_EQ(calm->SparkTimer, 0.5);
  EXPECT_EQ(bonus->SparkleTimer, 18);
  bonus->State = BonusJumping;
  // Zero itself has not fired yet: the step takes it to -1, and then it is set to 4.
  bonus->TrailTimer = 0;
  bonus->ArcCurve = 1;
  loop_->UpdateObjects();
  EXPECT_EQ(bonus->TrailTimer, 4);
}

TEST_F(GameLoopTest, TheEdgeArrowFadesInWhileACarryingThiefIsBeyondTheScreenEdge) {
  auto* thief = Add(new ProbeThief());
  thief->State = ThiefState::Carry;
  CameraX = -300;  // the screen's left edge lies inside the level
  // The screen edge is turned into a cell and back, so the limit compared with the thief is the
  // position of that cell and not the raw pixel.
  const int edge = CellToWorldX(ScreenToCellCol(0, 300), ScreenToCellRow(0, 300));
  // Wanted 20 beyond the screen edge but still inside the level, hence the lower bound. The
  // assertion after it makes sure that the bound did not push him back into view.
  thief->X = std::max(edge - 20, LevelRect.left + 1);
  ASSERT_LT(thief->X, edge);
  SubStep = 1.0;
  loop_->UpdateObjects();
  loop_->UpdateObjects();
  // The arrow gains 10 a tick while such a thief exists and loses 10 a tick once he is gone.
  EXPECT_EQ(loop_->LeftArrowAlpha, 20);
  EXPECT_EQ(loop_->RightArrowAlpha, 0);
  thief->State = ThiefState::RunAway;  // only thieves with a bar count
  loop_->UpdateObjects();
  EXPECT_EQ(loop_->LeftArrowAlpha, 10);
}

TEST_F(GameLoopTest, APumpUseCountsOnceForItsComboHoweverManyThievesItPumps) {
  CursorX = 400;
  CursorY = 300;
  auto* first = Add(new ProbeThief());
  auto* second = Add(new ProbeThief());
  auto* running = Add(new ProbeThief());
  running->State = ThiefState::RunAway;
  CThief::ThiefRects = {RECT{-5000, -5000, 5000, 5000}};  // every thief lies under the pointer
  for (int use = 1; use <= 5; ++use) {
    // Both were left pumped by the use before and have to be walking again to be caught.
    first->State = second->State = ThiefState::WalkToBar;
    loop_->Cursor.PumpRequest = 1;
    loop_->ApplyItemRequests();
    EXPECT_EQ(first->State, ThiefState::Pumped);
    EXPECT_EQ(second->State, ThiefState::Pumped);
    // The two thieves raise the count by one together. It runs 1, 2, 3, 4 and returns to 0 at the
    // fifth use, which pays the 300 points.
    EXPECT_EQ(loop_->Cursor.PumpComboCount, use % 5);
    EXPECT_EQ(loop_->Cursor.PumpRequest, 0);
  }
  EXPECT_EQ(running->State, ThiefState::RunAway);
  EXPECT_EQ(GameScore, 300);
  // A use that pumps nobody does not count.
  loop_->Cursor.PumpRequest = 1;
  loop_->ApplyItemRequests();
  EXPECT_EQ(loop_->Cursor.PumpComboCount, 0);
}

TEST_F(GameLoopTest, ThievesAndGuardsSeeEveryOtherCharacterAndWorkersOnlyTheScenery) {
  // Written straight into the occupancy grid, so it stands for scenery without a tree object being
  // needed.
  pOccupancyGrid[5 * kW + 5] = 21;  // a tree's cell
  auto* thief = Add(new ProbeThief());
  auto* guard = Add(new ProbeGuard());
  auto* worker = Add(new ProbeWorker());
  thief->CellCol = 10, thief->CellRow = 10;
  guard->CellCol = 20, guard->CellRow = 20;
  worker->CellCol = 30, worker->CellRow = 30;
  // Collects the codes of the marked cells in sorted order, so the lists compare by who is marked
  // and not by where.
  auto marked = [] {
    std::vector<int> cells;
    for (int i = 0; i < kW * kW; ++i)
      if (pCharacterGrid[i]) cells.push_back(pCharacterGrid[i]);
    std::sort(cells.begin(), cells.end());
    return cells;
  };
  std::vector<int> seenByThief, seenByGuard, seenByWorker;
  thief->onUpdate = [&] { seenByThief = marked(); };
  guard->onUpdate = [&] { seenByGuard = marked(); };
  worker->onUpdate = [&] { seenByWorker = marked(); };
  SubStep = 1.0;
  loop_->UpdateObjects();
  // Thief is 131, worker 141 and guard 151. The one being updated is missing from his own view,
  // since otherwise he would block the cell he stands on.
  EXPECT_EQ(seenByThief, (std::vector<int>{21, 141, 151}));
  EXPECT_EQ(seenByGuard, (std::vector<int>{21, 131, 141}));
  EXPECT_EQ(seenByWorker, (std::vector<int>{21}));
}

TEST_F(GameLoopTest, FullPowerOnHousesRocksAndTheLakeEarnsFivePoints) {
  using Lake = Probe<CLakeItem, ObjectType::Lake>;
  struct Case {
    ObjectType type;
    int power, points;
  };
  // One step below full power already earns nothing, as the house at 62 shows.
  const Case cases[] = {{ObjectType::House, 63, 5}, {ObjectType::House, 62, 0}, {ObjectType::Rock, 63, 5},
                        {ObjectType::Rock, 50, 0},  {ObjectType::Lake, 63, 5},  {ObjectType::Lake, 10, 0}};
  for (const Case& c : cases) {
    DestroyObjects();
    // Set again for each case, because a full-power hit on a house clears it.
    loop_->Hints.Pending[7] = 1;
    if (c.type == ObjectType::House)
      Add(new ProbeHouse(30))->Code = 33;
    else if (c.type == ObjectType::Rock)
      Add(new ProbeRock(30));
    else
      Add(new Lake(30));
    EXPECT_EQ(Click(c.power), c.points) << static_cast<int>(c.type) << " at " << c.power;
    // Knocking a house at full power is what the house hint asks for.
    EXPECT_EQ(loop_->Hints.Pending[7], c.type == ObjectType::House && c.power == 63 ? 0 : 1);
  }
}

TEST_F(GameLoopTest, AStrongHitShakesTheFirstHiddenItemOutOfATree) {
  auto* tree = Add(new ProbeTree(30));
  auto* first = Add(new CItems());
  auto* second = Add(new CItems());
  first->Init(5, 5, 111);
  second->Init(5, 5, 116);
  first->State = second->State = ItemHidden;
  tree->HiddenItems = {first, second};
  // 45 is the last power that leaves the items in the tree; 46 is the first to release one.
  Click(45);
  EXPECT_EQ(tree->HiddenItems.size(), 2u);
  Click(46);
  EXPECT_EQ(first->State, ItemJumping);
  EXPECT_EQ(second->State, ItemHidden);
  // The released item leaves the tree's list but remains in the object list, where it goes on as a
  // jumping item.
  EXPECT_EQ(tree->HiddenItems, std::vector<CItems*>{second});
  EXPECT_EQ(loop_->Hints.TreeItemsReleased, 1);
}

// A whole level under random play: clicks of every power, every item, bombs and sweeps at random points,
// frame steps up to the cap. Objects come and go (bonuses, summoned characters, tornadoes, the herd), so
// this shows the loop never touches an object it has destroyed and every bar stays accounted for.
TEST_F(GameLoopTest, ALevelSurvivesRandomPlay) {
  for (int i = 0; i < 6; ++i) Put(6 + 5 * i, 8, 21 + i % 4);
  Put(8, 30, 31);
  Put(16, 30, 38);
  Put(24, 30, 61);
  Put(30, 16, 71);
  PutPile(0, 18, 20, 101, 4);
  PutPile(1, 22, 20, 102, 3);
  Put(12, 22, 141);
  Put(26, 22, 151);
  for (int& n : LevelItemCounts) n = 2;
  LevelThiefCount = 8;
  LevelBonusCount = 6;
  ASSERT_EQ(loop_->StartGame(), 0);
  // Seeded again because the start took its seed from the clock; the random play below would
  // otherwise differ from run to run.
  plat::srand(11);
  CGameCursor& c = loop_->Cursor;
  uint8_t* requests[] = {&c.BombRequest, &c.PumpRequest,   &c.TornadoRequest, &c.BellRequest,  &c.WhistleRequest,
                         &c.BoxRequest,  &c.HammerRequest, &c.SpeakerRequest, &c.FluteRequest, &c.TorchRequest};
  for (int frame = 0; frame < 1500; ++frame) {
    CursorX = 150 + plat::rand() % 500;
    CursorY = 100 + plat::rand() % 400;
    CursorHitRect = {CursorX - 10, CursorY - 10, CursorX + 10, CursorY + 10};
    // A click comes in about one frame of four. In the others HitPower is still -1 from the click
    // before, and ProcessClick has nothing to do.
    if (plat::rand() % 4 == 0) HitPower = plat::rand() % 64;
    if (plat::rand() % 25 == 0) *requests[plat::rand() % 10] = 1;
    // The steps of a frame are called one by one, so the test can pick its length freely. A game
    // over would make Update pause the game instead of playing on.
    loop_->ApplyMovingItems();
    loop_->ApplyItemRequests();
    ClearSoundEvents();
    loop_->ExplodeBomb();
    loop_->ProcessClick(CursorHitRect);
    // Lengths run from 0.0, a paused frame, to 6.0 in tenths of a tick.
    for (double s : CutIntoSubSteps((plat::rand() % 61) / 10.0)) {
      SubStep = s;
      loop_->UpdateFlyScores();
      loop_->UpdateObjects();
    }
    loop_->Render();
  }
  int bars = 0;
  for (CGameObject* o : loop_->Objects) {
    if (o->TypeId != ObjectType::Treasures) continue;
    for (const TreasureBar& b : static_cast<CTreasures*>(o)->Bars)
      bars += (b.OnMap + b.Stolen + b.CarriedByThief + b.CarriedByWorker) == 1;
  }
  // Four gold and three silver bars, and each must be in exactly one of the four places: on the
  // map, stolen, or carried by a thief or a worker.
  EXPECT_EQ(bars, 7);
  GameOver = 0;
}

TEST_F(GameLoopTest, TheWhistleAndTheBellCallInOnlyWhenAnEdgeCellIsFree) {
  loop_->Cursor.WhistleRequest = 1;
  loop_->ApplyItemRequests();
  const int guards = Count<CGuard>();
  EXPECT_GT(guards, 0);
  // The cast needs no check because the list was empty before, so the whistle's guards are all it
  // holds.
  for (CGameObject* o : loop_->Objects) EXPECT_TRUE(static_cast<CGuard*>(o)->CalledIn);
  std::fill_n(pOccupancyGrid, kW * kW, uint8_t{1});
  loop_->Cursor.WhistleRequest = loop_->Cursor.BellRequest = 1;
  loop_->ApplyItemRequests();
  EXPECT_EQ(Count<CGuard>(), guards);
  EXPECT_EQ(Count<CWorker>(), 0);
  // The requests are used up although nobody could come, so they do not wait for a cell to become
  // free.
  EXPECT_EQ(loop_->Cursor.WhistleRequest + loop_->Cursor.BellRequest, 0);
}

// A mouse whose left button is held down from the first read on.
struct PressedMouse : IDirectInputDevice8A {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetDataFormat(const DIDATAFORMAT*) override { return S_OK; }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
  HRESULT Acquire() override { return S_OK; }
  HRESULT Unacquire() override { return S_OK; }
  // Copies no more than the caller asks for, since DirectInput also has a shorter mouse state with
  // fewer buttons.
  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    DIMOUSESTATE2 state{};
    // DirectInput marks a pressed button by the high bit of its byte.
    state.rgbButtons[0] = 0x80;
    std::memcpy(data, &state, std::min<DWORD>(size, sizeof state));
    return S_OK;
  }
};

TEST_F(GameLoopTest, ATakeClickPutsTheItemIntoTheInventoryAndCashesBonuses) {
  PressedMouse mouse;
  // The global points at a local object and is set back to null before that object goes out of
  // scope.
  pMouse = &mouse;
  FullScreen = 1;  // the pointer moves only by the mouse's own motion
  struct Case {
    int code;  // an item, or a bonus kind
    int slot, points;
  };
  // A bonus worth nothing is taken away all the same.
  const Case cases[] = {{115, kSlotPump, 0}, {121, kSlotSpeaker, 0}, {161, -1, 3000}, {162, -1, 1000}, {165, -1, 0}};
  for (const Case& c : cases) {
    DestroyObjects();
    // Scores left from the case before would spoil the check for exactly one or none.
    for (CFlyScore* f : loop_->FlyScores) delete f;
    loop_->FlyScores.clear();
    if (c.slot >= 0) {
      auto* item = Add(new ProbeItem(10));
      item->Code = c.code;
      item->answersPick = item->takeable = true;
      // Set for the speaker case too: the hint has to drop its pointer to any taken item, because
      // the object is deleted.
      loop_->Hints.FirstPumps[0] = item;
    } else {
      auto* bonus = Add(new Probe<CBonus, ObjectType::Bonus>(10));
      bonus->Code = c.code;
      bonus->Points = c.points;
      bonus->answersPick = bonus->takeable = true;
    }
    // Does not answer the pick, so it has to remain as the one object left after the taking.
    auto* behind = Add(new ProbeItem(5));
    // Reset comes first, since it would wipe the mouse state, cursor kind and click count set
    // after it.
    loop_->Cursor.Reset();
    loop_->Cursor.Mouse = {};  // released since the last frame: this frame's read is a press
    loop_->Cursor.Kind = kCursorGeneral;
    loop_->Cursor.StrongClickCount = 3;
    const int before = GameScore;
    loop_->PickUnderCursor();
    EXPECT_EQ(loop_->Objects, std::vector<CGameObject*>{behind}) << c.code;
    // Taking something ends a row of strong clicks, here one of three.
    EXPECT_EQ(loop_->Cursor.StrongClickCount, 0);
    EXPECT_EQ(GameScore - before, c.points);
    EXPECT_EQ(loop_->FlyScores.size(), c.points > 0 ? 1u : 0u);
    if (c.slot >= 0) {
      EXPECT_EQ(InventoryCounts[c.slot], 1);
      EXPECT_EQ(loop_->Hints.FirstPumps[0], nullptr);  // the pump hint lets go of a taken pump
    }
  }
  pMouse = nullptr;
  FullScreen = 0;
}

}  // namespace
