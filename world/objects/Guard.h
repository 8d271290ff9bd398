// The guard dog: stands about and, when rested, is sent by the game loop after a thief that takes or carries a
// bar within its sight; reaching it, it attacks, and the thief drops its bar and runs off the map. Idle guards
// fall asleep. Clicks startle it (and put it on alert) or knock it down, blasts do the same, the torch sets it
// burning. Guards called in by the whistle or the bell stay awake and leave after their working time.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"
#include "platform/wintypes.h"
#include "world/objects/Character.h"

class CThief;

enum class GuardState : int32_t {
  Attack = 0,
  Startled = 1,
  Burning = 2,
  Chase = 3,  // after ChasedThief when ChasingThief is set, otherwise to a random cell
  Stunned = 4,
  Stand = 5,
  Asleep = 6,
  FallAsleep = 7,
  Fall = 8,
  Leave = 9,  // a called-in guard walking off the map
};

class CGuard : public CCharacter {
 public:
  CGuard() = default;
  ~CGuard() override = default;

  // 0; 1 when the cell lies outside the object grid.
  int Init(int col, int row, int code) override;
  void Update() override;
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;  // always true
  bool Burn(int left, int top, int right, int bottom) override;

  // Three to seven seconds until it falls asleep.
  void ResetSleepTimer();
  // Woken or startled by a light hit or the speaker: awake for a new while, ready at once, and on alert.
  void Startle();
  void PickRandomTarget(POINT* out) override;

  GuardState State = GuardState::Stand;
  uint8_t ChasingThief = 0;
  double SleepTimer = 0;
  uint8_t Alert = 0;  // sees twice as far and also chases thieves walking to a bar
  int32_t AlertAttacksLeft = 0;
  double AlertTimer = 0;
  double SightRadius = 0;         // px
  double RestTimer = 0;           // ticks before it asks for a thief again
  CThief* ChasedThief = nullptr;  // not owned
  RECT HitRect{0, 0, 0, 0};       // relative to the sprite origin
  uint8_t CalledIn = 0;
  double WorkTimer = 0;
  AnimationRecord AttackAnim, AttentionAnim, FiringAnim, RunAnim, ShellShockedAnim, StandAnim, SleepAnim, ToSleepAnim,
      FallAnim, BirdsAnim, ZzzAnim;
  // Named apart from CGameObject::RunSpeed, which only the elephant herd uses.
  double ChaseSpeed = 0, FiringSpeed = 0;  // px per tick
  double SparkTimer = 0;                   // counted down by the game loop while burning
  double StunTimer = 0;
  double BurnTimer = 0;

 private:
  // Back to standing on its own cell, sleepiness restarted.
  void Stop();
  void StartAlert();
  void EdgeCheck();
  void TargetOwnCell();
};
