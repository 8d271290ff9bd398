// A bonus released by a hit on a house, a rock or the lake: it jumps out along a parabola, lands on a free
// cell nearby and waits to be taken; untaken, it blinks, fades and shrinks away. The lake's own kind waits
// until its lake is full again. Also the jump and the landing search that items share.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/SpriteRecords.h"
#include "platform/crt/crt.h"
#include "world/GameObject.h"
#include "world/GameShared.h"
#include "world/PlacementRecord.h"

enum BonusState : int32_t { BonusWaiting = 1, BonusJumping = 3 };

// Points of bonus kinds 161..171 at index code - 161.
extern const int32_t BonusPoints[11];

// The arc from (startX, startY) to (o->LandX, o->LandY), shared by bonuses and items. It takes 56 ticks
// whatever the distance.
template <class T>
void StartJump(T* o, double startX, double startY, double landX, double landY);
// One sub-step along the arc.
template <class T>
void MoveAlongJump(T* o);

// Draws cells 4 to 7 cells from (col, row) until the footprint is free and its point lies in LevelRect, or
// more than 1000 redraws were made. bonusOffset shifts the draw by three cells (bonuses; items draw without).
// Writes the chosen cell into *outCol, *outRow.
void DrawLandingCell(int col, int row, const PlacementRecord& placement, bool bonusOffset, int* outCol, int* outRow);

// The pick test of bonuses and items: whether one that can be picked now (canPick) is touched by a screen
// rectangle in its pick box, 32 x 32 px around the screen point (x, y) whatever the picture's size. *pickable,
// when given, gets the same answer.
bool PickBoxTest(bool canPick, double x, double y, int left, int top, int right, int bottom, bool* pickable);

// Draws where a jump starts: near the object that lets it out (source) or, without one, high above (x, y);
// 40 px of scatter either way.
void DrawJumpStart(const CGameObject* source, double x, double y, double* startX, double* startY);

class CBonus : public CGameObject {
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
  int32_t Code = 0;    // 161..171
  int32_t Points = 0;  // paid when taken
  double ApexX = 0, ApexY = 0;
  double ArcU = 0;     // horizontal distance from ApexX
  double ArcDrop = 0;  // -ArcU^2 / (2 ArcCurve)
  AnimationRecord Animation;
  const SpriteSheet* Sheet = nullptr;
  double Alpha = 0;
  int32_t BlinkDir = 1;
  uint8_t Leaving = 0;      // kind 161: going away
  double SparkleTimer = 0;  // counted by the game loop
  double TrailTimer = 0;    // counted by the game loop
  double ArcQuarter = 0;
  double ArcRise = 0;
  double LandX = 0, LandY = 0;
  double ArcSpeed = 0;
  double LifeTimer = 0;
  double Scale = 1;
  double BlinkLevel = 0;
  double AnimTimer = 0;
  uint8_t AnimPlaying = 0;
  double ArcCurve = 0;
  uint8_t Looping = 0;
  uint8_t StartSoundPlayed = 0;
  double CrawlSpeed = 0;  // turtle: px per tick, negative to the left
};

template <class T>
void StartJump(T* o, double startX, double startY, double landX, double landY) {
  o->LandX = landX;
  o->LandY = landY;
  // A straight upward jump would make the arc 0 / 0; one pixel to the side keeps the same 56-tick flight.
  if (startX == landX) startX -= 1;
  double q = (o->LandX - startX) / 4;
  o->ArcQuarter = q;
  o->ArcRise = plat::rand() % 10 + 40;
  // A landing above the apex would make the arc rise for ever; keep it opening downwards.
  double fall = o->LandY - startY + o->ArcRise;
  if (fall < 1) fall = 1;
  o->ArcCurve = (3 * q) * (3 * q) / (2 * fall);
  o->ArcU = -q;
  o->ApexX = startX + q;
  o->ApexY = startY - o->ArcRise;
  o->ArcSpeed = std::fabs(o->ApexX - o->LandX) * 0.023809523809523808;
  o->ArcDrop = -o->ArcU * o->ArcU / (2 * o->ArcCurve);
}

template <class T>
void MoveAlongJump(T* o) {
  if (o->ApexX < o->LandX)
    o->ArcU += o->ArcSpeed * SubStep;
  else
    o->ArcU -= o->ArcSpeed * SubStep;
  o->ArcDrop = -o->ArcU * o->ArcU / (2 * o->ArcCurve);
}
