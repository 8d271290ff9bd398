// The editor's pictures of the placed objects in the level view.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/GE_BitmapLoader.h"
#include "engine/GE_Timer.h"
#include "tests/support/headless.h"
#include "world/AppState.h"
#include "world/Grid.h"
#include "world/GroundTiles.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

using testsupport::HeadlessGame;

// The level under test; in the game the game loop is the one level.
namespace {
CLevel Level;
}  // namespace

namespace {

// Frame clears to kBack, so a pixel that still reads kBack had nothing drawn on it.
constexpr uint32_t kBack = 0xFF000000;
constexpr uint32_t kTree = 0xFF20C020, kHouse = 0xFFC02020, kMirrored = 0xFF2020C0;
// Pile strip frames: frame f is 0xFF0000F0 + f.
constexpr uint32_t PileFrame(int f) { return 0xFF0000F0u + static_cast<uint32_t>(f); }

// The suite shares one headless game and one set of textures. SetUp puts the global level state
// back before each test, and TearDown empties the placement records. Without that, an offset or
// MoveZ from one test would shift or hide the pictures of the next.
class LevelPictures : public ::testing::Test {
 protected:
  static std::unique_ptr<HeadlessGame> game;

  static void SetUpTestSuite() {
    game = std::make_unique<HeadlessGame>("levelpictures");
    ASSERT_TRUE(HeadlessGame::Write("p\\tree.dds", testsupport::SolidDds(8, 8, kTree)));
    ASSERT_TRUE(HeadlessGame::Write("p\\house.dds", testsupport::SolidDds(8, 8, kHouse)));
    ASSERT_TRUE(HeadlessGame::Write("p\\house_r.dds", testsupport::SolidDds(8, 8, kMirrored)));
    ASSERT_TRUE(HeadlessGame::Write("p\\white.dds", testsupport::SolidDds(8, 8, 0xFFFFFFFF)));
    // Four frames of 8 by 8 lie one under the other, each in its own colour: a pixel at y = 17 is
    // in frame 17 / 8 = 2 and reads 0xFF0000F2.
    ASSERT_TRUE(
        HeadlessGame::Write("p\\bars.dds", testsupport::MakeDds(8, 32, [](int, int y) { return PileFrame(y / 8); })));
    // A source-cut border piece without a picture would draw as a white quad over the map.
    ASSERT_TRUE(HeadlessGame::Write("p\\black.dds", testsupport::SolidDds(128, 128, kBack)));
    ASSERT_EQ(GE_BitmapLoader::LoadTexture(&Level.BorderHSprite, "p\\black.dds"), 0);
    ASSERT_EQ(GE_BitmapLoader::LoadTexture(&Level.BorderVSprite, "p\\black.dds"), 0);
    ASSERT_EQ(GE_BitmapLoader::LoadTexture(&TreeSprites.Normal[0], "p\\tree.dds"), 0);
    ASSERT_EQ(GE_BitmapLoader::LoadTexture(&HouseSprites.Normal[2], "p\\house.dds"), 0);
    ASSERT_EQ(GE_BitmapLoader::LoadTexture(&HouseSprites.Mirrored[2], "p\\house_r.dds"), 0);
    ASSERT_EQ(GE_BitmapLoader::LoadTexture(&FenceSprites[1], "p\\white.dds"), 0);
    ASSERT_EQ(GE_BitmapLoader::LoadSlicedTexture(&TreasureSprites.GoldBars, "p\\bars.dds"), 0);
  }
  static void TearDownTestSuite() {
    for (SpriteRecord* r :
         {&TreeSprites.Normal[0], &HouseSprites.Normal[2], &HouseSprites.Mirrored[2], &FenceSprites[1]}) {
      // A failed ASSERT in SetUpTestSuite leaves the later records without a texture, hence the
      // null check. Emptying the record keeps the global table from pointing at a released
      // texture.
      if (r->Texture) r->Texture->Release();
      *r = SpriteRecord{};
    }
    for (IDirect3DTexture8* page : TreasureSprites.GoldBars.Pages) page->Release();
    TreasureSprites.GoldBars = SpriteSheet{};
    game.reset();
  }

  void SetUp() override {
    ASSERT_TRUE(game->Ok());
    GameState = Editor;
    GroundGridSize = 3;
    ObjectGridSize = 12;
    LevelWidth = 128;
    LevelHeight = 64;
    LevelTreasureTable = TreasureTable{};
    Level.AllocGrids(Grass);
    // The 9 tiles are the 3 by 3 of GroundGridSize and must change with it. With no ground tiles,
    // bare cells stay kBack.
    std::memset(Level.TileMap, kTileNone, 9);
    UpdateLevelRect();
    CameraX = CameraY = 300;
    Level.ShowTrees = Level.ShowRocks = true;
    EditorSelectMode = 0;
    FrameStep = 0;
  }
  void TearDown() override {
    TreeSprites.Placement[0] = PlacementRecord{};
    HouseSprites.MirroredPlacement[2] = PlacementRecord{};
    FencePlacement[1] = PlacementRecord{};
    TreasureSprites.GoldBarPlacement = PlacementRecord{};
  }

  // Cells are stored row by row, so (5, 7) is entry 7 * 12 + 5 = 89. The reference lets a test
  // write an object's code straight into the grid.
  static uint16_t& Code(int col, int row) { return pObjectGrid[row * ObjectGridSize + col]; }
  // The cell's anchor on screen, where an object without placement offset is centred.
  static int AnchorX(int col, int row) { return 300 + CellToWorldX(col, row) - 48; }
  static int AnchorY(int col, int row) { return 300 + CellToWorldY(col, row) - 24; }
  static void Frame() {
    Level.Clear(kBack);
    Level.BeginScene();
    Level.Render();
    Level.EndScene();
  }
  static uint32_t At(int x, int y) { return HeadlessGame::At(x, y); }
};
std::unique_ptr<HeadlessGame> LevelPictures::game;

TEST_F(LevelPictures, PicturesSitByTheirPlacementInTheEditorOnly) {
  Code(5, 7) = 21;
  TreeSprites.Placement[0] = PlacementRecord{10, -6, 0, 1, 1};
  Code(2, 3) = 38;  // mirrored house 3: its own picture and placement
  HouseSprites.MirroredPlacement[2] = PlacementRecord{-12, 4, 0, 1, 1};
  const int tx = AnchorX(5, 7) + 10, ty = AnchorY(5, 7) - 6;
  const int hx = AnchorX(2, 3) - 12, hy = AnchorY(2, 3) + 4;
  Frame();
  EXPECT_EQ(At(tx, ty), kTree);
  // The 8 by 8 picture reaches 4 px from its centre, so 3 px out is still tree and 5 px out is
  // background.
  EXPECT_EQ(At(tx - 3, ty + 3), kTree);
  EXPECT_EQ(At(tx - 5, ty), kBack);
  EXPECT_EQ(At(hx, hy), kMirrored);

  Level.ShowTrees = false;
  Frame();
  EXPECT_EQ(At(tx, ty), kBack);
  EXPECT_EQ(At(hx, hy), kMirrored);

  Level.ShowTrees = true;
  // The codes are still in the grid here, yet in these two states the level's render leaves their
  // pictures out.
  for (int state : {Menu, Game}) {
    GameState = state;
    Frame();
    EXPECT_EQ(At(tx, ty), kBack) << state;
  }
}

// A pile of n bars shows frame n - 1, held to the last frame: 3 bars give frame 2, and 200 bars
// give frame 3 rather than 199.
TEST_F(LevelPictures, PilesShowTheirSlotsBars) {
  TreasureSprites.GoldBarAnim = AnimationRecord{3, 1, 0.0, 8, 8, 0.0};
  struct Case {
    const char* name;
    int bars;  // -1: no slot on the cell
    uint32_t expected;
  };
  // A pack may give more bars than the strip has frames: the fullest picture stands for the rest.
  for (const Case& c :
       {Case{"three bars", 3, PileFrame(2)}, Case{"one bar", 1, PileFrame(0)},
        Case{"more bars than frames", 200, PileFrame(3)}, Case{"empty slot", 0, kBack}, Case{"no slot", -1, kBack}}) {
    SCOPED_TRACE(c.name);
    LevelTreasureTable = TreasureTable{};
    // The pile sits in slot 1, behind a slot of another cell.
    LevelTreasureTable.Values[0] = 5;
    // Slot 0 belongs to cell (9, 9). A lookup that took the first slot instead of the matching one
    // would find 5 bars and show frame 3, which the first two cases would catch.
    LevelTreasureTable.Cells[0][0] = LevelTreasureTable.Cells[0][1] = 9;
    if (c.bars >= 0) {
      LevelTreasureTable.Values[1] = static_cast<uint8_t>(c.bars);
      LevelTreasureTable.Cells[1][0] = 4;
      LevelTreasureTable.Cells[1][1] = 6;
    }
    TreasureSlotSprites[1] = TreasureSprites.GoldBarAnim;
    Code(4, 6) = 101;
    Frame();
    EXPECT_EQ(At(AnchorX(4, 6), AnchorY(4, 6)), c.expected);
  }
}

TEST_F(LevelPictures, DepthWithMoveZDecidesWhetherItIsDrawn) {
  Code(5, 7) = 82;  // depth 12 - 5 + 7 = 14; the drawn layers end before 36
  FencePlacement[1] = PlacementRecord{0, 0, 21, 1, 1};
  Frame();
  EXPECT_EQ(At(AnchorX(5, 7), AnchorY(5, 7)), 0xFFFFFFFFu);
  // 14 + 21 = 35 was the last layer drawn; one more gives 36, the first that is left out.
  FencePlacement[1].MoveZ = 22;
  Frame();
  EXPECT_EQ(At(AnchorX(5, 7), AnchorY(5, 7)), kBack);
}

TEST_F(LevelPictures, TheSelectedCellBlinks) {
  Code(5, 7) = 82;
  EditorSelectMode = 1;
  EditorSelectedCol = 5;
  EditorSelectedRow = 7;
  // The blink value is set by hand to make the pixel predictable: white at opacity 150 of 255 over
  // black leaves about 150 in the blue channel. The 2 either way allows for rounding in the blend.
  Level.BlinkAlpha = 150;
  Frame();
  const uint32_t blue = At(AnchorX(5, 7), AnchorY(5, 7)) & 0xFF;
  EXPECT_GE(blue, 148u);
  EXPECT_LE(blue, 152u);
  EditorSelectMode = 0;
}

}  // namespace
