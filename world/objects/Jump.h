// The jump that bonuses and items make when they are let out: a parabola from near the object that lets them
// out to a free landing cell nearby, the landing search, and the pick box they are taken by once down.
#pragma once

#include <cstdint>

#include "engine/SpriteRecords.h"
#include "world/GameObject.h"
#include "world/PlacementRecord.h"

// The arc state of a jumping bonus or item, in world pixels.
struct JumpArc {
  double ApexX = 0, ApexY = 0;
  double ArcU = 0;     // horizontal distance from ApexX
  double ArcDrop = 0;  // -ArcU^2 / (2 ArcCurve)
  double ArcQuarter = 0;
  double ArcRise = 0;
  double LandX = 0, LandY = 0;
  double ArcSpeed = 0;
  double ArcCurve = 0;
};

// The arc from (startX, startY) to (landX, landY). It takes 56 ticks whatever the distance.
void StartJump(JumpArc* o, double startX, double startY, double landX, double landY);
// One sub-step along the arc.
void MoveAlongJump(JumpArc* o);
// The arc's point on screen; the jump has landed once it lies below the landing point.
double ArcScreenX(const JumpArc& o);
double ArcScreenY(const JumpArc& o);
// Queues the jumping picture on its first frame at the arc's point, one layer in front of the object that let
// it out (on its own depth without one).
void QueueJumpingPicture(CGameObject& self, const JumpArc& arc, const CGameObject* source, const SpriteSheet& sheet,
                         AnimationRecord& anim, uint32_t colour);

// Draws cells 4 to 7 cells from (col, row) until the footprint is free and its point lies in LevelRect, or
// more than 1000 redraws were made. bonusOffset shifts the draw by three cells (bonuses; items draw without).
// Writes the chosen cell into *outCol, *outRow.
void DrawLandingCell(int col, int row, const PlacementRecord& placement, bool bonusOffset, int* outCol, int* outRow);

// Draws where a jump starts: near the object that lets it out (source) or, without one, high above (x, y);
// 40 px of scatter either way.
void DrawJumpStart(const CGameObject* source, double x, double y, double* startX, double* startY);

// The pick test of bonuses and items: whether one that can be picked now (canPick) is touched by a screen
// rectangle in its pick box, 32 x 32 px around the screen point (x, y) whatever the picture's size. *pickable,
// when given, gets the same answer.
bool PickBoxTest(bool canPick, double x, double y, int left, int top, int right, int bottom, bool* pickable);
