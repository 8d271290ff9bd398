// The cat thief: waits off the map, walks in from an edge cell to the bar the game loop chose for it, takes it
// and carries it off the map, where the bar is stolen. Clicks startle, knock down or throw it off; blasts throw
// it off or send it running; the pump floats it away; the torch makes it run about burning. A thief that has
// left the map re-enters from a new edge cell after a short wait.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"
#include "platform/wintypes.h"
#include "world/objects/Character.h"

class CTreasures;

enum class ThiefState : int32_t {
  Attention = 0,    // startled by a weak click
  WaitToEnter = 1,  // off the map
  WalkToBar = 2,
  Take = 3,
  Carry = 4,
  RunAway = 5,  // to an edge cell without a bar
  FlyOut = 6,   // thrown off in a straight line
  Fall = 7,
  Stunned = 8,
  Pumped = 9,
  Burning = 10,
};

class CThief : public CCharacter {
 public:
  // The first thief reads the speeds and hit rectangles every thief shares; the last one frees them.
  CThief();
  ~CThief() override;
  CThief(const CThief&) = delete;  // the instance count owns the shared configuration
  CThief& operator=(const CThief&) = delete;

  // Chooses its own entry cell at the map's edge; col and row are ignored. 0, or 1 when no edge cell is free.
  int Init(int col, int row, int code) override;
  void Update() override;
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  // False while flying out or pumped; true otherwise, also when the blast was too far to matter.
  bool Explode(int x, int y) override;
  bool Burn(int left, int top, int right, int bottom) override;

  // The target and the bar's cell; the thief no longer wants a target.
  void SetTarget(int col, int row);
  // A bar being taken or carried is put down at the thief's cell. Pile and BarIndex stay.
  void DropBar();
  // A screen point: true when it lies on the thief and the thief was inflated.
  bool Pump(int x, int y);
  void PickRandomTarget(POINT* out) override;
  // Back to waiting off the map at a new edge cell.
  void Reset();
  // Sets the target to a random edge cell of the side and keeps the side used; a full band asks again at the
  // next update.
  void TargetEdge(int side);
  // Puts down any bar and runs off to a random edge cell. With keepExitSide the side a later carry leaves by
  // stays as it was; otherwise it becomes the new target's side.
  void RunOff(bool keepExitSide);

  // Shared by every thief: speeds in px per tick and the hit and pump areas relative to the sprite origin.
  static int InstanceCount;
  static double VWalk, VRun, VCarry, VFiring, VFalling, VFlyOut;
  static std::vector<RECT> ThiefRects;

  ThiefState State = ThiefState::WaitToEnter;
  CTreasures* Pile = nullptr;  // not owned: pile of the bar aimed at or held
  int32_t BarIndex = 0;
  int32_t BarCol = 0, BarRow = 0;
  int32_t ExitSide = -1;  // side of the last edge target, -1 to let the edge pick choose
  AnimationRecord RunAnim, AttentionAnim, CarryAnim, WalkAnim, TakeAnim, PumpingAnim, ShellShockedAnim, FlyAnim,
      FallAnim, BirdsAnim;
  double SparkTimer = 0;  // counted down and re-armed by the game loop while burning
  int32_t ObjectCode = 0;
  double EnterTimer = 0;
  double StunTimer = 0;
  double BurnTimer = 0;
  uint8_t Flying = 0;
  uint8_t Rising = 0;
  double Speed = 0;
  uint8_t ComesBack = 0;  // after a stun it goes straight back to stealing
  double FlyAngle = 0;    // radians
  uint8_t TakeSoundArmed = 0;

 private:
  // Keeps a thief on its way off the map aimed at an edge cell; true once it stands outside the map or on its
  // exit cell.
  bool ReachedExit();
  // Neither the pump nor the torch takes a thief that burns, runs off, floats away or lies knocked down.
  bool BeyondPumpAndTorch() const;
  bool RectOnThief(int left, int top, int right, int bottom) const;
  void FlyOff();
  void RollComesBack();
  void PlayTakeSound();
};
