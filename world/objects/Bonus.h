// A bonus released by a hit on a house, a rock or the lake: it jumps out along a parabola, lands on a free
// cell nearby and waits to be taken; untaken, it blinks, fades and shrinks away. The lake's own kind waits
// until its lake is full again.
#pragma once

#include <cstdint>

#include "engine/SpriteRecords.h"
#include "world/GameObject.h"
#include "world/PlacementRecord.h"
#include "world/objects/Jump.h"

enum BonusState : int32_t { BonusWaiting = 1, BonusJumping = 3 };

// Points of the bonus codes by BonusKind.
extern const int32_t BonusPoints[11];

class CBonus : public CGameObject, public JumpArc {
 public:
  int Init(int col, int row, int code) override;
  void Update() override;
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;
  bool Burn(int left, int top, int right, int bottom) override;
  void FindLandingCell();

  int32_t State = BonusJumping;         // BonusState; 0 counts as waiting, 2 is neither updated nor drawn
  CGameObject* SourceObject = nullptr;  // not owned; set by the creator before Init; may be null
  PlacementRecord Placement;
  int32_t Code = 0;    // kCodeAngryFish .. kCodeDummi7
  int32_t Points = 0;  // paid when taken
  AnimationRecord Animation;
  const SpriteSheet* Sheet = nullptr;
  double Alpha = 0;
  int32_t BlinkDir = 1;
  uint8_t Leaving = 0;      // the angry fish: going away
  double SparkleTimer = 0;  // counted by the game loop
  double TrailTimer = 0;    // counted by the game loop
  double LifeTimer = 0;
  double Scale = 1;
  double BlinkLevel = 0;
  double AnimTimer = 0;
  uint8_t AnimPlaying = 0;
  uint8_t Looping = 0;
  uint8_t StartSoundPlayed = 0;
  double CrawlSpeed = 0;  // turtle: px per tick, negative to the left
};
