// The item menu: one slot per item the player holds, at the bottom of the game screen. Slots are added in
// the middle of the row and push the others outward, close ranks when one empties, and glide to their places.
// A slot under the pointer pulses and reports the hover to the cursor through ItemSlotHover. The operations
// are members of CInterface, which owns the slots' state.
#pragma once

#include "engine/GE_Font.h"
#include "world/GameShared.h"

// SlotX of a slot that is not shown.
constexpr double kSlotHidden = -100.0;

// interface.ini sections of the slot rectangles, in item-slot order.
extern const char* const kItemMenuSections[kItemSlots];

// The count text of each slot rolls with its own state.
extern TextEffectState ItemCountTextStates[kItemSlots];
