// The released tornado: it wanders along short random paths over free cells, grows while it lives and
// shrinks away at the end. The game loop sweeps the objects under its effect rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"
#include "world/PlacementRecord.h"

// Live tornadoes: the first starts the looping tornado sound, the last one destroyed stops it.
extern int32_t TornadoCount;
// Live tornadoes and elephant herds together; the game loop reads it.
extern int32_t MovingEffectCount;

class CTornado : public CGameObject {
 public:
  CTornado() = default;
  ~CTornado() override;

  int Init(int col, int row, int code) override;
  void Update() override;
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;
  bool Burn(int left, int top, int right, int bottom) override;

  PlacementRecord Placement;
  int32_t CellCol = 0, CellRow = 0;
  int32_t TargetCol = 0, TargetRow = 0;
  RECT EffectRect{0, 0, 0, 0};  // screen pixels, 140 x 140 around the tornado
  int32_t ThievesHit = 0;       // counted by the game loop
  uint8_t Ending = 0;
  double Scale = 1;
  int32_t PathIndex = 0;
  AnimationRecord Animation;
  double Alpha = 255;
  double LifeTimer = 1020;
  std::vector<POINT> Path;  // cells to walk, without the start cell
};
