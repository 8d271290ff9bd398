/*
 * Checks a stampeding herd of seven from its entry outside the map to its removal: where the
 * elephants stand, when they move, what they sound like and how they are queued for drawing. Herd
 * supplies one that enters from the wanted side, and Step and StepUntil then take it through
 * waiting, trumpeting, running and fading out its sounds. The results rest on globals that SetUp
 * gives known values, such as the sprite placement, the run speed, the sound volume and the count
 * of moving effects.
 */
#include "world/objects/Elephant.h"

#include <memory>

#include "engine/GE_Sound.h"
#include "tests/support/sound_log.h"
#include "tests/world/objects/scenery_fixture.h"
#include "world/Grid.h"
#include "world/SpriteTables.h"
#include "world/objects/Tornado.h"

namespace {

class ElephantTest : public MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    FluteSprites.ElephantPlacement = PlacementRecord{10, -20, 3, 1, 1};
    FluteSprites.ElephantRunSpeed = 4;
    MovingEffectCount = 0;
    SoundVolume = 30;
  }
  // A herd entering from the wanted side: the side is drawn from the seeded generator.
  std::unique_ptr<CElephant> Herd(bool fromRight) {
    // Seeds are tried from 1 up until Init draws the wanted side. A rejected herd is destroyed at
    // the end of its round, which takes it off MovingEffectCount again, so one Herd call leaves
    // the count just one higher.
    for (unsigned seed = 1;; ++seed) {
      plat::srand(seed);
      auto herd = std::make_unique<CElephant>();
      EXPECT_EQ(herd->Init(5, 5, 0), 0);
      if ((herd->FromRight != 0) == fromRight) return herd;
    }
  }
};

TEST_F(ElephantTest, TheHerdLinesUpOutsideTheMapBehindItsLeader) {
  auto right = Herd(true);
  EXPECT_EQ(right->TypeId, ObjectType::Elephant);
  EXPECT_EQ(MovingEffectCount, 1);
  EXPECT_EQ(right->X, CellToWorldX(71, 71));
  // With MoveY at -20, subtracting it adds 20. MoveX does not enter X; it comes in with the
  // rectangles and the drawing.
  EXPECT_EQ(right->Y, CellToWorldY(71, 71) + 20);  // raised by MoveY
  EXPECT_EQ(right->HerdX[6], right->X + 1524);
  EXPECT_EQ(right->HerdY[5], right->Y + 150);
  EXPECT_EQ(right->RunSpeed, 4);
  ASSERT_EQ(right->HerdRects.size(), 7u);
  auto left = Herd(false);
  EXPECT_EQ(left->X, CellToWorldX(10, 10));
  EXPECT_EQ(left->HerdX[3], left->X - 290);
  right.reset();
  left.reset();
  EXPECT_EQ(MovingEffectCount, 0);
}

TEST_F(ElephantTest, ItTrumpetsThenStampedesAcrossAndLeavesOnceItsSoundsHaveFaded) {
  auto herd = Herd(true);
  double x0 = herd->HerdX[0], small0 = herd->HerdX[6];
  int waiting = StepUntil(*herd, [&] { return herd->Trumpeted != 0; });
  EXPECT_EQ(waiting, 129);  // 127.5 ticks, then the trumpet's own step
  // After the trumpet the herd holds still for another 128 steps, and the 129th is the first to
  // move it.
  Step(*herd, 128);
  EXPECT_EQ(herd->HerdX[0], x0);
  Step(*herd);
  EXPECT_EQ(herd->HerdX[0], x0 - 4);
  EXPECT_EQ(herd->HerdX[6], small0 - 4.8);  // the small one runs faster
  const RECT& big = herd->HerdRects[0];
  const RECT& small = herd->HerdRects[6];
  EXPECT_EQ(big.right - big.left, 192);
  // 0.65 of 192, by the small one's drawing scale, is 124.8, and the rectangle holds 124.
  EXPECT_EQ(small.right - small.left, 124);
  EXPECT_EQ(big.left, static_cast<LONG>(herd->HerdX[0] - 48 - 96 + 10));
  EXPECT_EQ(herd->HerdCol[0], WorldToCellCol(herd->HerdX[0], herd->HerdY[0]));

  StepUntil(*herd, [&] { return herd->FadingOut != 0; });
  EXPECT_LT(herd->HerdX[6], LevelRect.left - 300);
  int fading = StepUntil(*herd, [&] { return herd->Remove; });
  // The run sound fades from 30 by 1 per tick; the small one's starts in the step the first reaches 0.
  EXPECT_EQ(fading, 59);
  EXPECT_EQ(herd->SmallVolume, 0);
}

TEST_F(ElephantTest, ItTrumpetsFromItsSideAndItsRunSoundsFollowTheHerdAcross) {
  for (bool fromRight : {true, false}) {
    SCOPED_TRACE(fromRight);
    auto herd = Herd(fromRight);
    testsupport::SoundLog sounds;
    StepUntil(
        *herd, [&] { return herd->Remove; }, 5000);
    ASSERT_TRUE(herd->Remove);
    const int side = fromRight ? 1 : -1;
    std::vector<std::string> plays, stops;
    std::vector<int> runPans;
    for (const std::string& c : sounds.Calls) {
      if (c.rfind("play", 0) == 0) plays.push_back(c);
      if (c.rfind("stop", 0) == 0) stops.push_back(c);
      // The space after the name keeps out the pans of elephant_run_small. The prefix is 17
      // characters long, so the number starts there.
      if (c.rfind("pan elephant_run ", 0) == 0) runPans.push_back(std::stoi(c.substr(17)));
    }
    // The trumpet at 10 to its side, the run and, once the small one passes the start, its run at 100.
    EXPECT_EQ(plays, (std::vector<std::string>{"play elephant " + std::to_string(10 * side) + "/1",
                                               "play elephant_run loop " + std::to_string(100 * side) + "/1",
                                               "play elephant_run_small loop " + std::to_string(100 * side) + "/1"}));
    ASSERT_FALSE(runPans.empty());
    EXPECT_EQ(runPans.front() > 0, fromRight) << "the run is heard where the herd enters";
    EXPECT_EQ(runPans.back() > 0, !fromRight) << "and where it leaves";
    EXPECT_EQ(stops, (std::vector<std::string>{"stop elephant", "stop elephant_run", "stop elephant_run_small"}));
  }
}

TEST_F(ElephantTest, AHerdFromTheRightIsMirroredAndItsSmallOneDrawnAtTwoThirdsSmoothly) {
  FluteSprites.ElephantRun.Pages = {Picture(1)};
  for (bool fromRight : {true, false}) {
    auto herd = Herd(fromRight);
    std::vector<QueuedDraw> q = Queued(*herd);
    ASSERT_EQ(q.size(), 7u);
    for (int k = 0; k < 7; ++k) {
      const float scale = k == 6 ? 0.65f : 1.0f;
      EXPECT_EQ(q[k].Picture, Picture(1));
      EXPECT_EQ(q[k].Flip, fromRight) << k;
      EXPECT_EQ(q[k].Scale, (std::vector<float>{scale, scale})) << k;
      EXPECT_EQ(q[k].Smooth, k == 6) << k;
      EXPECT_EQ(q[k].X, herd->HerdX[k] - 48 + 10) << k;
      EXPECT_EQ(q[k].Layer, static_cast<int32_t>(herd->HerdDepth[k])) << k;
    }
  }
  FluteSprites.ElephantRun.Pages.clear();
}

TEST_F(ElephantTest, TheEndOfTheLevelSilencesTheHerdButItRunsOn) {
  auto herd = Herd(false);
  LevelTimeUp = 1;
  // 300 steps cover the two waits of 129 and 128 steps, which leaves the leader 43 steps to run.
  Step(*herd, 300);
  EXPECT_GT(herd->HerdX[0], herd->StartX);
  EXPECT_FALSE(herd->Remove);
}

}  // namespace
