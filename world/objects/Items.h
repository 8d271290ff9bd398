// One of the ten usable items on the map: lying from the start, or hidden in a tree until a strong hit pops
// it out and it jumps to a free cell near the tree.
#pragma once

#include <cstdint>

#include "engine/SpriteRecords.h"
#include "world/GameObject.h"
#include "world/PlacementRecord.h"
#include "world/objects/Jump.h"

enum ItemState : int32_t { ItemLying = 0, ItemHidden = 2, ItemJumping = 3 };

class CItems : public CGameObject, public JumpArc {
 public:
  int Init(int col, int row, int code) override;
  void Update() override;
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;
  bool Burn(int left, int top, int right, int bottom) override;
  // Copies the kind's animation, sheet and placement and prepares the jump; run by the first Update.
  void SetupKind();
  void FindLandingCell();

  int32_t State = ItemLying;  // ItemState; not set by Init: the builder, the tree hiding and the tree hit set it
  int32_t Code = 0;           // an item code
  CGameObject* SourceObject = nullptr;  // not owned: the tree hiding it, null on the map
  PlacementRecord Placement;
  int32_t HomeCol = 0, HomeRow = 0;
  uint8_t SetUp = 0;
  AnimationRecord Animation;
  const SpriteSheet* Sheet = nullptr;
  double Alpha = 0;
  double TrailTimer = 0;  // counted by the game loop
  uint8_t StartSoundPlayed = 0;
};
