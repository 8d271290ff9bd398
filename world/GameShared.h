// Globals shared by the map objects, the game loop, the cursor, the in-game interface, the menu and the
// editor. They live in the world layer because the map objects below the game loop read and raise them.
// Add a global here only when more than one of those layers uses it.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"
#include "world/LevelObjectCode.h"

// Item slots: the order of every per-item table of the game.
enum ItemSlot : int32_t {
  kSlotBomb = 0,
  kSlotPump = 1,
  kSlotTorch = 2,
  kSlotBox = 3,
  kSlotHammer = 4,
  kSlotTornado = 5,
  kSlotBell = 6,
  kSlotWhistle = 7,
  kSlotSpeaker = 8,
  kSlotFlute = 9,
  kItemSlots = 10
};
// The level object code of each slot's item.
inline constexpr int32_t kItemSlotCodes[kItemSlots] = {kCodeBomb,    kCodePump, kCodeTorch,   kCodeBox,     kCodeHammer,
                                                       kCodeTornado, kCodeBell, kCodeWhistle, kCodeSpeaker, kCodeFlute};
// The slot of an item code; -1 for a code that is no item.
constexpr int SlotOfItemCode(int code) {
  for (int slot = 0; slot < kItemSlots; ++slot)
    if (kItemSlotCodes[slot] == code) return slot;
  return -1;
}

extern uint8_t ItemSlotHover[kItemSlots];  // pointer strictly inside a slot that holds an item

// The pointer's hit rectangle on screen and the power of a hit released this frame (0..63, -1 for none).
extern RECT CursorHitRect;
extern int32_t HitPower;

// The bomb's two radii in pixels, read by every Explode.
extern int32_t BlastInnerRadius;  // 150
extern int32_t BlastOuterRadius;  // 300

// A hit or exploded object asks the game loop for a bonus at a cell.
extern uint8_t BonusRequest;
extern int32_t BonusRequestKind;  // a bonus code
extern int32_t BonusRequestCol, BonusRequestRow;
extern int32_t BonusesPerObject;  // most bonuses one house or rock may drop

// Hit and destruction sounds raised by the objects and played by the game loop, one flag per event. The
// scenery's flags come first, in the order of which one sound wins; the characters' each play.
enum SoundEvent : int32_t {
  kEventHouseDestroyed1 = 0,  // .. 4, by HouseKind
  kEventHouseHitHard1 = 5,    // .. 9, by HouseKind
  kEventRockDestroyed = 10,
  kEventRockHit = 11,
  kEventTreeDestroyed = 12,
  kEventTreeHitEasy = 13,
  kEventTreeHitNormal = 14,
  kEventTreeHitHard = 15,
  kEventBirds = 16,  // birds fly up from a hard tree hit: only sounds along with it
  kEventThiefFall = 18,
  kEventThiefHitEasy = 19,
  kEventThiefHitNormal = 20,
  kEventThiefHitHard = 21,
  kEventGuardFall = 22,
  kEventGuardHitEasy = 23,
  kEventGuardHitNormal = 24,
  kEventGuardHitHard = 25,
  kEventWorkerFall = 26,
  kEventWorkerHitEasy = 27,
  kEventWorkerHitHard = 28,
  kSoundEventCount = 29
};
extern uint8_t SoundEvents[kSoundEventCount];
void ClearSoundEvents();

// The game's score and the level's results.
extern int32_t GameScore;
extern int32_t GoldCarried, GoldStolen, SilverCarried, SilverStolen;  // recounted by the piles each sub-step
extern int32_t GoldTotal, SilverTotal;
extern uint8_t GameOver;
extern uint8_t LevelTimeUp;  // the countdown reached 0
extern double GameFade;      // 0 dark .. 100 full light
extern double SubStep;       // ticks of the sub-step being run
extern double FlyScoreVy;    // vertical speed of every floating score
extern int32_t ThiefSerial;  // thieves created so far in this level

// Where the in-game panels and the menu let MenuButton report a hovered button; the cursor reads it.
extern uint8_t HoverFlag;
