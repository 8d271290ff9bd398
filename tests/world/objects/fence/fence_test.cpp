/*
 * Places fences on a grid of 80 by 80 cells and checks the occupancy they mark, the answers Init
 * gives for bad cells and codes, and the draw layers their pictures are spread over. A fence's
 * code picks its entry in the global tables FencePlacement and FenceSprites, so these are filled
 * before Init, and changed placements are emptied again after use.
 */
#include "world/objects/Fence.h"

#include "engine/GE_BitmapLoader.h"
#include "tests/world/objects/scenery_fixture.h"
#include "world/SpriteTables.h"

namespace {

constexpr uint32_t kBack = 0xFF000000;

class FenceTest : public MapObjectTest {
 protected:
  static void SetUpTestSuite() {
    // This function hides the base's, and GoogleTest calls only the one it finds here, so the
    // base's is called by hand. It runs first here and last in the tear-down, with the textures
    // living in between.
    MapObjectTest::SetUpTestSuite();
    // Each column of the picture carries its x in the blue channel, so a drawn pixel tells which strip it is.
    ASSERT_TRUE(testsupport::HeadlessGame::Write(
        "p\\fence.dds", testsupport::MakeDds(128, 128, [](int x, int) { return 0xFF804000u | (x + 1); })));
    for (int k = 0; k < 6; ++k) ASSERT_EQ(GE_BitmapLoader::LoadTexture(&FenceSprites[k], "p\\fence.dds"), 0);
  }
  static void TearDownTestSuite() {
    for (SpriteRecord& r : FenceSprites) {
      if (r.Texture) r.Texture->Release();
      r = SpriteRecord{};
    }
    MapObjectTest::TearDownTestSuite();
  }
};

TEST_F(FenceTest, InitMarksItsFootprintOverWhateverIsThere) {
  FencePlacement[1] = PlacementRecord{0, 0, 2, 3, 2};
  grids_->Occ(11, 19) = 61;
  CFence fence;
  ASSERT_EQ(fence.Init(10, 20, 82), 0);
  // The footprint runs right and up from the fence's cell: 3 by 2 at (10, 20) includes (11, 19),
  // whose 61 is overwritten.
  for (int row = 19; row <= 20; ++row)
    for (int col = 10; col <= 12; ++col) EXPECT_EQ(grids_->Occ(col, row), 82) << col << "," << row;
  EXPECT_EQ(grids_->Occ(10, 18), 0);
  EXPECT_EQ(fence.Depth, 80 + 20 - 10 + 2);
  EXPECT_EQ(fence.TypeId, ObjectType::Fence);
  FencePlacement[1] = PlacementRecord{};

  // Init answers 1 for a cell off the grid and -1 for a code outside 81 to 86.
  struct Case {
    int col, row, code, answer;
  } cases[] = {{80, 5, 81, 1}, {5, 80, 81, 1}, {5, 5, 80, -1}, {5, 5, 87, -1}, {5, 5, 86, 0}};
  for (const Case& c : cases) {
    CFence other;
    EXPECT_EQ(other.Init(c.col, c.row, c.code), c.answer) << c.col << "," << c.row << " code " << c.code;
  }
  // A fence answers no action.
  bool pickable = true;
  EXPECT_FALSE(fence.Hit(0, 0, 2000, 2000, 63));
  EXPECT_FALSE(fence.PickTest(0, 0, 2000, 2000, &pickable));
  EXPECT_TRUE(pickable);
  EXPECT_FALSE(fence.Explode(static_cast<int>(fence.X), static_cast<int>(fence.Y)));
  EXPECT_FALSE(fence.Burn(0, 0, 2000, 2000));
}

TEST_F(FenceTest, AFootprintIsClippedByColumnAndRowWhateverItsSize) {
  struct Case {
    int col, row, sizeX, sizeY, marked;
  };
  // In the last case 5 + 2147483647 does not fit an int, so the clipping cannot rest on that sum.
  // Columns 5 to 79 and rows 0 to 5 remain, 450 cells.
  const Case cases[] = {
      {78, 20, 4, 1, 2},              // columns 78 and 79; nothing on row 21
      {10, 1, 1, 3, 2},               // rows -1 .. 1
      {0, 79, 100000, 100000, 6400},  // as big as objects.ini may say: the whole grid, at once
      {5, 5, 2147483647, 2147483647, 75 * 6},
  };
  for (const Case& c : cases) {
    grids_->occupancy.assign(grids_->occupancy.size(), 0);
    FencePlacement[0] = PlacementRecord{0, 0, 0, c.sizeX, c.sizeY};
    CFence fence;
    ASSERT_EQ(fence.Init(c.col, c.row, 81), 0);
    int marked = 0;
    for (uint8_t v : grids_->occupancy) marked += v == 81;
    EXPECT_EQ(marked, c.marked) << c.col << "," << c.row << " " << c.sizeX << "x" << c.sizeY;
  }
  FencePlacement[0] = PlacementRecord{};
}

TEST_F(FenceTest, StripsLieOnTheLayersOfTheCellsTheyCover) {
  // Cell (40, 10) is the world point (800, 400) on layer 50; this camera puts the picture's corner at (100, 100).
  CameraX = -588;
  CameraY = -212;
  struct Case {
    int code;
    int layerOfX[6];  // picture columns 13, 34, 50, 90, 100, 120
  } cases[] = {
      {81, {50, 50, 50, 49, 48, 47}},
      {82, {46, 47, 48, 49, 49, 49}},
      {86, {50, 50, 50, 50, 50, 50}},
  };
  const int xs[6] = {13, 34, 50, 90, 100, 120};
  for (const Case& c : cases) {
    CFence fence;
    ASSERT_EQ(fence.Init(40, 10, c.code), 0);
    RenderPass = 0;
    fence.Render();
    EXPECT_EQ(DrawQueueSize(), 0u);
    RenderPass = 1;
    fence.Render();
    for (int i = 0; i < 6; ++i) {
      int found = -1;
      // Each layer is drawn alone on a cleared screen, so the one that colours the pixel is the
      // strip's layer. Picture column 90 is read at screen x 190 and must carry 91 in blue, or the
      // strip is shifted.
      for (int layer = 40; layer <= 55; ++layer) {
        MainRender.Clear(kBack);
        MainRender.DrawQueuedLayers(layer, layer + 1);
        if (testsupport::HeadlessGame::At(100 + xs[i], 160) != kBack) {
          EXPECT_EQ(found, -1) << "column " << xs[i] << " drawn twice";
          EXPECT_EQ(testsupport::HeadlessGame::At(100 + xs[i], 160) & 0xFF, static_cast<uint32_t>(xs[i] + 1));
          found = layer;
        }
      }
      EXPECT_EQ(found, c.layerOfX[i]) << "fence " << c.code << " column " << xs[i];
    }
    // Drawing layer by layer leaves the queue filled. Unless it is emptied here, the next fence
    // fails the check for an empty queue in pass 0.
    GE_Render::ClearDrawQueue();
    grids_->occupancy.assign(grids_->occupancy.size(), 0);
  }
}

}  // namespace
