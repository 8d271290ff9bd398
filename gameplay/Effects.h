// The game's short-lived visual effects: leaves and birds off a struck tree, burning and blasted foliage,
// house and rock debris, dust along a hit building, the lake splash, sparks of a burning character, sparkles
// around items and bonuses, and the bomb's smoke and flash. Each effect kind emits a fixed recipe of particles
// into the process-wide lists below; CGameParticles moves, retires and draws them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GE_Particles.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"
#include "world/PlacementRecord.h"

enum EffectKind : int32_t {
  kEffectTreeLeaves = 1,
  kEffectTreeBurnLeaves1 = 2,  // .. 5: tree kinds 1 to 4
  kEffectTreeBurnLeaves4 = 5,
  kEffectTreeBlastLeaves1 = 6,  // .. 9: tree kinds 1 to 4
  kEffectTreeBlastLeaves4 = 9,
  kEffectHousePieces1 = 10,  // 10 + 2 (K - 1): standing house of kind K; one more: the ruined house
  kEffectHousePieces5Ruined = 19,
  kEffectRockPieces = 20,
  kEffectHouseDust = 21,
  kEffectObjectDust = 22,
  kEffectRockDust = 23,
  kEffectLakeSplash = 24,
  kEffectFireSparks = 25,
  kEffectDropSparkles = 26,
  kEffectIdleSparkles = 27,
  kEffectTrailSparkles = 28,
  kEffectExplosion = 29,
};

constexpr int kTreeKinds = 4;
constexpr int kHouseKinds = 5;
constexpr int kDebrisPieces = 3;

// The lists exist for the whole run, so the game loop may ask whether one is empty while no effects object
// exists.
extern ParticleList LeafList;
extern ParticleList BirdList;
extern ParticleList BurnLeafList[kTreeKinds];
extern ParticleList BlastLeafList[kTreeKinds];
extern ParticleList HousePieceList[kHouseKinds][kDebrisPieces];
extern ParticleList RockPieceList[kDebrisPieces];
extern ParticleList DustList;
extern ParticleList SplashList;
extern ParticleList FireSparkList;
extern ParticleList DropSparkleList;
extern ParticleList IdleSparkleList;
extern ParticleList TrailSparkleList;
extern ParticleList SmokeList;
extern ParticleList LightFieldList;

// Further strong tree hits that release no birds. Kept for the whole run, never reset between levels.
extern int32_t BirdCooldown;

class CGameParticles : public CBase {
 public:
  CGameParticles() = default;
  ~CGameParticles() override = default;

  // Rebuilds the engine's trig tables; the arguments are ignored. Always 0.
  int Init(int a, int b, int c) override;
  // One sub-step of SubStep ticks for every list, then the animations advance by the same time.
  void Update() override;
  // With RenderPass set, queues every particle; with it clear, only advances the animations by SubStep.
  void Render() override;

  // Empties every list and frees its storage.
  static void Clear();

  // Emits one effect of kind 1..29 at world point (x, y); other kinds do nothing. placement and rects are the
  // struck object's effect shape (its placement and its hit rectangles, centred on its picture); the kinds
  // that need one of them emit nothing without it.
  void Spawn(int kind, int power, double x, double y, int layer, const PlacementRecord* placement,
             const std::vector<RECT>* rects);
};
