// The cat thief: waits off the map, walks in from an edge cell to the bar the game loop chose for it, takes it
// and carries it off the map, where the bar is stolen. Clicks startle, knock down or throw it off; blasts throw
// it off or send it running; the pump floats it away; the torch makes it run about burning. A thief that has
// left the map re-enters from a new edge cell after a short wait. Also the path walking and the random inner
// cell that the guard and the worker share with it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/SpriteRecords.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"

class CTreasures;

// ---- Shared by the walking characters ----

// A random frame to start a looping animation on, so that characters side by side do not move in step.
int RandomAnimationFrame(const AnimationRecord& anim);
// Whether a one-shot animation has played its last frame.
bool AnimationEnded(const AnimationRecord& anim);

// The walking fields of one character, by reference.
struct CharacterWalk {
  CGameObject& Self;
  int32_t& CellCol;
  int32_t& CellRow;
  int32_t& TargetCol;
  int32_t& TargetRow;
  int32_t& PathGoalCol;
  int32_t& PathGoalRow;
  int32_t& Direction;
  int32_t& PathIndex;
  uint8_t& NeedsNewPath;
  std::vector<POINT>& Path;
};

// The walking state every character keeps, handed to the shared walking helpers by Walk.
struct CharacterPath {
  CharacterWalk Walk(CGameObject& self) {
    return CharacterWalk{self,        CellCol,   CellRow,   TargetCol,    TargetRow, PathGoalCol,
                         PathGoalRow, Direction, PathIndex, NeedsNewPath, Path};
  }

  int32_t CellCol = 0, CellRow = 0;
  int32_t TargetCol = 0, TargetRow = 0;
  int32_t PathGoalCol = 0, PathGoalRow = 0;
  int32_t Direction = 0;  // degrees 0, 45 .. 315
  int32_t PathIndex = 0;
  uint8_t NeedsNewPath = 0;
  std::vector<POINT> Path;  // planned cells without the start cell
};

struct WalkRules {
  bool PlanOnCharacterGrid = false;    // first search on the character grid instead of the occupancy grid
  bool ClearOwnCellOnFailure = false;  // a failed first search frees the walker's cell in the occupancy grid
  const int32_t* FollowCol = nullptr;  // at every node the target becomes this cell (a chased thief's)
  const int32_t* FollowRow = nullptr;
};

// One sub-step along the path to the target at speed px per tick, planning the path when it is missing or was
// planned for another target, and re-planning around characters that stand on the next node.
void WalkTowardsTarget(const CharacterWalk& walk, double speed, const WalkRules& rules);

// Sends a character to a random inner cell of its own kind's choosing.
template <class Character>
void TargetRandomCell(Character& c) {
  POINT p{c.TargetCol, c.TargetRow};
  c.PickRandomTarget(&p);
  c.TargetCol = p.x;
  c.TargetRow = p.y;
}

// One sub-step of running about on fire: retarget picks a random cell whenever the path was given up or the
// runner lines up with its target. True once the fire has burnt out.
bool RunBurning(const CharacterWalk& walk, double& burnTimer, const std::function<void()>& retarget);

// Stands a character on (col, row) of the object grid, facing a random way, with no path; its depth is the
// cell's moved by moveZ. False, changing nothing, when the cell lies outside the grid.
bool PlaceCharacter(const CharacterWalk& walk, int col, int row, int32_t moveZ);

// Counts down a called-in character's working time. Once it is over, a character still inside the map targets
// an edge cell, stops asking for work and keeps no pending re-plan; the caller then sends it off the map. While
// every edge cell is taken it answers false and looks again at the next call.
bool WorkTimeOver(const CharacterWalk& walk, double& workTimer);

// A random cell of the level's inner area (15% off every side, topMargin more off the top) that is free in
// grid; a bounded number of draws, then the fallback cell.
POINT PickInnerCell(int topMargin, const uint8_t* grid, POINT fallback);

// A hit area moved by a placement's offsets, saturating: both come from the definition files.
RECT OffsetArea(RECT area, int32_t dx, int32_t dy);

// Sheet index of a facing in an eight-direction set (left, right, up, down, dl, dr, ul, ur) and a
// four-direction set (dl, dr, ul, ur).
int DirectionIndex8(int degrees);
int DirectionIndex4(int degrees);

// Makes a screen rectangle relative to a character's sprite origin, each coordinate truncated: hit, pump and
// torch areas are given relative to it.
RECT RelativeToSprite(const CGameObject& o, int left, int top, int right, int bottom);

// Where a character is drawn this pass: its sprite origin moved by the placement, the depth layer of its cell
// (which also becomes its Depth), and whether the pass shows the sprites or only advances their animations.
struct CharacterSpot {
  CharacterSpot(CGameObject& self, const PlacementRecord& place, int32_t cellCol, int32_t cellRow);
  void Draw(const SpriteSheet& sheet, AnimationRecord& anim, bool loop, bool forward = true) const {
    DrawOnLayer(Layer, sheet, anim, loop, forward);
  }
  void DrawOnLayer(int layer, const SpriteSheet& sheet, AnimationRecord& anim, bool loop, bool forward = true) const;
  // The birds that circle a knocked-down character's head, rise px above the origin.
  void DrawBirds(AnimationRecord& birds, double rise) const;

  CGameObject& Self;
  double FrameTime;
  bool Visible;
  double X, Y;
  int Layer;
};

// ---- The thief ----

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

class CThief : public CGameObject, public CharacterPath {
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
  // A random free cell of the level's inner area; also empties the path.
  void PickRandomTarget(POINT* out);
  // Back to waiting off the map at a new edge cell.
  void Reset();
  // Sets the target to a random edge cell of the side and keeps the side used; a full band asks again at the
  // next update.
  void TargetEdge(int side);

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
