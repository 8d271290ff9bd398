// The lake: every click knocks water out of it and it slowly refills; it is drawn in four sizes with a
// cross-fade between them, and bubbles now and then. Hit at its third size after a complete refill, it
// releases its own bonus and pays 1000 points.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"

class CLakeItem : public CGameObject {
 public:
  int Init(int col, int row, int code) override;
  void Update() override;
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;
  bool Burn(int left, int top, int right, int bottom) override;

  int32_t Code = kCodeLake1;          // current size, kCodeLake1 (largest) .. kCodeLake4
  int32_t PreviousCode = kCodeLake1;  // the size fading out; Code when no fade runs
  std::vector<RECT> SizeHitRects[4];  // by LakeSize, centred on their animation frames
  double WaterLevel = 100;            // 0..100
  AnimationRecord SizeAnims[4];
  AnimationRecord BubbleAnim;
  double OldAlpha = 0;
  double NewAlpha = 255;
  double SpeedAppear = 1, SpeedDisappear = 1;
  double BubbleTimer = 0;
  double BubbleX = 0, BubbleY = 0;  // from the drawing point
  uint8_t BonusReady = 1;           // may release its bonus; set again when full
  uint8_t Bubbling = 0;
};
