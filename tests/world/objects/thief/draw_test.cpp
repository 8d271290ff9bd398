// Drawn through the headless device: which picture a character or a pile shows, where and over what.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GE_Render.h"
#include "tests/support/headless.h"
#include "tests/world/world_grids.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/SpriteTables.h"
#include "world/objects/Thief.h"
#include "world/objects/Treasures.h"

namespace {

using testsupport::HeadlessGame;

constexpr uint32_t kBack = 0xFF000000;
constexpr uint32_t kCover = 0xFFFFFFFF;
// The sheet number goes into the red channel, so a wrong sheet shows as a wrong colour: index 1
// gives 0xFF200040 and index 4 gives 0xFF500040. Neither can be mistaken for the black background
// or the white cover.
uint32_t DirectionColour(int index) { return 0xFF000040u | static_cast<uint32_t>(index + 1) << 20; }

// The game folder and its pictures are made once for the suite, while the textures are loaded into
// the global sprite tables before each test and released after it. A test sets up an object, lets
// Render queue its sprites, calls Draw and reads single pixels back.
class CharacterDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game = std::make_unique<HeadlessGame>("chardraw");
    ASSERT_TRUE(game->Ok());
    for (int i = 0; i < 8; ++i) {
      const std::string path = "data\\test\\walk" + std::to_string(i) + ".dds";
      ASSERT_TRUE(HeadlessGame::Write(path, testsupport::SolidDds(32, 32, DirectionColour(i))));
    }
    ASSERT_TRUE(HeadlessGame::Write("data\\test\\fly.dds", testsupport::SolidDds(32, 32, 0xFF00FF00)));
    // A pile strip of two frames, one above the other: one bar left, two bars left.
    ASSERT_TRUE(HeadlessGame::Write("data\\test\\pile.dds", testsupport::MakeDds(32, 64, [](int, int y) {
                                      return y < 32 ? 0xFFFF0000u : 0xFF0000FFu;
                                    })));
    ASSERT_TRUE(HeadlessGame::Write("data\\test\\cover.dds", testsupport::SolidDds(8, 8, kCover)));
  }
  static void TearDownTestSuite() { game.reset(); }

  void SetUp() override {
    for (int i = 0; i < 8; ++i)
      ASSERT_EQ(GE_BitmapLoader::LoadSlicedTexture(&ThiefSprites.Walk[i],
                                                   ("data\\test\\walk" + std::to_string(i) + ".dds").c_str()),
                0);
    ASSERT_EQ(GE_BitmapLoader::LoadSlicedTexture(&ThiefSprites.Fly, "data\\test\\fly.dds"), 0);
    ASSERT_EQ(GE_BitmapLoader::LoadSlicedTexture(&TreasureSprites.GoldBars, "data\\test\\pile.dds"), 0);
    ASSERT_EQ(GE_BitmapLoader::LoadTexture(&cover_, "data\\test\\cover.dds"), 0);
    AnimationRecord frame;
    // One frame per line puts the second frame of a strip below the first, which is how the pile
    // picture is laid out.
    frame.FramesInLine = 1;
    frame.FrameWidth = frame.FrameHeight = 32;
    ThiefSprites.WalkAnim = ThiefSprites.FlyAnim = frame;
    // Set only after the walk and fly records were copied, so just the treasure slots get this
    // frame count.
    frame.NumFrames = 1;
    for (AnimationRecord& a : TreasureSlotSprites) a = frame;
    ThiefSprites.Placement = PlacementRecord{6, -4, 2, 1, 1};
    // Cell (10, 20) of W = 80 is the world point (480, 720); with this camera its anchor is (400, 280).
    CameraX = -32;
    // The anchor is camera plus world point minus (48, 24): -32 + 480 - 48 = 400 and -416 + 720 -
    // 24 = 280. The pixel positions in the tests depend on these numbers.
    CameraY = -416;
    GameState = 1;
    RenderPass = 1;
  }
  void TearDown() override {
    // The queue is emptied before the textures are released, so no queued sprite outlasts its
    // picture.
    GE_Render::ClearDrawQueue();
    auto release = [](SpriteSheet& s) {
      for (IDirect3DTexture8* p : s.Pages)
        if (p) p->Release();
      // The tables are globals, so a released sheet is also blanked; otherwise its page pointers
      // would dangle into the next test.
      s = SpriteSheet{};
    };
    for (SpriteSheet& s : ThiefSprites.Walk) release(s);
    release(ThiefSprites.Fly);
    release(TreasureSprites.GoldBars);
    if (cover_.Texture) cover_.Texture->Release();
    cover_ = SpriteRecord{};
    CameraX = CameraY = 0;
  }

  static void Draw() {
    MainRender.Clear(kBack);
    MainRender.BeginScene();
    // The range has to take in the layers used here, such as 92 for the thief and 102 for the
    // cover.
    MainRender.DrawQueuedLayers(-60, 3 * ObjectGridSize);
    MainRender.EndScene();
  }
  static uint32_t At(int x, int y) { return HeadlessGame::At(x, y); }

  static std::unique_ptr<HeadlessGame> game;
  WorldGrids level_{20};
  SpriteRecord cover_;
};
std::unique_ptr<HeadlessGame> CharacterDrawing::game;

TEST_F(CharacterDrawing, AWalkingThiefShowsTheSheetOfItsFacingCentredOnItsAnchor) {
  CThief t;
  ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
  // After Init a thief waits to enter and draws nothing, so the test gives it a walking state and
  // a position by hand.
  t.State = ThiefState::WalkToBar;
  t.CellCol = 10;
  t.CellRow = 20;
  t.X = 480;
  t.Y = 720;
  // Facing 90 is "r" (index 1), 225 "dl" (index 4). The anchor plus the placement offsets is (406, 276).
  for (auto [degrees, index] : {std::pair{90, 1}, std::pair{225, 4}}) {
    t.Direction = degrees;
    GE_Render::ClearDrawQueue();
    t.Render();
    Draw();
    EXPECT_EQ(At(406, 276), DirectionColour(index)) << degrees;
    EXPECT_EQ(At(390, 260), DirectionColour(index)) << "the 32 x 32 frame is centred";
    // Half of 32 is 16, so the frame covers x 390 to 421 and y 260 to 291. These two pixels lie
    // just past its left and lower edges.
    EXPECT_EQ(At(389, 276), kBack);
    EXPECT_EQ(At(406, 292), kBack);
  }
  EXPECT_EQ(t.Depth, 80 + 20 - 10 + 2);
}

TEST_F(CharacterDrawing, AThiefFlyingOutIsDrawnInFrontOfNearbyLayers) {
  CThief t;
  ASSERT_EQ(t.Init(0, 0, 131), kInitPlaced);
  t.CellCol = 10;
  t.CellRow = 20;
  t.X = 480;
  t.Y = 720;
  const int layer = 80 + 20 - 10 + 2;
  for (ThiefState s : {ThiefState::WalkToBar, ThiefState::FlyOut}) {
    t.State = s;
    GE_Render::ClearDrawQueue();
    t.Render();
    // The 8 x 8 cover starts at (402, 272), which puts its middle on the sampled pixel (406, 276).
    MainRender.QueueSprite(cover_, layer + 10, 402, 272);  // something ten layers further in front
    Draw();
    // The walking thief on layer 92 disappears under the cover on layer 102; the flying one must
    // come out above it, in the green of the fly sheet.
    EXPECT_EQ(At(406, 276), s == ThiefState::FlyOut ? 0xFF00FF00u : kCover) << static_cast<int>(s);
  }
}

TEST_F(CharacterDrawing, ThePileShowsOneFramePerBarLeftAndNothingWhenEmpty) {
  TreasureSprites.GoldBarPlacement = PlacementRecord{};
  LevelTreasureTable = TreasureTable{};
  LevelTreasureTable.Values[0] = 2;
  LevelTreasureTable.Cells[0][0] = 10;
  LevelTreasureTable.Cells[0][1] = 20;
  LevelTreasureTable.Kinds[0] = 101;
  CTreasures pile;
  ASSERT_EQ(pile.Init(10, 20, 101), kInitPlaced);
  // The frame is the number of bars less one: two bars show the lower, blue frame and one bar the
  // upper, red one.
  const uint32_t expected[] = {0xFF0000FFu, 0xFFFF0000u, kBack};  // two bars, one, none
  for (int taken = 0; taken <= 2; ++taken) {
    if (taken > 0) {
      // Overwriting the record takes the bar away without needing a thief; the next Render has to
      // notice by itself.
      pile.Bars[taken - 1] = TreasureBar{91, 0, 0, 0, 0, 1, 0, 0, 0};
    }
    GE_Render::ClearDrawQueue();
    pile.Render();
    Draw();
    EXPECT_EQ(At(400, 280), expected[taken]) << taken << " taken";
  }
  // More bars than the strip has frames show its fullest picture.
  LevelTreasureTable.Values[0] = 9;
  CTreasures big;
  ASSERT_EQ(big.Init(10, 20, 101), kInitPlaced);
  GE_Render::ClearDrawQueue();
  big.Render();
  Draw();
  // Nine bars would ask for frame 8 of a strip that ends at frame 1, so the choice has to stop at
  // the last frame.
  EXPECT_EQ(At(400, 280), 0xFF0000FFu);
}

}  // namespace
