/*
 * Computes the parabola and the random choices behind a jump. DrawJumpStart and DrawLandingCell
 * pick the two ends, StartJump turns them into a JumpArc, and MoveAlongJump advances that arc by
 * SubStep. Nothing here stops the motion at the landing point: the caller has to compare
 * ArcScreenY with its own resting place and end the jump.
 */
#include "world/objects/Jump.h"

#include <cmath>

#include "platform/crt/crt.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"

void StartJump(JumpArc* o, double startX, double startY, double landX, double landY) {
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
  // The apex lies a quarter of the way along, so the landing is at ArcU = 3q, and this curve makes
  // the drop there equal to fall. From (0, 0) to (80, 40) with a rise of 40: q = 20, fall = 80,
  // ArcCurve = 3600 / 160 = 22.5, and 60 * 60 / 45 = 80.
  o->ArcCurve = (3 * q) * (3 * q) / (2 * fall);
  o->ArcU = -q;
  o->ApexX = startX + q;
  o->ApexY = startY - o->ArcRise;
  // The factor is 1/42 of the stretch from apex to landing, giving 14 ticks to the apex and 42
  // after it. The speed has no sign; MoveAlongJump takes the direction from ApexX and LandX.
  o->ArcSpeed = std::fabs(o->ApexX - o->LandX) * 0.023809523809523808;
  o->ArcDrop = -o->ArcU * o->ArcU / (2 * o->ArcCurve);
}

void MoveAlongJump(JumpArc* o) {
  if (o->ApexX < o->LandX)
    o->ArcU += o->ArcSpeed * SubStep;
  else
    o->ArcU -= o->ArcSpeed * SubStep;
  o->ArcDrop = -o->ArcU * o->ArcU / (2 * o->ArcCurve);
}

double ArcScreenX(const JumpArc& o) { return CameraX + o.ApexX - 48 + o.ArcU; }
double ArcScreenY(const JumpArc& o) { return CameraY + o.ApexY - 24 - o.ArcDrop; }

void QueueJumpingPicture(CGameObject& self, const JumpArc& arc, const CGameObject* source, const SpriteSheet& sheet,
                         AnimationRecord& anim, uint32_t colour) {
  anim.Frame = 0;
  const int32_t layer = static_cast<int32_t>(source ? source->Depth + 1 : self.Depth);
  self.QueueAnimatedSprite(sheet, &anim, layer, ArcScreenX(arc), ArcScreenY(arc), RenderPass ? 0.0 : SubStep,
                           RenderPass == 1, true, -1, false, true, true, colour);
}

void DrawJumpStart(const CGameObject* source, double x, double y, double* startX, double* startY) {
  if (source) {
    *startX = source->X + RandomInt(-40, 40);
    *startY = source->Y - 10 + RandomInt(-40, 40);
  } else {
    *startX = x + RandomInt(-40, 40);
    *startY = y - 130 + RandomInt(-40, 40);
  }
}

void DrawLandingCell(int col, int row, const PlacementRecord& placement, bool bonusOffset, int* outCol, int* outRow) {
  int shift = bonusOffset ? 3 : 0;
  for (int draws = 0;; ++draws) {
    int c, r;
    // Both branches move k cells on one axis and at most k the same way on the other, so row - col
    // never falls and the landing is not behind the start cell. From (10, 10) with k = 5 the first
    // gives column 5 and rows 5 to 10, the second row 15 and columns 10 to 15. The bonus shift
    // adds 3 to row - col.
    if (plat::rand() % 2 != 0) {
      int k = RandomInt(4, 7);
      c = col - k;
      r = row - RandomInt(0, k) + shift;
    } else {
      int k = RandomInt(4, 7);
      r = row + k;
      c = col + RandomInt(0, k) - shift;
    }
    double x = static_cast<double>(CellToWorldX(c, r)) + placement.MoveX;
    double y = static_cast<double>(CellToWorldY(c, r)) + placement.MoveY;
    bool accept =
        FootprintFree(c, r, placement) && GE_Physics::PointInRect(LevelRect, static_cast<int>(x), static_cast<int>(y));
    // Crowded surroundings: after this many redraws the candidate is taken as it is.
    if (accept || draws > 1000) {
      *outCol = c;
      *outRow = r;
      return;
    }
  }
}

bool PickBoxTest(bool canPick, double x, double y, int left, int top, int right, int bottom, bool* pickable) {
  // Cleared before the early returns, so the caller never reads a stale answer.
  if (pickable) *pickable = false;
  if (!canPick) return false;
  RECT box{static_cast<LONG>(x - 16), static_cast<LONG>(y - 16), static_cast<LONG>(x + 16), static_cast<LONG>(y + 16)};
  if (!GE_Physics::RectsOverlap(box, RECT{left, top, right, bottom})) return false;
  if (pickable) *pickable = true;
  return true;
}
