// The worker (the hero or his friend, by WorkerKind): idle until the game loop sends it to a bar lying loose on
// the map, it fetches the bar, carries it back to its pile and puts it down, then walks to a random cell. Clicks
// and blasts make it recoil or knock it down, the torch sets it burning; each makes it drop a bar it holds,
// keeping its claim so that it goes back for it. Workers called in by the bell leave after their working time.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"
#include "platform/wintypes.h"
#include "world/objects/Character.h"

class CTreasures;
struct WorkerSpriteTable;

enum class WorkerState : int32_t {
  Idle = 0,
  Walk = 1,  // to a claimed bar or a random cell
  Take = 2,
  Drop = 3,  // putting the bar on its pile
  CarryBack = 4,
  Fall = 5,
  Stunned = 6,
  Recoil = 7,
  Burning = 8,
  Leave = 9,  // a called-in worker walking off the map
};

class CWorker : public CCharacter {
 public:
  CWorker() = default;
  ~CWorker() override = default;

  // 0; 1 when the cell lies outside the object grid.
  int Init(int col, int row, int code) override;
  void Update() override;
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;  // always true
  bool Burn(int left, int top, int right, int bottom) override;

  // The target and the bar's cell; the worker no longer wants a target and forgets its path.
  void SetTarget(int col, int row);
  // Gives up its claim; a bar being taken or carried is put down at its cell, claimed again to go back for.
  void DropBar();
  void PickRandomTarget(POINT* out) override;

  WorkerState State = WorkerState::Idle;
  CTreasures* Pile = nullptr;  // not owned
  int32_t BarIndex = 0;
  RECT HitRect{0, 0, 0, 0};  // relative to the sprite origin
  int32_t BarCol = 0, BarRow = 0;
  uint8_t CalledIn = 0;
  double WorkTimer = 0;
  AnimationRecord StandAnim, CarryAnim, WalkAnim, TakeAnim, FiringAnim, AttentionAnim, ShellShockedAnim, FallAnim,
      BirdsAnim;
  double WalkSpeed = 0, CarrySpeed = 0, FiringSpeed = 0;  // px per tick
  double SparkTimer = 0;                                  // counted down by the game loop while burning
  double StunTimer = 0;
  double BurnTimer = 0;
  uint8_t ReturnToBar = 0;  // it dropped its bar and goes back for it

 private:
  void TargetOwnCell();
  // The bar this worker was sent for, still lying loose where it was sent and claimed.
  bool HoldsClaim();
};

// The sprite table of the level's workers: the friend's pictures unless WorkerKind is kCodeWorker.
const WorkerSpriteTable& CurrentWorkerSprites();
