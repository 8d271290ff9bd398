/*
 * Holds the start values of the state that map objects and the game loop exchange through plain
 * globals, with no locking.
 */
#include "world/GameShared.h"

#include <cstring>

uint8_t ItemSlotHover[kItemSlots] = {};
RECT CursorHitRect = {};
// Not 0, which is already a valid power.
int32_t HitPower = -1;
int32_t BlastInnerRadius = 150;
int32_t BlastOuterRadius = 300;
uint8_t BonusRequest = 0;
int32_t BonusRequestKind = 0;
int32_t BonusRequestCol = 0, BonusRequestRow = 0;
int32_t BonusesPerObject = 0;
uint8_t SoundEvents[kSoundEventCount] = {};
int32_t GameScore = 0;
int32_t GoldCarried = 0, GoldStolen = 0, SilverCarried = 0, SilverStolen = 0;
int32_t GoldTotal = 0, SilverTotal = 0;
uint8_t GameOver = 0;
uint8_t LevelTimeUp = 0;
double GameFade = 100.0;
double SubStep = 0.0;
double FlyScoreVy = 0.0;
int32_t ThiefSerial = 0;
uint8_t HoverFlag = 0;

// Each flag is one byte, so sizeof covers the whole table.
void ClearSoundEvents() { std::memset(SoundEvents, 0, sizeof SoundEvents); }
