// The process-wide sprite tables: every picture, strip, animation definition, placement and tuning number of
// the map objects, the game cursor, the hints and the shared effects, one table per class or group. Map objects
// only read them (and copy the animation record they play); the gameplay's CInitGame writes them.
// Eight-direction sets are indexed left, right, up, down, down-left, down-right, up-left, up-right; four-direction
// sets down-left, down-right, up-left, up-right.
#pragma once

#include <cstdint>

#include "engine/GE_Font.h"
#include "engine/SpriteRecords.h"
#include "platform/wintypes.h"
#include "world/LevelObjectCode.h"
#include "world/PlacementRecord.h"

constexpr int kDirections8 = 8;
constexpr int kDirections4 = 4;

// Cursor strips in the order their animations are read from the definitions.
enum CursorSpriteIndex : int32_t {
  CursorInterface,
  CursorNoAction,
  CursorHit,
  CursorGetItem,
  CursorItemBomb,
  CursorItemPump,
  CursorItemPumpStart,
  CursorItemTorch,
  CursorItemTorchStart,
  CursorItemBox,
  CursorItemBoxStart,
  CursorItemHammer,
  CursorItemHammerStart,
  CursorItemTornado,
  CursorItemBell,
  CursorItemBellStart,
  CursorItemWhistle,
  CursorItemWhistleStart,
  CursorItemSpeaker,
  CursorItemSpeakerStart,
  CursorItemFlute,
  CursorItemFluteStart,
  kCursorSpriteCount
};

struct CursorSpriteTable {
  SpriteSheet Strips[kCursorSpriteCount];
  AnimationRecord Anims[kCursorSpriteCount];
  SpriteRecord Power;
  SpriteRecord PowerEmpty;
};

struct ThiefSpriteTable {
  SpriteSheet Attention[kDirections8], Walk[kDirections8], Run[kDirections8];
  SpriteSheet Take[kDirections8], Take2[kDirections8], Carry[kDirections8], Carry2[kDirections8];
  SpriteSheet Pumping, ShellShocked, Fall, Fly;
  AnimationRecord AttentionAnim, WalkAnim, RunAnim, TakeAnim, CarryAnim;
  AnimationRecord PumpingAnim, ShellShockedAnim, FallAnim, FlyAnim;
  PlacementRecord Placement;
};

struct WorkerSpriteTable {
  SpriteSheet Stand[kDirections4], Walk[kDirections8], Take[kDirections8], Carry[kDirections8], Carry2[kDirections8];
  SpriteSheet Firing[kDirections8], Attention[kDirections4];
  SpriteSheet ShellShocked, Fall;
  AnimationRecord StandAnim, CarryAnim, TakeAnim, WalkAnim, FiringAnim, AttentionAnim, FallAnim, ShellShockedAnim;
  PlacementRecord Placement;
  double WalkSpeed = 0, CarrySpeed = 0, FiringSpeed = 0;  // pixels per tick
  RECT HitRect{0, 0, 0, 0};                               // relative to the anchor
};

struct GuardSpriteTable {
  SpriteSheet Attack[kDirections8], Attention[kDirections4], Firing[kDirections8], Run[kDirections8];
  SpriteSheet Stand[kDirections4], Sleep[kDirections4], ToSleep[kDirections4];
  SpriteSheet ShellShocked, Fall, Zzz;
  AnimationRecord AttackAnim, AttentionAnim, FiringAnim, RunAnim, ShellShockedAnim, FallAnim;
  AnimationRecord StandAnim, SleepAnim, ToSleepAnim, ZzzAnim;
  PlacementRecord Placement;
  double RunSpeed = 0, FiringSpeed = 0;
  RECT HitRect{0, 0, 0, 0};
};

struct EffectSpriteTable {
  SpriteSheet BirdCircle, Dust, Spark, BonusStar;
  AnimationRecord BirdCircleAnim, DustAnim, SparkAnim, BonusStarAnim;
};

struct TreeSpriteTable {
  SpriteRecord Normal[4], Burned[4], Stump[4];
  PlacementRecord Placement[4];
  SpriteSheet Leaf, Bird, MuchLeafs[4];
  AnimationRecord LeafAnim, BirdAnim, MuchLeafsAnim;
};

// Houses 36-40 are the mirrored pictures of houses 31-35 and share their debris.
struct HouseSpriteTable {
  SpriteRecord Normal[5], Destroyed[5], Mirrored[5], MirroredDestroyed[5];
  PlacementRecord Placement[5], MirroredPlacement[5];
  SpriteSheet Debris[5][3], Eyes;
  AnimationRecord DebrisAnim[3], EyesAnim;
};

struct RockSpriteTable {
  SpriteRecord Normal[3], Exploded[3];
  PlacementRecord Placement[3];
  SpriteSheet Debris[3];
  AnimationRecord DebrisAnim[3];
};

struct LakeSpriteTable {
  SpriteSheet Lake[4], Splash, Bubble;
  AnimationRecord LakeAnim[4], SplashAnim, BubbleAnim;
  PlacementRecord Placement[4];
};

struct TreasureSpriteTable {
  SpriteSheet GoldLeft, SilverLeft, GoldBars, SilverBars;
  AnimationRecord GoldLeftAnim, SilverLeftAnim, GoldBarAnim, SilverBarAnim;  // the bar animations: pile templates
  PlacementRecord GoldLeftPlacement, SilverLeftPlacement, GoldBarPlacement, SilverBarPlacement;
};

// The bonus codes by BonusKind.
constexpr int kBonusKinds = 11;
struct BonusSpriteTable {
  SpriteSheet Strips[kBonusKinds];
  AnimationRecord Anims[kBonusKinds];
  PlacementRecord Placements[kBonusKinds];
};

struct ItemSpriteTable {
  SpriteSheet InMap, InMenu;
  AnimationRecord InMapAnim, InMenuAnim;
  PlacementRecord Placement;
};
struct BombSpriteTable : ItemSpriteTable {
  SpriteSheet Smoke, LightField;
  AnimationRecord BombAnim, LightFieldAnim;  // BombAnim plays the smoke strip
};
struct TornadoSpriteTable : ItemSpriteTable {
  SpriteSheet GoInMap;  // the released tornado
  AnimationRecord GoInMapAnim;
};
struct FluteSpriteTable : ItemSpriteTable {
  SpriteSheet ElephantRun;
  AnimationRecord ElephantRunAnim;
  PlacementRecord ElephantPlacement;
  double ElephantRunSpeed = 0;
};

constexpr int kHintPictures = 16;
struct HintSpriteTable {
  SpriteSheet Arrow, ThiefArrowLeft, ThiefArrowRight;
  AnimationRecord ArrowAnim, ThiefArrowLeftAnim, ThiefArrowRightAnim;
  SpriteRecord Pictures[kHintPictures];
};

extern CursorSpriteTable CursorSprites;
extern ThiefSpriteTable ThiefSprites;
extern WorkerSpriteTable WorkerSprites;   // kCodeWorker
extern WorkerSpriteTable Worker2Sprites;  // kCodeWorker2: other textures, the same numbers
extern GuardSpriteTable GuardSprites;
extern EffectSpriteTable EffectSprites;
extern TreeSpriteTable TreeSprites;
extern HouseSpriteTable HouseSprites;
extern RockSpriteTable RockSprites;
extern LakeSpriteTable LakeSprites;
extern SpriteRecord FenceSprites[6];
extern PlacementRecord FencePlacement[6];
extern TreasureSpriteTable TreasureSprites;
extern BonusSpriteTable BonusSprites;
extern BombSpriteTable BombSprites;
extern ItemSpriteTable PumpSprites, TorchSprites, BoxSprites, HammerSprites, BellSprites, WhistleSprites,
    SpeakerSprites;
extern TornadoSpriteTable TornadoSprites;
extern FluteSpriteTable FluteSprites;
extern HintSpriteTable HintSprites;
// Per treasure slot, a copy of the gold or silver pile template for the slot's kind.
extern AnimationRecord TreasureSlotSprites[10];
// The pile strip's frame for a number of bars (at least 1): one frame per bar, and its last frame for more bars
// than it has pictures, as a pack may hold up to 255.
double PileFrame(int bars, const AnimationRecord& pile);

// The item tables in item-slot order: bomb, pump, torch, box, hammer, tornado, bell, whistle, speaker, flute.
extern ItemSpriteTable* const ItemSpriteTables[10];

extern GE_Font GameTextFont;  // message letters and in-game texts
extern GE_Font FlyScoreFont;  // floating scores

// kCodeWorker or kCodeWorker2: which worker table (and voice set) every worker of the level uses.
extern int32_t WorkerKind;
