// A tree of the map: sways under clicks, may hide items that a strong click shakes out, burns under the torch
// and is blown away by a close blast.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"
#include "world/PlacementRecord.h"

class CItems;

enum TreeState : int32_t { TreeStanding = 0, TreeBurning = 1, TreeBurnt = 2, TreeFalling = 3, TreeStump = 4 };

class CTreeItem : public CGameObject {
 public:
  CTreeItem();
  ~CTreeItem() override;

  int Init(int col, int row, int code) override;
  void Update() override;
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;
  bool Burn(int left, int top, int right, int bottom) override;

  int32_t Code = 0;                  // kCodeTree1 .. kCodeTree4
  std::vector<CItems*> HiddenItems;  // not owned: the game loop owns the items
  std::vector<RECT> HitRects;        // relative to the picture's centre once SpritesChosen
  int32_t State = TreeStanding;      // TreeState
  PlacementRecord Placement;
  const SpriteRecord* NormalSprite = nullptr;
  const SpriteRecord* BurntSprite = nullptr;
  const SpriteRecord* StumpSprite = nullptr;
  double Sway = 0;       // sideways sway of the crown, px
  double SwayPower = 0;  // power of the hit that started the sway
  float SwayOffsets[8] = {};
  double SwayTime = 0, SwayTurn = 3, SwayAmplitude = 10, SwayBase = 0;
  double FallSpeed = 0, FallTime = 0, FallY = 0;
  int32_t SwayCount = 1, SwayDir = 1;
  double FadeAlpha = 255;
  double BurntAlpha = 0;
  int32_t StumpMoveX = 0, StumpMoveY = 0;
  double SoundCooldown = 0;  // ticks until a click may sound again
  uint8_t SpritesChosen = 0;

 private:
  // Items still hidden when the tree burns down or is blown away are lost with it.
  void LoseHiddenItems();
};
