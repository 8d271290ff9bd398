/*
 * Checks an item in its two starting states: lying on a map cell, or hidden in a tree until it is
 * popped. A hidden item picks its landing cell on the first step, waits unseen, and once set to
 * ItemJumping fades in and flies there. Clicks and drawing go by the item's position plus the
 * placement offsets.
 */
#include "world/objects/Items.h"

#include "tests/support/sound_log.h"
#include "tests/world/objects/scenery_fixture.h"
#include "world/Grid.h"
#include "world/SpriteTables.h"
#include "world/objects/Tree.h"

namespace {

class ItemsTest : public MapObjectTest {
 protected:
  void SetUp() override {
    MapObjectTest::SetUp();
    TorchSprites.Placement = PlacementRecord{4, -10, 2, 1, 1};
    TorchSprites.InMapAnim = AnimationRecord{};
    TorchSprites.InMapAnim.NumFrames = 5;
    tree.X = CellToWorldX(40, 40);
    tree.Y = CellToWorldY(40, 40);
    tree.Depth = 80;
  }
  static bool Pick(CItems& item, int x, int y, bool* pickable) { return item.PickTest(x, y, x + 1, y + 1, pickable); }
  // Counts what one drawing in pass 1 queues and leaves the queue empty, so that two calls do not
  // add up.
  static size_t Queued(CItems& item) {
    GE_Render::ClearDrawQueue();
    RenderPass = 1;
    item.Render();
    RenderPass = 0;
    size_t n = DrawQueueSize();
    GE_Render::ClearDrawQueue();
    return n;
  }
  CTreeItem tree;
};

TEST_F(ItemsTest, AnItemOnTheMapStaysOnItsCellAndIsPickedAroundItsDrawnPoint) {
  CItems item;
  item.State = ItemLying;
  ASSERT_EQ(item.Init(30, 50, 113), 0);
  EXPECT_EQ(item.TypeId, ObjectType::Item);
  Step(item);
  EXPECT_EQ(item.X, CellToWorldX(30, 50));  // the placement offsets are added when drawn
  EXPECT_EQ(item.Y, CellToWorldY(30, 50));
  // This makes 100: the placement's depth of 2 is left out, while the hidden item's depth includes
  // it.
  EXPECT_EQ(item.Depth, 80 + 50 - 30);
  EXPECT_EQ(item.State, ItemLying);
  EXPECT_EQ(Queued(item), 1u);
  // The pick area lies around the drawn point: 16 pixels off still hits, 21 misses.
  int x = static_cast<int>(item.X - 48 + 4), y = static_cast<int>(item.Y - 24 - 10);
  bool pickable = false;
  EXPECT_TRUE(Pick(item, x + 16, y - 16, &pickable));
  EXPECT_TRUE(pickable);
  EXPECT_FALSE(Pick(item, x + 17 + 4, y, &pickable));
  EXPECT_FALSE(pickable);
}

TEST_F(ItemsTest, AHiddenItemChoosesItsLandingCellEarlyAndJumpsThereWhenPopped) {
  CItems item;
  item.SourceObject = &tree;
  item.State = ItemHidden;
  ASSERT_EQ(item.Init(40, 40, 113), 0);
  Step(item);
  // Four to seven cells from the tree, without the bonuses' three-cell shift.
  int dc = item.Col - 40, dr = item.Row - 40;
  // Cell 36,38 gives dc -4 and dr -2, so left holds; cell 41,46 gives 1 and 6, so down holds.
  bool left = dc <= -4 && dc >= -7 && dr <= 0 && dr >= dc;
  bool down = dr >= 4 && dr <= 7 && dc >= 0 && dc <= dr;
  EXPECT_TRUE(left || down) << dc << "," << dr;
  EXPECT_EQ(item.X, CellToWorldX(item.Col, item.Row));
  EXPECT_EQ(item.Depth, 2 - item.Col + item.Row + 80);
  EXPECT_EQ(Queued(item), 0u);
  bool pickable = true;
  EXPECT_FALSE(Pick(item, static_cast<int>(item.X - 44), static_cast<int>(item.Y - 34), &pickable));
  EXPECT_FALSE(pickable);
  Step(item, 100);
  EXPECT_EQ(item.State, ItemHidden);  // it waits in the tree

  testsupport::SoundLog sounds;
  item.State = ItemJumping;  // the strong hit on the tree
  int opaque = StepUntil(item, [&] { return item.Alpha >= 255; });
  EXPECT_EQ(sounds.Calls, std::vector<std::string>{"play itemappear 0/1"}) << "once, as it leaves the tree";
  // 14 steps of 18 reach 252, so the 15th is the first to pass 255.
  EXPECT_EQ(opaque, 15);  // 255 / 18
  int landed = opaque + StepUntil(
                            item, [&] { return item.State != ItemJumping; }, 200);
  EXPECT_NEAR(landed, 56, 4);
  EXPECT_EQ(item.State, ItemLying);
  EXPECT_EQ(Queued(item), 1u);
}

}  // namespace
