// The object model of the game side: every screen object and map object is a CBase with one life cycle of
// four virtual operations; map objects are CGameObjects, which add a world position, a draw depth, their fine
// cell, the flags the game loop reads, their ObjectType and the reactions to the player's actions.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GE_Input.h"
#include "engine/GE_Particles.h"
#include "engine/GE_Render.h"
#include "platform/wintypes.h"
#include "world/LevelObjectCode.h"
#include "world/PlacementRecord.h"

// 1 while the game loop's render pass lets objects queue their sprites; 0 while it calls Render once per
// sub-step only to advance animations.
extern uint8_t RenderPass;

enum class ObjectType : int32_t {
  None = 0,  // message letters set no type
  Tree = 1,
  House = 2,
  Rock = 3,
  Lake = 4,
  Fence = 5,
  Treasures = 6,
  Item = 7,
  Thief = 8,
  Guard = 9,
  Worker = 10,
  Bonus = 11,
  Tornado = 12,
  Elephant = 13,
};

class CBase : public GE_Particles, public GE_Physics, public GE_Input {
 public:
  CBase() = default;
  virtual ~CBase() = default;

  // Screens ignore the three integers and answer 0 or E_FAIL; map objects read column, row and code.
  virtual int Init(int a, int b, int c) = 0;
  // Screens: one frame. Map objects: one sub-step.
  virtual void Update() = 0;
  virtual void Render() = 0;
};

// Answers of a map object's Init.
constexpr int kInitPlaced = 0;
constexpr int kInitNoRoom = 1;  // outside the grid or the footprint is taken
constexpr int kInitUnknownCode = -1;

class CGameObject : public CBase {
 public:
  // Rectangles are in screen pixels, power 0..63. Each answers whether it took effect.
  virtual bool Hit(int left, int top, int right, int bottom, int power) = 0;
  // True when the rectangle touches the object; *pickable tells whether it can be collected.
  virtual bool PickTest(int left, int top, int right, int bottom, bool* pickable) = 0;
  // A blast point in world pixels.
  virtual bool Explode(int x, int y) = 0;
  virtual bool Burn(int left, int top, int right, int bottom) = 0;

  // Breadth-first search from the start to the goal fine cell over the free cells of the character grid or
  // the occupancy grid, eight neighbours, no corner cutting. With wantPath, path becomes the cells from start
  // to goal, both included; a failed search leaves path as it was.
  bool FindPath(std::vector<POINT>* path, int startCol, int startRow, int goalCol, int goalRow, bool useCharacterGrid,
                bool wantPath);

  // Position, depth and cell of an object standing on fine cell (col, row).
  void PlaceOnCell(int col, int row, const PlacementRecord& placement);

  // Every field starts at 0; each class's constructor and Init set what they use.
  double X = 0;  // world pixels
  double Y = 0;
  double Depth = 0;          // sprites go to draw layer floor(Depth); larger is in front
  double RunSpeed = 0;       // pixels per tick, the elephant herd only
  double VerticalSpeed = 0;  // pixels per tick, the message letters only
  int32_t Col = 0;
  int32_t Row = 0;
  bool Remove = false;       // finished: the owner deletes it after the update
  bool Busy = false;         // a hit reaction or shake is running
  bool WantsTarget = false;  // a character asks the game loop for a new target
  int32_t BonusCount = 0;    // bonuses this house or rock has released
  ObjectType TypeId = ObjectType::None;

 protected:
  // The shared bodies for actions a class does not react to: nothing changes, the answer is false.
  static bool DefaultHit(int left, int top, int right, int bottom, int power);
  static bool DefaultHit(int left, int top, int right, int bottom, bool* pickable);
  static bool DefaultExplode(int x, int y);
  static bool DefaultBurn(int left, int top, int right, int bottom);
};
