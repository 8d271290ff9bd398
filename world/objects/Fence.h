// A fence: it only blocks cells, and is drawn in vertical strips on several layers so that characters
// walking along it are hidden by the right part of it.
#pragma once

#include <cstdint>

#include "world/GameObject.h"
#include "world/PlacementRecord.h"

class CFence : public CGameObject {
 public:
  int Init(int col, int row, int code) override;
  void Update() override;
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;
  bool Burn(int left, int top, int right, int bottom) override;

  int32_t Code = 0;  // kCodeFence1 .. kCodeFence6
  PlacementRecord Placement;
};
