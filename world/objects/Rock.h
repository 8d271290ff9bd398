// A rock: bounces like a house under strong clicks, may release bonuses on the strongest, and crumbles into
// its ruin only when a blast strikes it close by. It answers the pick test so that it hides pickups behind it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"
#include "world/PlacementRecord.h"

enum RockState : int32_t { RockStanding = 0, RockRuined = 1 };

class CRockItem : public CGameObject {
 public:
  int Init(int col, int row, int code) override;
  void Update() override;
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;
  bool Burn(int left, int top, int right, int bottom) override;

  int32_t Code = 0;  // kCodeRock1 .. kCodeRock3
  double ShakeOffset = 0;
  int32_t State = RockStanding;
  PlacementRecord Placement;
  std::vector<RECT> HitRects;  // centred on the first render
  const SpriteRecord* NormalSprite = nullptr;
  const SpriteRecord* RuinSprite = nullptr;
  double ShakeAngle = 0;
  int32_t ShakePhase = 0;
  double FadeAlpha = 255;
  double RuinAlpha = 0;
  uint8_t Collapsing = 0;  // the first bounce of some hit has ended
  uint8_t Blasted = 0;     // a blast inside BlastInnerRadius reached it: it crumbles
  uint8_t SpritesChosen = 0;
};
