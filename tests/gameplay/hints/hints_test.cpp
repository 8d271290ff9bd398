/*
 * Drives the hints of levels 0 to 9 tick by tick and checks which ones fade in, where they point
 * and when they end. A test sets the level and wait times with Start, hands over its map objects,
 * then calls Steps, which sets the global step lengths and runs Update. Pending allows a hint, the
 * alphas move by 4 per tick, and Done marks a hint that is over for the level. Hints tied to an
 * object point at its world position plus the camera plus an offset. The last suite draws real
 * frames and reads pixels back.
 */
#include "gameplay/Hints.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/GE_Timer.h"
#include "platform/env/env.h"
#include "tests/support/headless.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"
#include "world/objects/Guard.h"
#include "world/objects/Thief.h"
#include "world/objects/Treasures.h"

namespace {

// A map object standing still where the test puts it.
struct Post : CGameObject {
  int Init(int, int, int) override { return 0; }
  void Update() override {}
  void Render() override {}
  bool Hit(int, int, int, int, int) override { return false; }
  bool PickTest(int, int, int, int, bool*) override { return false; }
  bool Explode(int, int) override { return false; }
  bool Burn(int, int, int, int) override { return false; }
};

template <typename T>
void Place(T* o, double x, double y) {
  o->X = x;
  o->Y = y;
}

class HintsTest : public ::testing::Test {
 protected:
  // These globals outlive a test and some tests change them, so each test sets them again. The
  // camera is not at zero, so a point that left it out would miss its expected value.
  void SetUp() override {
    GameState = AppState::Game;
    Paused = 0;
    CameraX = 10;
    CameraY = 20;
    LevelRect = {0, 0, 1000, 1000};
    LevelTimeLeft = 60;
    CursorX = 300;
    CursorY = 200;
    std::memset(InventoryCounts, 0, sizeof InventoryCounts);
    // The last value is the speed: 0.5 frames per unit of FrameStep.
    HintSprites.ArrowAnim = AnimationRecord{7, 4, 0.0, 8, 8, 0.5};
  }

  // The hints as a level starts: wait times in ticks, then the level's reset.
  void Start(int level, std::initializer_list<double> waitTicks = {}) {
    // Wait times must be in place before Reset, which copies them into the running timers. Entries
    // past the list keep what the constructor read.
    CurrentLevelIndex = level;
    int k = 0;
    for (double w : waitTicks) hints_.WaitTime[k++] = w;
    hints_.Reset();
  }
  // Sub-steps of one tick each, one per frame.
  void Steps(int n, double step = 1.0) {
    // All three step globals get the same length, so fades, wait timers and arrow animation
    // advance together. A full fade needs 64 steps, as 255 / 4 = 63.75, so 70 steps are enough to
    // finish one.
    for (int i = 0; i < n; ++i) {
      SubStep = UiStep = FrameStep = step;
      hints_.Update();
    }
  }
  bool Shown(int h) const { return hints_.PictureAlpha[h] == 255 && hints_.ArrowAlpha[h] == 255; }
  bool Hidden(int h) const { return hints_.PictureAlpha[h] == 0 && hints_.ArrowAlpha[h] == 0; }
  void ExpectPoint(int h, int x, int y) {
    EXPECT_EQ(hints_.HintX[h], x) << "hint " << h;
    EXPECT_EQ(hints_.HintY[h], y) << "hint " << h;
  }

  CHints hints_;
};

TEST_F(HintsTest, WaitTimesAreReadInSecondsAndResetKeepsTheLastBars) {
  auto root = std::filesystem::temp_directory_path() / ("bm_hints_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "data" / "config");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // constructor reads it.
  std::ofstream(root / "data" / "config" / "interface.ini") << "[HintWaitTime]\nHint0=2\nHint1=0.5\nHint5=x\n";
  setenv("BRINDLEMOOR_ROOT", root.c_str(), 1);
  plat::env::ResetForTests();
  // The constructor is what reads the file, so the environment and the folder can be put back
  // before the checks. One second is 85 ticks: 2 gives 170 and 0.5 gives 42.5.
  CHints h;
  unsetenv("BRINDLEMOOR_ROOT");
  plat::env::ResetForTests();
  std::filesystem::remove_all(root);
  EXPECT_EQ(h.WaitTime[0], 170.0);
  EXPECT_EQ(h.WaitTime[1], 42.5);
  EXPECT_EQ(h.WaitTime[2], 0.0) << "a missing key is 0 seconds";
  EXPECT_EQ(h.WaitTime[5], 0.0);

  for (int level : {0, 1}) {
    CurrentLevelIndex = level;
    h.LastGoldBar = 3;
    // Leftovers of a played level, which Init has to wipe; of the values set here only LastGoldBar
    // survives.
    h.Pending[4] = h.Done[7] = 1;
    h.PictureAlpha[9] = 100;
    h.WaitLeft[0] = -5;
    EXPECT_EQ(h.Init(1, 2, 3), 0);
    // The two strings differ only at hint 2: the pointer hint is allowed from the start on level
    // 1, but on level 0 it waits for the thief hint.
    const std::string pending = level == 1 ? "1111001111110010" : "1101001111110010";
    for (int i = 0; i < kHintCount; ++i) {
      EXPECT_EQ(h.Pending[i], pending[i] - '0') << "level " << level << " hint " << i;
      EXPECT_EQ(h.Done[i], 0);
      EXPECT_EQ(h.PictureAlpha[i], 0.0);
      EXPECT_EQ(h.HintX[i], -300);
    }
    EXPECT_EQ(h.WaitLeft[0], 170.0);
    EXPECT_EQ(h.ArrowAnims[kHintCount].AnimSpeed, 0.5) << "the spare arrow is refreshed too";
    EXPECT_EQ(h.LastGoldBar, 3);
  }
}

TEST_F(HintsTest, LevelZeroGoesFromTheFishToTheThiefToThePointer) {
  CThief thief;
  Place(&thief, -500, 300);  // still outside the level
  thief.State = ThiefState::WaitToEnter;
  // Timer 0 gets 30 ticks. It belongs to the pointer hint, so the 140 ticks spent on the two hints
  // before it do not use it up.
  Start(0, {30});
  hints_.FirstThieves[0] = &thief;
  Steps(70);
  EXPECT_TRUE(Shown(0));
  ExpectPoint(0, 400, 230);
  EXPECT_TRUE(Hidden(1));
  // -500 + 10 - 48 = -538 and 300 + 20 - 119 = 201: the point follows the thief even while the
  // hint is hidden.
  ExpectPoint(1, -538, 201);

  // The thief walks in: its hint replaces the fish hint.
  Place(&thief, 200, 300);
  thief.State = ThiefState::WalkToBar;
  Steps(70);
  EXPECT_TRUE(Hidden(0));
  EXPECT_EQ(hints_.Done[0], 1);
  EXPECT_TRUE(Shown(1));
  ExpectPoint(1, 162, 201);
  EXPECT_EQ(hints_.Pending[2], 0);

  // It stops walking to a bar: the pointer hint takes over for its wait time, then goes.
  thief.State = ThiefState::Take;
  Steps(1);
  EXPECT_EQ(hints_.Pending[1], 0);
  Steps(29);
  EXPECT_EQ(hints_.Pending[2], 1);
  EXPECT_GT(hints_.PictureAlpha[2], 0.0);
  ExpectPoint(2, 300, 265);
  Steps(40);
  EXPECT_EQ(hints_.Pending[2], 0);
  EXPECT_EQ(hints_.Done[1], 1);
  Steps(70);
  EXPECT_TRUE(Hidden(2));
  EXPECT_EQ(hints_.Pending[2], 0) << "hint 1 is done, so nothing brings the pointer hint back";
}

TEST_F(HintsTest, OnLevelOneAWeakHitBringsThePointerHintBackOnlyBeforeItsTimeIsUp) {
  // Timer 1 runs on whether or not the hint is pending: 70 + 20 + 1 = 91 ticks leave it running,
  // and 10 more pass 100.
  Start(1, {0, 100});
  Steps(70);
  EXPECT_TRUE(Shown(2));
  ExpectPoint(2, 300, 265);
  hints_.Pending[2] = 0;  // a strong hit
  Steps(20);
  EXPECT_LT(hints_.PictureAlpha[2], 255.0);
  hints_.Pending[2] = 1;  // a weak hit while the timer runs
  const double fading = hints_.PictureAlpha[2];
  Steps(1);
  EXPECT_EQ(hints_.Pending[2], 1);
  EXPECT_GT(hints_.PictureAlpha[2], fading) << "back again";
  Steps(10);
  EXPECT_EQ(hints_.Pending[2], 0) << "timer 1 ran out";
  Steps(70);
  EXPECT_TRUE(Hidden(2));
  hints_.Pending[2] = 1;  // a weak hit afterwards is cleared at the next step
  Steps(1);
  EXPECT_EQ(hints_.Pending[2], 0);
  EXPECT_TRUE(Hidden(2));
}

TEST_F(HintsTest, TheHouseHintOfLevelTwoAndTheWorkerHintOfLevelFiveFollowTheirObjectForTheirTime) {
  Post house, worker;
  Place(&house, 300, 300);
  Place(&worker, 300, 300);
  struct Case {
    int level, hint, offsetY;
    CGameObject** ref;
    bool done;
  } cases[] = {{2, 7, -99, &hints_.FirstHouse, true}, {5, 8, -114, &hints_.FirstWorker, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Timer 2 belongs to the house hint and timer 4 to the worker hint; 70 + 31 = 101 ticks just
    // outlast either.
    Start(c.level, {0, 0, 100, 0, 100});
    *c.ref = c.level == 2 ? &house : &worker;
    Steps(70);
    EXPECT_TRUE(Shown(c.hint));
    ExpectPoint(c.hint, 262, 320 + c.offsetY);
    Steps(31);
    EXPECT_EQ(hints_.Pending[c.hint], 0) << "its timer ran out";
    // Moved after the time is up: a fading hint still follows its object, here to 400 + 10 - 48 =
    // 362.
    Place(*c.ref, 400, 300);
    Steps(70);
    EXPECT_TRUE(Hidden(c.hint));
    ExpectPoint(c.hint, 362, 320 + c.offsetY);
    EXPECT_EQ(hints_.Done[c.hint], c.done ? 1 : 0) << "only the house hint has an end";
    Place(*c.ref, 300, 300);
  }
}

TEST_F(HintsTest, LevelThreeLeadsFromThePumpToTheThieves) {
  Post pump;
  Place(&pump, 500, 400);
  CThief first, second;
  Place(&first, -500, 0);
  Place(&second, -500, 0);
  Start(3);
  hints_.FirstPumps[1] = &pump;  // the first record was taken already
  hints_.FirstThieves[0] = &first;
  hints_.FirstThieves[1] = &second;
  Steps(70);
  EXPECT_TRUE(Shown(3));
  ExpectPoint(3, 462, 321);
  EXPECT_TRUE(Hidden(4));

  // The pump is taken, then both thieves enter: the apply hint shows.
  hints_.FirstPumps[1] = nullptr;
  InventoryCounts[kSlotPump] = 1;
  Place(&first, 100, 100);
  Steps(70);
  EXPECT_TRUE(Hidden(3));
  EXPECT_TRUE(Hidden(4)) << "one thief inside is not enough";
  Place(&second, 200, 100);
  Steps(70);
  EXPECT_TRUE(Shown(4));
  ExpectPoint(4, 400, 500);

  // With the pump in hand, the thief hint points at the first thief not yet pumped.
  hints_.Pending[5] = 1;
  Steps(70);
  EXPECT_TRUE(Hidden(4));
  EXPECT_TRUE(Shown(5));
  ExpectPoint(5, 62, 1);
  first.State = ThiefState::Pumped;
  Steps(1);
  ExpectPoint(5, 162, 1);
  // The first thief is no longer pumped, yet its mark from the step before remains, so the second
  // one completes the pair and both marks reset.
  first.State = ThiefState::WalkToBar;
  second.State = ThiefState::Pumped;
  Steps(1);
  EXPECT_EQ(hints_.ThiefPumped[0], 0) << "both marks are cleared once both were pumped";
  EXPECT_EQ(hints_.ThiefPumped[1], 0);
  hints_.Pending[5] = 0;
  Steps(70);
  EXPECT_TRUE(Hidden(5));
}

TEST_F(HintsTest, TheTreeHintGoesOnceTwoItemsWereShakenOut) {
  Post tree;
  Place(&tree, 300, 300);
  // 1000 ticks on timer 3 keep time from ending the hint, so the second released item has to do
  // it.
  Start(4, {0, 0, 0, 1000});
  hints_.FirstTree = &tree;
  Steps(70);
  EXPECT_TRUE(Shown(6));
  ExpectPoint(6, 262, 221);
  hints_.TreeItemsReleased = 1;
  Steps(1);
  EXPECT_EQ(hints_.Pending[6], 1);
  hints_.TreeItemsReleased = 2;
  Steps(70);
  EXPECT_TRUE(Hidden(6));
  EXPECT_GT(hints_.WaitLeft[3], 0.0) << "well before its time";
}

TEST_F(HintsTest, TheSleepHintShowsAtEverySleepOnLevelSixAndTheFirstOnLevelSeven) {
  struct Case {
    int level;
    bool secondSleepShown;
  } cases[] = {{6, true}, {7, false}};
  for (const Case& c : cases) {
    CGuard guard;
    Place(&guard, 900, 100);
    guard.State = GuardState::Stand;
    Start(c.level);
    hints_.FirstGuard = &guard;
    Steps(70);
    EXPECT_TRUE(Hidden(10)) << c.level;
    EXPECT_EQ(Shown(9), c.level == 6) << c.level;
    // The first sleep brings the hint on both levels, the second only on level 6. The point is
    // checked even when the hint stays hidden, since it follows the guard regardless.
    for (bool shown : {true, c.secondSleepShown}) {
      guard.State = GuardState::Asleep;
      Steps(70);
      EXPECT_EQ(Shown(10), shown) << c.level;
      ExpectPoint(10, 862, 21);
      guard.State = GuardState::Stand;
      Steps(70);
      EXPECT_TRUE(Hidden(10)) << c.level;
    }
    if (c.level == 6) {
      EXPECT_TRUE(Hidden(9)) << "the guard hint ends at its first sleep";
    }
  }
}

class LastBarHintsTest : public HintsTest {
 protected:
  void SetUp() override {
    HintsTest::SetUp();
    gold_.Code = 101;
    silver_.Code = 102;
    Place(&gold_, 400, 300);
    Place(&silver_, 600, 300);
    for (CTreasures* p : {&gold_, &silver_}) {
      p->Bars.assign(3, TreasureBar{});
      // Every bar starts as stolen, so a bar that a test puts back is the last one of its pile.
      for (TreasureBar& b : p->Bars) b.Stolen = 1;
      p->BarCount = 3;
    }
    Place(&thief_, 100, 100);
    thief_.State = ThiefState::WalkToBar;
  }
  void StartLevel(int level, std::initializer_list<double> waits = {}) {
    Start(level, waits);
    hints_.GoldPile = &gold_;
    hints_.SilverPile = &silver_;
    hints_.FirstThieves[0] = &thief_;
  }
  static void OnPile(TreasureBar* b) { *b = TreasureBar{91, 0, 0, 1, 0, 0, 0, 0, 1}; }

  CTreasures gold_, silver_;
  CThief thief_;
};

TEST_F(LastBarHintsTest, LevelEightWaitsForThePileHintThenFollowsTheLastGoldBar) {
  OnPile(&gold_.Bars[1]);
  StartLevel(8);
  Steps(70);
  EXPECT_TRUE(Shown(11));
  ExpectPoint(11, 572, 236);
  EXPECT_TRUE(Hidden(14)) << "nothing more while the pile hint is up";

  LevelTimeLeft = 38;
  // 64 steps are exactly one fade out; Done is checked a step later, after the alpha has reached
  // 0.
  Steps(64);
  EXPECT_TRUE(Hidden(11));
  Steps(1);
  EXPECT_EQ(hints_.Done[11], 1);
  Steps(70);
  EXPECT_TRUE(Shown(14));
  ExpectPoint(14, 392, 251);  // the pile's point with the pile offset
  EXPECT_TRUE(Hidden(12));

  // A thief takes the bar: hint 14 fades, and only then hint 12 points at the carrier.
  gold_.Bars[1] = TreasureBar{91, 0, 0, 0, 0, 1, 0, 0, 0};
  thief_.Pile = &gold_;
  thief_.BarIndex = 1;
  thief_.State = ThiefState::Carry;
  // 30 steps are less than half a fade, so hint 14 is still visible and the carrier hint must
  // wait.
  Steps(30);
  EXPECT_GT(hints_.PictureAlpha[14], 0.0);
  EXPECT_TRUE(Hidden(12));
  Steps(70);
  EXPECT_TRUE(Hidden(14));
  ExpectPoint(14, 392, 251);
  Steps(70);
  EXPECT_TRUE(Shown(12));
  EXPECT_EQ(hints_.GoldCarrier, &thief_);
  ExpectPoint(12, 72, 21);

  // Dropped loose on the map: the carrier hint goes, then hint 14 points at the bar's cell.
  gold_.Bars[1] = TreasureBar{91, 20, 30, 1, 0, 0, 0, 0, 0};
  thief_.State = ThiefState::Fall;
  // Two fades in a row, the carrier hint out and hint 14 in, take 2 x 64 = 128 steps.
  Steps(140);
  EXPECT_TRUE(Hidden(12));
  EXPECT_TRUE(Shown(14));
  ExpectPoint(14, CellToWorldX(20, 30) + 10 - 48, CellToWorldY(20, 30) + 20 - 99);
}

TEST_F(LastBarHintsTest, OnLevelNineTheGoldHintIsTimedAndTheSilverHintIsNot) {
  OnPile(&gold_.Bars[0]);
  // Timer 5 belongs to the gold hint, which is still pending after 1 + 79 = 80 steps and gone
  // within the next 100.
  StartLevel(9, {0, 0, 0, 0, 0, 80});
  Steps(1);
  EXPECT_EQ(hints_.Done[11], 1) << "the pile hint passes at once";
  Steps(79);
  EXPECT_EQ(hints_.Pending[14], 1);
  EXPECT_GT(hints_.PictureAlpha[14], 0.0);
  Steps(100);
  EXPECT_TRUE(Hidden(14));
  EXPECT_EQ(hints_.Pending[14], 0);

  gold_.Bars[0].Stolen = 1;
  gold_.Bars[0].OnMap = gold_.Bars[0].AtPile = 0;
  OnPile(&silver_.Bars[2]);
  Steps(500);
  EXPECT_TRUE(Shown(15));
  ExpectPoint(15, 592, 251);
}

TEST_F(LastBarHintsTest, ACarrierHintNeedsABarThatExists) {
  StartLevel(9);
  hints_.LastGoldBar = 7;  // from a level with more bars
  thief_.Pile = &gold_;
  thief_.BarIndex = 7;
  thief_.State = ThiefState::Carry;
  Steps(70);
  EXPECT_TRUE(Hidden(12));
  EXPECT_EQ(hints_.GoldCarrier, nullptr);
  // The lookup matches pile, index and the Carry state, not the bar count. It finds the thief for
  // bar 7 of a pile of 3, so the hint logic itself has to refuse that index before it points at a
  // carrier.
  EXPECT_EQ(hints_.FindCarriedItem(&gold_, 7), &thief_);
  EXPECT_EQ(hints_.FindCarriedItem(&silver_, 7), nullptr);
  thief_.State = ThiefState::RunAway;
  EXPECT_EQ(hints_.FindCarriedItem(&gold_, 7), nullptr);
}

TEST_F(HintsTest, NothingRunsOutsideThePlayedLevelsAndNothingIsDrawnWhilePaused) {
  Post tree;
  Start(4);
  hints_.FirstTree = &tree;
  for (auto [state, level] : {std::pair{AppState::Menu, 4}, std::pair{AppState::Game, 10}}) {
    GameState = state;
    CurrentLevelIndex = level;
    Steps(10);
    EXPECT_TRUE(Hidden(6));
  }
  GameState = AppState::Game;
  CurrentLevelIndex = 4;
  FrameStep = 1;
  hints_.Render();
  EXPECT_EQ(hints_.ArrowAnims[6].Frame, 0.5) << "the arrow advances as it is drawn";
  Paused = 1;
  hints_.Render();
  EXPECT_EQ(hints_.ArrowAnims[6].Frame, 0.5);
  // Paused frames still fade, one sub-step of length 0 each, but the wait timers stand still.
  Steps(10, 0.0);
  UiStep = 1;
  SubStep = 0;
  // Only UiStep moves here: 10 updates x 4 = 40 alpha, while the wait timers count in SubStep and
  // stay put.
  for (int i = 0; i < 10; ++i) hints_.Update();
  EXPECT_EQ(hints_.PictureAlpha[6], 40.0);
  EXPECT_EQ(hints_.WaitLeft[3], hints_.WaitTime[3]);
}

}  // namespace

// Hint pictures on the headless device: 20 x 20 green squares, drawn centred.
class HintsDrawTest : public HintsTest {
 protected:
  static std::unique_ptr<testsupport::HeadlessGame> game;
  static void SetUpTestSuite() {
    game = std::make_unique<testsupport::HeadlessGame>("hintsdraw");
    ASSERT_TRUE(game->Ok());
    ASSERT_TRUE(game->Write("hint.dds", testsupport::SolidDds(20, 20, 0xFF00FF00)));
    for (int h : {2, 9}) ASSERT_EQ(GE_BitmapLoader::LoadTexture(&HintSprites.Pictures[h], "hint.dds"), 0);
  }
  static void TearDownTestSuite() {
    for (int h : {2, 9}) {
      // Released while the game is still up, and blanked afterwards so that the global sprite
      // table keeps no dangling texture pointer.
      HintSprites.Pictures[h].Texture->Release();
      HintSprites.Pictures[h] = SpriteRecord{};
    }
    game.reset();
  }
  void Draw() {
    // Black first, so a green pixel can only come from this frame. Update is not called, so the
    // alpha and point a test set by hand are drawn as they are.
    MainRender.Clear(0xFF000000);
    MainRender.BeginScene();
    hints_.Render();
    MainRender.EndScene();
  }
  static bool Green(int x, int y) { return testsupport::HeadlessGame::At(x, y) == 0xFF00FF00u; }
};
std::unique_ptr<testsupport::HeadlessGame> HintsDrawTest::game;

TEST_F(HintsDrawTest, PicturesSitAboveTheirPointTheGuardsStayOnScreenThePointersBelow) {
  // The picture centre lies 30 right of the point, and 50 above it or, for the pointer hint, 70
  // below. For the guard hint x stays within 110 to 690: 900 + 30 = 930 becomes 690 and 20 + 30 =
  // 50 becomes 110.
  struct Case {
    int level, hint, hintX, hintY, centreX, centreY;
  } cases[] = {
      {6, 9, 300, 200, 330, 150},  // 30 right of and 50 above the arrow
      {6, 9, 900, 200, 690, 150},  // the guard picture is kept on screen
      {6, 9, 20, 200, 110, 150},
      {1, 2, 300, 265, 330, 335},  // the pointer hint hangs below the pointer
  };
  for (const Case& c : cases) {
    Start(c.level);
    hints_.PictureAlpha[c.hint] = 255;
    hints_.HintX[c.hint] = c.hintX;
    hints_.HintY[c.hint] = c.hintY;
    Draw();
    // A 20 pixel square centred on x = 330 covers 320 to 339, so -10 and +9 are inside while +10
    // and -11 are outside.
    EXPECT_TRUE(Green(c.centreX - 10, c.centreY - 10)) << c.hintX;
    EXPECT_TRUE(Green(c.centreX + 9, c.centreY + 9)) << c.hintX;
    EXPECT_FALSE(Green(c.centreX + 10, c.centreY)) << c.hintX;
    EXPECT_FALSE(Green(c.centreX, c.centreY - 11)) << c.hintX;
    Paused = 1;
    Draw();
    EXPECT_FALSE(Green(c.centreX, c.centreY)) << "nothing is drawn while paused";
    Paused = 0;
  }
}
