// The flute's elephant herd: seven elephants (the last one small) trumpet, then stampede straight across the
// map from one side and leave with fading sounds. The game loop sweeps the objects under their rectangles.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"
#include "world/PlacementRecord.h"

constexpr int kHerdSize = 7;  // elephant 6 is the small one

class CElephant : public CGameObject {
 public:
  CElephant() = default;
  ~CElephant() override;

  int Init(int col, int row, int code) override;
  void Update() override;
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;
  bool Burn(int left, int top, int right, int bottom) override;

  PlacementRecord Placement;
  std::vector<RECT> HerdRects;                          // screen rectangles of the elephants
  double HerdX[kHerdSize] = {}, HerdY[kHerdSize] = {};  // world points: the game loop's sweep points
  double HerdDepth[kHerdSize] = {};
  AnimationRecord HerdAnims[kHerdSize];
  int32_t HerdCol[kHerdSize] = {}, HerdRow[kHerdSize] = {};
  uint8_t FromRight = 0;  // enters on the right and runs left
  double StartDelay = 127.5;
  uint8_t Trumpeted = 0;
  uint8_t RunSoundPending = 0;
  uint8_t SmallPassed = 0;
  uint8_t SmallSoundStarted = 0;
  uint8_t FadingOut = 0;
  uint8_t SmallFading = 0;
  double StartX = 0;
  double RunVolume = 0, SmallVolume = 0;  // 0..100
  double RunPan = -100, SmallPan = -100;  // -100..100
};
