// What the walking characters share: the thief, the guard and the worker walk cell to cell along a planned
// path, pick random cells of the inner map, run about while burning, leave when a called-in working time is
// over, and are drawn on the depth layer of their cell. Each kind's own behaviour lives in its own file.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"

// A random frame to start a looping animation on, so that characters side by side do not move in step.
int RandomAnimationFrame(const AnimationRecord& anim);
// Whether a one-shot animation has played its last frame.
bool AnimationEnded(const AnimationRecord& anim);

// The walking state every character keeps.
struct CharacterPath {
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

class CCharacter : public CGameObject, public CharacterPath {
 public:
  // A random free cell of the level's inner area, by the kind's own margins and grid; also empties the path.
  virtual void PickRandomTarget(POINT* out) = 0;
  // Sends the character to a random inner cell of its own kind's choosing.
  void TargetRandomCell();

 protected:
  // One sub-step along the path to the target at speed px per tick, planning the path when it is missing or was
  // planned for another target, and re-planning around characters that stand on the next node.
  void WalkTowardsTarget(double speed, const WalkRules& rules);
  // One sub-step of running about on fire: a random cell is targeted whenever the path was given up or the
  // runner lines up with its target. True once the fire has burnt out.
  bool RunBurning(double& burnTimer);
  // Stands the character on (col, row) of the object grid, facing a random way, with no path; its depth is the
  // cell's moved by moveZ. False, changing nothing, when the cell lies outside the grid.
  bool PlaceCharacter(int col, int row, int32_t moveZ);
  // Counts down a called-in character's working time. Once it is over, a character still inside the map
  // targets an edge cell, stops asking for work and keeps no pending re-plan; the caller then sends it off the
  // map. While every edge cell is taken it answers false and looks again at the next call.
  bool WorkTimeOver(double& workTimer);

 private:
  bool Plan(bool onCharacterGrid);
};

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
