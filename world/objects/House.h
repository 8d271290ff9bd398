// A house of the map: a strong click makes it bounce and collapse into its ruin; every accepted hit may ask
// the game loop for a bonus. The ruin of house 2 shows a pair of eyes now and then.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"
#include "world/PlacementRecord.h"

enum HouseState : int32_t { HouseStanding = 0, HouseDestroyed = 1 };

class CHouseItem : public CGameObject {
 public:
  int Init(int col, int row, int code) override;
  void Update() override;
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;
  bool Burn(int left, int top, int right, int bottom) override;

  int32_t Code = 0;        // kCodeHouse1 .. kCodeHouse5R
  double ShakeOffset = 0;  // lift of the picture by the bounce, px
  int32_t State = HouseStanding;
  PlacementRecord Placement;
  std::vector<RECT> HitRects;  // centred on the first hit
  const SpriteRecord* NormalSprite = nullptr;
  const SpriteRecord* DestroyedSprite = nullptr;
  AnimationRecord EyesAnim;
  double ShakeAngle = 0;
  int32_t ShakePhase = 0;
  double FadeAlpha = 255;
  double DestroyedAlpha = 0;
  uint8_t Collapsing = 0;  // the first bounce has ended; never cleared
  uint8_t EyesHold = 0;    // the eyes stay on their first frame
  double EyesHoldTimer = 0;
  double EyesBlinkTimer = 0;
  uint8_t RectsCentred = 0;
};
