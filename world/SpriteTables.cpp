/*
 * Defines the storage for the shared sprite tables, which start out empty, and the lookup from
 * item slot to table.
 */
#include "world/SpriteTables.h"

#include <algorithm>

CursorSpriteTable CursorSprites;
ThiefSpriteTable ThiefSprites;
WorkerSpriteTable WorkerSprites;
WorkerSpriteTable Worker2Sprites;
GuardSpriteTable GuardSprites;
EffectSpriteTable EffectSprites;
TreeSpriteTable TreeSprites;
HouseSpriteTable HouseSprites;
RockSpriteTable RockSprites;
LakeSpriteTable LakeSprites;
SpriteRecord FenceSprites[6];
PlacementRecord FencePlacement[6];
TreasureSpriteTable TreasureSprites;
BonusSpriteTable BonusSprites;
BombSpriteTable BombSprites;
ItemSpriteTable PumpSprites, TorchSprites, BoxSprites, HammerSprites, BellSprites, WhistleSprites, SpeakerSprites;
TornadoSpriteTable TornadoSprites;
FluteSpriteTable FluteSprites;
HintSpriteTable HintSprites;
AnimationRecord TreasureSlotSprites[10];

// Entries of derived types are reached through their common base, so only the map and menu parts
// are visible here.
ItemSpriteTable* const ItemSpriteTables[10] = {&BombSprites,    &PumpSprites,    &TorchSprites, &BoxSprites,
                                               &HammerSprites,  &TornadoSprites, &BellSprites,  &WhistleSprites,
                                               &SpeakerSprites, &FluteSprites};

GE_Font GameTextFont;
GE_Font FlyScoreFont;

int32_t WorkerKind = kCodeWorker;

// Frames count from 0: one bar gives frame 0, and 255 bars with NumFrames 9 give 9. The inner max
// keeps the upper bound from falling below the lower one, which std::clamp does not allow.
double PileFrame(int bars, const AnimationRecord& pile) { return std::clamp(bars - 1, 0, std::max(pile.NumFrames, 0)); }
