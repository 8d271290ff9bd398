// The item menu: slots added in the middle push the others outward and glide, an emptied slot's neighbours
// close the gap, counts show above one, and a slot under the pointer pulses and reports its hover.
#include <cmath>

#include "tests/gameplay/interface/ui_fixture.h"

namespace {

class ItemMenuTest : public uitest::UiTest {
 protected:
  // The item counts change, the next Render sees them, then the slots glide for `ticks`.
  void Hold(int slot, int count, double ticks = 0.0) {
    InventoryCounts[slot] = count;
    Draw();
    for (double t = 0; t < ticks; t += 1.0) Step(1.0);
  }
  double X(int slot) const { return ui->SlotX[slot]; }
  double Target(int slot) const { return ui->SlotTargetX[slot]; }
};

TEST_F(ItemMenuTest, SlotsOpenInTheMiddleGlideApartAndCloseTheGap) {
  Hold(kSlotBomb, 1);
  EXPECT_EQ(X(kSlotBomb), 400);
  EXPECT_EQ(ui->VisibleSlots, 1);

  Hold(kSlotPump, 1);
  EXPECT_EQ(X(kSlotPump), 370) << "placed at once";
  EXPECT_EQ(Target(kSlotBomb), 430);
  Step(1.0);
  EXPECT_EQ(X(kSlotBomb), 403) << "3 pixels per tick";
  Steps(9, 1.0);
  EXPECT_EQ(X(kSlotBomb), 430);
  Step(1.0);
  EXPECT_EQ(X(kSlotBomb), 430) << "not past the target";

  Hold(kSlotTorch, 1, 10);
  EXPECT_EQ((std::vector<double>{X(kSlotBomb), X(kSlotPump), X(kSlotTorch)}), (std::vector<double>{460, 340, 400}));

  Hold(kSlotPump, 0);
  EXPECT_EQ(X(kSlotPump), kSlotHidden);
  EXPECT_EQ(ui->SlotAlpha[kSlotPump], 0.0);
  EXPECT_EQ(ui->VisibleSlots, 2);
  Steps(10, 1.0);
  EXPECT_EQ((std::vector<double>{X(kSlotBomb), X(kSlotTorch)}), (std::vector<double>{430, 370}));
  EXPECT_EQ(X(kSlotPump), kSlotHidden) << "hidden slots never move";

  // Four slots end centred and 60 apart, in the order their items arrived.
  Hold(kSlotFlute, 1, 10);
  Hold(kSlotBox, 1, 10);
  std::vector<double> xs = {X(kSlotBomb), X(kSlotTorch), X(kSlotFlute), X(kSlotBox)};
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<double>{310, 370, 430, 490}));
}

TEST_F(ItemMenuTest, ACountAboveOneIsShownAndLoweringItMovesNothing) {
  Hold(kSlotBomb, 1);
  Hold(kSlotBomb, 2);
  Frame(1.0);
  // The count is drawn with the item font (solid white cells) at (SlotX + 25, SlotY - 20).
  EXPECT_EQ(At(425, 540), 0xFFFFFFFFu);
  Hold(kSlotBomb, 1);
  EXPECT_EQ(X(kSlotBomb), 400);
  EXPECT_EQ(Target(kSlotBomb), 400);
  EXPECT_EQ(ui->VisibleSlots, 1);
  EXPECT_EQ(At(425, 540), 0xFF000000u);
  EXPECT_NE(At(400, 560), 0xFF000000u) << "the slot is still drawn";
}

TEST_F(ItemMenuTest, HoverIsStrictlyInsideTheMovedRectangleAndPulses) {
  Hold(kSlotBomb, 1);
  Hold(kSlotPump, 1, 10);  // bomb at 430: its rectangle spans 410..450 x 540..580
  struct Case {
    int x, y;
    bool hover;
  };
  const Case cases[] = {{430, 560, true},  {411, 541, true},  {449, 579, true}, {410, 560, false},
                        {450, 560, false}, {430, 540, false}, {430, 580, false}};
  for (const Case& c : cases) {
    CursorX = c.x;
    CursorY = c.y;
    Draw();
    EXPECT_EQ(ItemSlotHover[kSlotBomb], c.hover ? 1 : 0) << c.x << "," << c.y;
    EXPECT_EQ(ItemSlotHover[kSlotTorch], 0);
  }

  CursorX = 430;
  CursorY = 560;
  FrameStep = 1.0;
  Draw();
  Draw();
  EXPECT_NEAR(ui->SlotPhase[kSlotBomb], 0.8, 1e-12);
  EXPECT_NEAR(ui->SlotScale[kSlotBomb], 1.0 + 0.16 * (std::sin(0.8) + 1) / 2, 1e-12);
  CursorX = 0;
  Draw();
  EXPECT_EQ(ui->SlotPhase[kSlotBomb], 0.0);
  EXPECT_NEAR(ui->SlotScale[kSlotBomb], 1.0, 1e-12) << "shrinks back by 0.4 per tick, not below 1";
}

TEST_F(ItemMenuTest, WhilePausedSlotsStandStillButStillHover) {
  Hold(kSlotBomb, 1);
  Paused = 1;
  Hold(kSlotPump, 1, 10);
  EXPECT_EQ(X(kSlotBomb), 400);
  EXPECT_EQ(ui->SlotAlpha[kSlotPump], 0.0) << "no fade-in";
  CursorX = 370;
  CursorY = 560;
  Draw();
  const double scale = ui->SlotScale[kSlotPump];
  Draw();
  EXPECT_EQ(ItemSlotHover[kSlotPump], 1);
  EXPECT_EQ(ui->SlotPhase[kSlotPump], 0.0) << "no pulse";
  EXPECT_EQ(ui->SlotScale[kSlotPump], scale);
  Paused = 0;
  Frame(1.0);
  EXPECT_EQ(X(kSlotBomb), 403);
}

TEST_F(ItemMenuTest, ResetForLevelHidesEverySlotButAShownSlotKeepsItsAlpha) {
  Hold(kSlotBomb, 1);
  for (int i = 0; i < 40; ++i) Frame(1.0);
  EXPECT_EQ(ui->SlotAlpha[kSlotBomb], 255.0);
  ui->ResetForLevel();
  for (int i = 0; i < kItemSlots; ++i) {
    EXPECT_EQ(X(i), kSlotHidden);
    EXPECT_EQ(ui->PrevCounts[i], 0);
  }
  EXPECT_EQ(ui->VisibleSlots, 0);
  // The counts of the new level start at 0 and the slot comes back at full alpha.
  Hold(kSlotBomb, 0);
  Hold(kSlotBomb, 1);
  EXPECT_EQ(X(kSlotBomb), 400);
  EXPECT_EQ(ui->SlotAlpha[kSlotBomb], 255.0);
}

}  // namespace
