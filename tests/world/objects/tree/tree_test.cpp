/*
 * Takes trees through their states: standing and swaying, falling to a stump, or burning down to a
 * burnt tree. Clicks, blasts and fire go in through Hit, Explode and Burn, whose results tell
 * whether the tree responded. Step and StepUntil then move time on, and the tests read the state,
 * the sway, the sound counters and the queued draws. A tree has to be rendered once before it is
 * clicked, because that first Render centres its hit rectangles. Sprite tables, blast radii and
 * sound counters are globals shared between trees.
 */
#include "world/objects/Tree.h"

#include <cmath>
#include <cstdint>

#include "tests/world/objects/scenery_fixture.h"
#include "world/SpriteTables.h"
#include "world/objects/Items.h"

namespace {

class TreeTest : public MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    // Stump offsets are given for the first kind alone, so tests that check where the stump is
    // drawn plant code 21.
    WriteObjectsIni(
        "[Tree1]\nRect1_Left=0\nRect1_Right=64\nRect1_Top=0\nRect1_Bottom=96\n"
        "Rect2_Left=10\nRect2_Top=5\nRect2_Bottom=7\nStumpMoveX=4\nStumpMoveY=-6\n"
        "[Tree2]\nRect1_Left=0\nRect1_Right=64\nRect1_Top=0\nRect1_Bottom=96\n");
    // X offset 3, Y offset -20, depth offset 1 and a footprint of 2 x 2 cells. The second kind has
    // no offsets, which keeps distances simple in the blast tests.
    TreeSprites.Placement[0] = PlacementRecord{3, -20, 1, 2, 2};
    TreeSprites.Placement[1] = PlacementRecord{};
    TreeSprites.Normal[0].Width = TreeSprites.Normal[1].Width = 64;
    TreeSprites.Normal[0].Height = TreeSprites.Normal[1].Height = 97;
  }

  // A standing tree of kind 2 (no offsets) at (40, 40), its rectangles centred by a first render.
  void Plant(CTreeItem& tree, int col = 40, int row = 40) {
    ASSERT_EQ(tree.Init(col, row, 22), 0);
    RenderPass = 1;
    tree.Render();
    // The pass and the queue are put back so that the centring Render leaves no trace in what a
    // test counts later.
    RenderPass = 0;
    GE_Render::ClearDrawQueue();
  }
  // A false result does not mean that nothing happened: a click during the sound's rest returns
  // false and still sets the tree swaying.
  void Click(CTreeItem& tree, int power, bool expected) {
    RECT r = ClickAt(tree);
    EXPECT_EQ(tree.Hit(r.left, r.top, r.right, r.bottom, power), expected) << "power " << power;
  }
};

TEST_F(TreeTest, TheCrownSwaysOnItsTopCornersAndABlastLeavesTheStumpUnderTheRisingCrown) {
  TreeSprites.Normal[0].Texture = Picture(1);
  TreeSprites.Stump[0].Texture = Picture(2);
  CTreeItem tree;
  ASSERT_EQ(tree.Init(40, 40, 21), 0);
  Queued(tree);  // centres the rectangles
  RECT r = ClickAt(tree);
  ASSERT_TRUE(tree.Hit(r.left, r.top, r.right, r.bottom, 63));
  // The sway builds up over steps, so it is given two before being compared with zero.
  Step(tree, 2);
  std::vector<QueuedDraw> q = Queued(tree);
  ASSERT_EQ(q.size(), 1u);
  const float s = static_cast<float>(tree.Sway);
  EXPECT_NE(s, 0.0f);
  EXPECT_EQ(q[0].Picture, Picture(1));
  EXPECT_EQ(q[0].VertexOffsets, (std::vector<float>{s, 0, s, 0, 0, 0, 0, 0})) << "only the top corners move";
  EXPECT_EQ(q[0].Layer, 81);

  // Taking 3 from X and adding 20 to Y undoes the placement offsets, which puts the blast right on
  // the tree's cell point.
  ASSERT_TRUE(tree.Explode(static_cast<int>(tree.X) - 3, static_cast<int>(tree.Y) + 20));
  Step(tree, 3);
  ASSERT_EQ(tree.State, TreeFalling);
  q = Queued(tree);
  ASSERT_EQ(q.size(), 2u);
  const double x = tree.X - 48, y = tree.Y - 24;
  EXPECT_EQ(q[0].Picture, Picture(1));
  // While falling, the crown is drawn at FallY and fades, whereas the stump keeps to the tree's
  // own Y, moved by StumpMoveX and StumpMoveY, and stays opaque.
  EXPECT_EQ(q[0].Y, tree.FallY - 24);
  EXPECT_LT(q[0].Y, y) << "the crown rises";
  EXPECT_EQ(Alpha(q[0]), static_cast<uint32_t>(tree.FadeAlpha));
  EXPECT_EQ(q[1].Picture, Picture(2));
  EXPECT_EQ(q[1].X, x + 4);
  EXPECT_EQ(q[1].Y, y - 6);
  EXPECT_EQ(q[1].Colour, 0xFFFFFFFFu);
  StepUntil(tree, [&] { return tree.State == TreeStump; });
  q = Queued(tree);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Picture, Picture(2));
  // The sprite table outlives this test, so the made-up pictures are taken out again.
  TreeSprites.Normal[0].Texture = TreeSprites.Stump[0].Texture = nullptr;
}

TEST_F(TreeTest, InitPlacesTheTreeAndRefusesCellsOutsideOrTaken) {
  CTreeItem tree;
  ASSERT_EQ(tree.Init(40, 40, 21), 0);
  // For cell (40, 40) this gives X = 1283 and Y = 620, and the depth is 80 - 40 + 40 + 1 = 81.
  EXPECT_EQ(tree.X, (40 + 40) * 16 + 3);
  EXPECT_EQ(tree.Y, (80 + 40 - 40) * 8 - 20);
  EXPECT_EQ(tree.Depth, 81);
  EXPECT_EQ(tree.StumpMoveX, 4);
  EXPECT_EQ(tree.StumpMoveY, -6);
  EXPECT_EQ(tree.TypeId, ObjectType::Tree);
  // The 2 x 2 footprint grows towards smaller rows.
  EXPECT_EQ(grids_->Occ(41, 39), 21);
  EXPECT_EQ(grids_->Occ(40, 41), 0);

  // The first two cases lie one past the last column or row, the third hits the footprint of the
  // tree above, and the last two use codes that are no tree.
  struct Case {
    int col, row, code;
  } refused[] = {{80, 10, 21}, {10, 80, 21}, {41, 39, 22}, {10, 10, 25}, {10, 10, 20}};
  for (const Case& c : refused) {
    CTreeItem other;
    EXPECT_EQ(other.Init(c.col, c.row, c.code), 1) << c.col << "," << c.row << " code " << c.code;
  }
  // A refused Init must leave the grid as it was, or the cell would stay blocked with no tree on
  // it.
  EXPECT_EQ(grids_->Occ(10, 10), 0);
}

TEST_F(TreeTest, ClickSoundFollowsThePowerAndRestsForAWhile) {
  // The powers sit on both sides of the two limits: below 30 is easy, 30 to 61 normal, and from 62
  // on hard.
  struct Case {
    int power, event;
  } cases[] = {{29, kEventTreeHitEasy}, {30, kEventTreeHitNormal}, {61, kEventTreeHitNormal}, {62, kEventTreeHitHard}};
  int col = 10;
  for (const Case& c : cases) {
    CTreeItem tree;
    // A new tree on new ground for each power, as a tree that has just sounded would stay silent.
    // The columns are 15, 20, 25 and 30, so the footprints do not touch.
    Plant(tree, col += 5, 30);
    ClearSoundEvents();
    Click(tree, c.power, true);
    for (int e = kEventTreeHitEasy; e <= kEventTreeHitHard; ++e)
      EXPECT_EQ(SoundEvents[e], e == c.event ? 1 : 0) << "power " << c.power;
  }

  CTreeItem tree;
  Plant(tree);
  Click(tree, 50, true);
  Click(tree, 50, false);  // still swaying
  SubStep = 0.1;           // fine steps: each turn overshoots by less than one step
  // StepUntil counts steps, and multiplying by SubStep turns them into ticks: about 410 steps of
  // 0.1 make 41 ticks.
  double swayTicks = StepUntil(tree, [&] { return !tree.Busy; }) * SubStep;
  EXPECT_NEAR(swayTicks, 41, 2);
  EXPECT_EQ(tree.Sway, 0);
  ClearSoundEvents();
  Click(tree, 50, false);  // within 115 ticks: it sways again, silently
  EXPECT_TRUE(tree.Busy);
  EXPECT_EQ(SoundEvents[kEventTreeHitNormal], 0);
}

TEST_F(TreeTest, APowerlessClickLeavesTheCrownStill) {
  CTreeItem tree;
  Plant(tree);
  Click(tree, 0, true);
  for (int i = 0; i < 20; ++i) {
    Step(tree);
    // Finiteness is checked first, since a power of zero must not turn the sway into a NaN that
    // would then be used for drawing.
    ASSERT_TRUE(std::isfinite(tree.Sway));
    EXPECT_EQ(tree.Sway, 0);
  }
}

TEST_F(TreeTest, OnlyTheInnerBlastFellsTheTreeAndItsSoundWins) {
  BlastInnerRadius = 150;
  BlastOuterRadius = 300;
  CTreeItem ring, beyond, close;
  Plant(ring, 20, 40);
  Plant(beyond, 40, 20);
  ASSERT_EQ(close.Init(40, 40, 21), 0);  // with offsets: the distance is taken from its cell point
  int cx = static_cast<int>(close.X) - 3, cy = static_cast<int>(close.Y) + 20;

  // At 200 the blast is between the two radii: the tree sways as from a click of power 63 but
  // stays standing.
  EXPECT_TRUE(ring.Explode(static_cast<int>(ring.X) + 200, static_cast<int>(ring.Y)));
  EXPECT_EQ(ring.State, TreeStanding);
  EXPECT_TRUE(ring.Busy);
  EXPECT_EQ(ring.SwayPower, 63);
  EXPECT_FALSE(beyond.Explode(static_cast<int>(beyond.X) + 300, static_cast<int>(beyond.Y)));
  // Both limits are exclusive: a distance of exactly 150 belongs neither to the inner blast nor to
  // the ring, and 300 is already outside.
  EXPECT_FALSE(beyond.Explode(static_cast<int>(beyond.X) + 150, static_cast<int>(beyond.Y)));  // on the edge

  ClearSoundEvents();
  EXPECT_TRUE(close.Explode(cx + 149, cy));
  EXPECT_EQ(close.State, TreeFalling);
  EXPECT_EQ(SoundEvents[kEventTreeDestroyed], 1);
  Plant(ring, 60, 40);
  // The counters are deliberately not cleared after the fall, because the pending fall sound is
  // what silences this hard hit.
  Click(ring, 62, true);
  EXPECT_EQ(SoundEvents[kEventTreeHitHard], 0);  // the fall sound of the same frame wins
  EXPECT_FALSE(close.Explode(cx, cy));           // only a standing tree

  double startY = close.FallY;
  int ticks = StepUntil(close, [&] { return close.State != TreeFalling; });
  // 255 / 20 is 12.75, so the thirteenth step finishes the fade.
  EXPECT_EQ(ticks, 13);  // 255 / 20
  EXPECT_EQ(close.State, TreeStump);
  EXPECT_LT(close.FallY, startY);  // it flew up
}

TEST_F(TreeTest, BurningFadesIntoTheBurntTreeAndLosesTheHiddenItems) {
  CTreeItem tree;
  Plant(tree);
  CItems item;
  // The tree gets a plain pointer to an item on the stack. Burning sets the item's Remove flag and
  // empties the list; it must not delete the item.
  tree.HiddenItems.push_back(&item);
  RECT r = ClickAt(tree);
  EXPECT_FALSE(tree.Burn(r.left + 500, r.top, r.right + 500, r.bottom));
  EXPECT_TRUE(tree.Burn(r.left, r.top, r.right, r.bottom));
  EXPECT_EQ(SoundEvents[kEventTreeDestroyed], 1);
  EXPECT_FALSE(tree.Burn(r.left, r.top, r.right, r.bottom));  // already burning
  // The burnt picture is fully opaque after 22 steps, but the state changes ten steps later, at
  // 32, since 255 / 8 is 31.875.
  Step(tree, 22);
  EXPECT_EQ(tree.BurntAlpha, 255);
  EXPECT_EQ(tree.State, TreeBurning);
  int more = StepUntil(tree, [&] { return tree.State != TreeBurning; });
  EXPECT_EQ(22 + more, 32);  // 255 / 8
  EXPECT_EQ(tree.State, TreeBurnt);
  EXPECT_TRUE(item.Remove);
  EXPECT_TRUE(tree.HiddenItems.empty());
  EXPECT_FALSE(tree.Hit(r.left, r.top, r.right, r.bottom, 63));
  EXPECT_FALSE(tree.Explode(static_cast<int>(tree.X), static_cast<int>(tree.Y)));
}

TEST_F(TreeTest, AFallingTreeCanStillBeSetBurning) {
  CTreeItem tree;
  Plant(tree);
  ASSERT_TRUE(tree.Explode(static_cast<int>(tree.X), static_cast<int>(tree.Y)));
  // Three of the thirteen falling steps, so the tree is still on its way down when the fire
  // reaches it.
  Step(tree, 3);
  RECT r = ClickAt(tree);
  EXPECT_TRUE(tree.Burn(r.left, r.top, r.right, r.bottom));
  StepUntil(tree, [&] { return tree.State != TreeBurning; });
  EXPECT_EQ(tree.State, TreeBurnt);
}

}  // namespace
