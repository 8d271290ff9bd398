/*
 * Moves a tornado over the map along random paths until its time runs out or no path is found,
 * then shrinks it away. Init finds a start cell and counts the tornado in, and the destructor
 * counts it out, so each object needs exactly one Init. Update does the walking, growing and
 * shrinking and keeps EffectRect around the sprite; Render draws from the same position, cell and
 * scale. The looping sound is shared through TornadoCount: the first tornado starts it.
 */
#include "world/objects/Tornado.h"

#include <cmath>

#include "engine/GE_Sound.h"
#include "world/Colour.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/SoundBank.h"
#include "world/SpriteTables.h"

int32_t TornadoCount = 0;
int32_t MovingEffectCount = 0;

namespace {

bool CellFree(int col, int row) {
  int w = ObjectGridSize;
  if (col < 0 || row < 0 || col >= w || row >= w) return false;
  // Without an occupancy grid, every cell inside the map counts as free.
  return !pOccupancyGrid || pOccupancyGrid[static_cast<size_t>(row) * w + col] == 0;
}

// Moves value towards target by step without passing it.
double Approach(double value, double step, double target) {
  // From 9.8 with a step of 0.5 towards 10 this returns exactly 10, which the arrival test in
  // Update relies on.
  double next = value + step;
  if ((step > 0 && next > target) || (step < 0 && next < target)) return target;
  return next;
}

}  // namespace

CTornado::~CTornado() {
  // Several tornadoes share one looping sound: the last one to go stops it.
  if (TornadoCount == 1 && pSoundTornado) pSoundTornado->Stop();
  --TornadoCount;
  --MovingEffectCount;
}

int CTornado::Init(int col, int row, int) {
  int c = col - 3, r = row + 3;
  int w = ObjectGridSize;
  // Out-of-grid start cells count as taken, so the search walks the diagonal back onto the map.
  if (!CellFree(c, r)) {
    // Both directions along the diagonal are tried at growing distance. With a grid of 20 and a
    // call for (1, 18), the start (-2, 21) lies outside, and k = 2 reaches (0, 19) if that is
    // free. If nothing is free, the start cell stays unchanged.
    for (int k = 0; k < w; ++k) {
      if (r + k < w && c - k >= 0 && CellFree(c - k, r + k)) {
        c -= k;
        r += k;
        break;
      }
      if (r - k >= 0 && c + k < w && CellFree(c + k, r - k)) {
        c += k;
        r -= k;
        break;
      }
    }
  }
  Placement = TornadoSprites.Placement;
  X = CellToWorldX(c, r);
  Y = CellToWorldY(c, r);
  // Inside the grid, row minus column is at least 1 - w, so adding w keeps the cell's share above
  // zero.
  Depth = static_cast<double>(Placement.MoveZ) - c + w + r;
  CellCol = TargetCol = c;
  CellRow = TargetRow = r;
  Remove = false;
  Scale = 1;
  Ending = 0;
  Animation = TornadoSprites.GoInMapAnim;
  Alpha = 255;
  LifeTimer = 1020;
  ThievesHit = 0;
  if (TornadoCount == 0) PlayEffect(pSoundTornado, true);
  ++TornadoCount;
  ++MovingEffectCount;
  TypeId = ObjectType::Tornado;
  return kInitPlaced;
}

void CTornado::Update() {
  LifeTimer -= SubStep;
  if (LifeTimer < 0) Ending = 1;
  if (Ending) {
    // Ending is never taken back. From the full scale of 1.5 the shrinking lasts about 75 units of
    // SubStep, during which the tornado stands still and EffectRect keeps its last place.
    Scale -= 0.02 * SubStep;
    if (Scale < 0) {
      Scale = 0;
      Remove = true;
    }
    return;
  }
  if (Scale < 1.5) Scale = std::fmin(Scale + 0.005 * SubStep, 1.5);
  if (Path.empty() || (CellCol == TargetCol && CellRow == TargetRow)) {
    Path.clear();
    PathIndex = 0;
    bool found = false;
    // A random target may be unreachable, so up to 151 are tried before the tornado gives up and
    // ends early.
    for (int draw = 0; draw < 151 && !found; ++draw) {
      TargetCol = CellCol + RandomInt(-6, 6);
      TargetRow = CellRow + RandomInt(-6, 6);
      found = FindPath(&Path, CellCol, CellRow, TargetCol, TargetRow, false, true);
    }
    if (!found) {
      Path.clear();
      Ending = 1;
      return;
    }
    if (!Path.empty()) Path.erase(Path.begin());
  }
  // With an empty path (the target was its own cell) it heads for its own cell's point.
  POINT cell = PathIndex < static_cast<int32_t>(Path.size()) ? Path[PathIndex] : POINT{TargetCol, TargetRow};
  double tx = CellToWorldX(cell.x, cell.y), ty = CellToWorldY(cell.x, cell.y);
  // The lower bound avoids a division by zero when the tornado already stands on the point. The
  // speed is 0.5 per unit along the line: 3 and 4 away gives steps of 0.3 and 0.4.
  double d = std::fmax(std::sqrt((tx - X) * (tx - X) + (ty - Y) * (ty - Y)), 0.01);
  X = Approach(X, (tx - X) / d * SubStep * 0.5, tx);
  Y = Approach(Y, (ty - Y) / d * SubStep * 0.5, ty);
  if (X == tx && Y == ty) {
    CellCol = WorldToCellCol(X, Y);
    CellRow = WorldToCellRow(X, Y);
    ++PathIndex;
  }
  double sx = CameraX + X - 48, sy = CameraY + Y - 24;
  EffectRect.left = static_cast<LONG>(sx - 70 + Placement.MoveX);
  EffectRect.right = static_cast<LONG>(sx + Placement.MoveX + 70);
  EffectRect.top = static_cast<LONG>(sy - 70 + Placement.MoveY);
  EffectRect.bottom = static_cast<LONG>(sy + Placement.MoveY + 70);
}

void CTornado::Render() {
  Depth = static_cast<double>(CellRow) - CellCol + Placement.MoveZ + ObjectGridSize;
  // Time passes in pass 0 alone, so the other passes cannot advance the animation again.
  double frameTime = RenderPass ? 0.0 : SubStep;
  float scale[2] = {static_cast<float>(Scale), static_cast<float>(Scale)};
  QueueAnimatedSprite(TornadoSprites.GoInMap, &Animation, static_cast<int32_t>(Depth),
                      CameraX + X - 48 + Placement.MoveX, CameraY + Y - 24 + Placement.MoveY, frameTime,
                      RenderPass == 1, true, -1, false, true, true, WhiteWithAlpha(Alpha), nullptr, scale);
}

bool CTornado::Hit(int left, int top, int right, int bottom, int power) {
  return DefaultHit(left, top, right, bottom, power);
}
bool CTornado::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  return DefaultHit(left, top, right, bottom, pickable);
}
bool CTornado::Explode(int x, int y) { return DefaultExplode(x, y); }
bool CTornado::Burn(int left, int top, int right, int bottom) { return DefaultBurn(left, top, right, bottom); }
