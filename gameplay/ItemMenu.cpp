/*
 * Keeps a centred row of item slots in step with the inventory counts. UpdateItemMenu compares
 * each count with the one it saw last, opens or closes a place in the row when an item arrives or
 * runs out, and then pulses and draws the slots still held. Opening and closing only set new
 * targets for the neighbours; MoveItemSlots carries the slots there over the following frames. A
 * slot whose x equals kSlotHidden takes no part in any of this.
 */
#include "gameplay/ItemMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/GE_Render.h"
#include "engine/GE_Timer.h"
#include "gameplay/Interface.h"
#include "world/Colour.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

const char* const kItemMenuSections[kItemSlots] = {"BombInMenu",    "PumpInMenu",    "TorchInMenu", "BoxInMenu",
                                                   "HammerInMenu",  "TornadoInMenu", "BellInMenu",  "WhistleInMenu",
                                                   "SpeakerInMenu", "FluteInMenu"};

TextEffectState ItemCountTextStates[kItemSlots] = {
    TextStateWithRate(0.1), TextStateWithRate(0.1), TextStateWithRate(0.1), TextStateWithRate(0.1),
    TextStateWithRate(0.1), TextStateWithRate(0.1), TextStateWithRate(0.1), TextStateWithRate(0.1),
    TextStateWithRate(0.1), TextStateWithRate(0.1)};

void CInterface::UpdateItemMenu() {
  const int32_t half = SlotSpacing / 2;
  for (int i = 0; i < kItemSlots; ++i) {
    const int32_t n = InventoryCounts[i];
    ItemSlotHover[i] = 0;
    if (n != PrevCounts[i]) {
      if (n <= 0) {
        // The old x is kept as the place of the gap before the slot is hidden. Hiding comes before
        // CloseItemGap so that the emptied slot is not moved itself.
        SlotTargetX[i] = SlotX[i];
        VisibleSlots -= 1;
        SlotX[i] = kSlotHidden;
        SlotAlpha[i] = 0.0;
        CloseItemGap(static_cast<int32_t>(SlotTargetX[i]));
      } else if (n == 1 && PrevCounts[i] == 0) {
        // The others are spread before the new slot gets an x, so it is not pushed too. With a
        // spacing of 60, the first slot lands at 400; the second at 370 while the first heads for
        // 430; the third at 400 again between 340 and 460.
        SpreadItems();
        SlotX[i] = SlotTargetX[i] = VisibleSlots % 2 != 0 ? SlotCentre - half : SlotCentre;
        VisibleSlots += 1;
      }
      PrevCounts[i] = n;
    }
    if (n <= 0) continue;

    PulseItemSlot(SlotRects[i], SlotX[i], &ItemSlotHover[i], &SlotPhase[i], &SlotScale[i]);
    // A new slot fades in from 0 and is opaque after 32 ticks.
    SlotAlpha[i] = std::min(255.0, SlotAlpha[i] + 8 * FrameStep);
    const uint32_t colour = WhiteWithAlpha(SlotAlpha[i]);
    const float scale[2] = {static_cast<float>(SlotScale[i]), static_cast<float>(SlotScale[i])};
    // The background record is shared, so it advances once for every visible slot.
    DrawAnimatedSprite(PanelItemSheet, &PanelItemAnim, SlotX[i], SlotY, FrameStep, true, true, -1.0, false, true, true,
                       colour, nullptr, scale);
    ItemSpriteTable* item = ItemSpriteTables[i];
    DrawAnimatedSprite(item->InMenu, &item->InMenuAnim, SlotX[i], SlotY, FrameStep, true, true, -1.0, false, true, true,
                       colour);
    if (n > 1) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", n);
      ItemFont.DrawChangingTextA(text, SlotX[i] + 25, SlotY - 20, &ItemCountTextStates[i], 1.0, false, true,
                                 0xFFFFFFFFu, FrameStep);
    }
  }
}

void CInterface::MoveItemSlots() {
  const double step = 3 * FrameStep;
  for (int i = 0; i < kItemSlots; ++i) {
    if (SlotX[i] == kSlotHidden) continue;
    // The clamps end the glide exactly on the target, so a slot does not swing around it.
    if (SlotX[i] < SlotTargetX[i]) SlotX[i] = std::min(SlotTargetX[i], SlotX[i] + step);
    if (SlotX[i] > SlotTargetX[i]) SlotX[i] = std::max(SlotTargetX[i], SlotX[i] - step);
  }
}

// Targets are taken from where the slots are now, not from where they were going.
void CInterface::SpreadItems() {
  const int32_t half = SlotSpacing / 2;
  for (int i = 0; i < kItemSlots; ++i) {
    if (SlotX[i] == kSlotHidden) continue;
    SlotTargetX[i] = SlotX[i] >= SlotCentre ? SlotX[i] + half : SlotX[i] - half;
  }
}

// Slots on both sides move half a spacing towards x. With a spacing of 60 and slots at 340, 400
// and 460, removing the middle one sends the others to 370 and 430.
void CInterface::CloseItemGap(int32_t x) {
  const int32_t half = SlotSpacing / 2;
  for (int i = 0; i < kItemSlots; ++i) {
    if (SlotX[i] == kSlotHidden) continue;
    SlotTargetX[i] = SlotX[i] >= x ? SlotX[i] - half : SlotX[i] + half;
  }
}

void CInterface::PulseItemSlot(RECT r, double offsetX, uint8_t* hover, double* phase, double* scale) {
  const LONG dx = static_cast<LONG>(offsetX);
  const RECT test{r.left + dx, r.top, r.right + dx, r.bottom};
  // Under the pointer the scale swings between 1.0 and 1.16, starting near 1.08 because the sine
  // starts from phase 0.
  if (GE_Physics::PointInRect(test, CursorX, CursorY)) {
    *hover = 1;
    *phase += 0.4 * FrameStep;
    *scale = 1.0 + 0.16 * (std::sin(*phase) + 1.0) / 2.0;
  } else {
    *phase = 0.0;
    // After the pointer leaves, the slot shrinks back and stops at exactly 1.0.
    if (*scale > 1.0) *scale = std::max(1.0, *scale - 0.4 * FrameStep);
  }
}
