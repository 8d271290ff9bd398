/*
 * Moves the walking characters from cell to cell and works out where they are drawn.
 * WalkTowardsTarget compares the target cell with the goal of the stored path, lets Plan search
 * again when they differ, then shifts X and Y by one sub-step. A failed search raises
 * NeedsNewPath, which RunBurning, for one, answers with another target. Random targets come from
 * each kind's PickRandomTarget, and PickInnerCell supplies a draw that cannot run forever.
 */
#include "world/objects/Character.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/crt/crt.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

int RandomAnimationFrame(const AnimationRecord& anim) { return anim.NumFrames > 0 ? plat::rand() % anim.NumFrames : 0; }

// Frame NumFrames - 1 still counts as playing; an animation without frames has ended from the
// start.
bool AnimationEnded(const AnimationRecord& anim) { return anim.Frame >= anim.NumFrames; }

RECT RelativeToSprite(const CGameObject& o, int left, int top, int right, int bottom) {
  const double ox = CameraX + o.X - 48, oy = CameraY + o.Y - 24;
  auto rel = [](double v) {
    // The negated test also catches NaN, for which both comparisons are false. Converting NaN or a
    // value beyond the LONG range would be undefined, so it becomes 0.
    if (!(v > -2147483648.0 && v < 2147483648.0)) return LONG{0};
    return static_cast<LONG>(v);
  };
  return RECT{rel(left - ox), rel(top - oy), rel(right - ox), rel(bottom - oy)};
}

RECT OffsetArea(RECT area, int32_t dx, int32_t dy) {
  auto add = [](LONG v, int32_t d) {
    // Added in 64 bits, because a 32-bit sum could overflow before the clamp sees it: 2147483647 +
    // 10 stays 2147483647.
    const int64_t sum = int64_t{v} + d;
    return static_cast<LONG>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
  };
  return RECT{add(area.left, dx), add(area.top, dy), add(area.right, dx), add(area.bottom, dy)};
}

int DirectionIndex8(int degrees) {
  // 0 up, 45 up-right, ... 315 up-left, into left, right, up, down, dl, dr, ul, ur.
  static constexpr int kIndex[8] = {2, 7, 1, 5, 3, 4, 0, 6};
  // 315 / 45 is 7, which gives index 6, up-left. The mask wraps 360 back to entry 0 and keeps
  // negative angles inside the table.
  return kIndex[(degrees / 45) & 7];
}

int DirectionIndex4(int degrees) {
  // 0 and 45 ur, 90 and 135 dr, 180 and 225 dl, 270 and 315 ul, into dl, dr, ul, ur.
  static constexpr int kIndex[8] = {3, 3, 1, 1, 0, 0, 2, 2};
  return kIndex[(degrees / 45) & 7];
}

void CCharacter::TargetRandomCell() {
  POINT p{TargetCol, TargetRow};
  PickRandomTarget(&p);
  TargetCol = p.x;
  TargetRow = p.y;
}

bool CCharacter::RunBurning(double& burnTimer) {
  if (NeedsNewPath) {
    TargetRandomCell();
    NeedsNewPath = 0;
  }
  burnTimer -= SubStep;
  if (burnTimer < 0) return true;
  // Sharing just the column or the row is enough, so the runner can turn away before it reaches
  // the cell.
  if (CellCol == TargetCol || CellRow == TargetRow) TargetRandomCell();
  return false;
}

bool CCharacter::PlaceCharacter(int col, int row, int32_t moveZ) {
  const int w = ObjectGridSize;
  if (col < 0 || row < 0 || col >= w || row >= w) return false;
  Direction = (plat::rand() % 8) * 45;
  PathIndex = 0;
  // With the target on its own cell, WalkTowardsTarget returns at once until another target is
  // set.
  CellCol = TargetCol = Col = col;
  CellRow = TargetRow = Row = row;
  X = CellToWorldX(col, row);
  Y = CellToWorldY(col, row);
  // On a grid of 60, cell (10, 20) with moveZ 2 gets 60 + 20 - 10 + 2 = 72. CharacterSpot uses the
  // same formula and must agree with it.
  Depth = static_cast<double>(w) + row - col + moveZ;
  return true;
}

bool CCharacter::WorkTimeOver(double& workTimer) {
  workTimer -= SubStep;
  if (workTimer > 0) return false;
  // A character already outside the level keeps the target it has; one inside needs an exit cell
  // first.
  if (IsInLevelRect(CellCol, CellRow, true, true)) {
    POINT exit{TargetCol, TargetRow};
    // With the edge band full it would leave from wherever it stands: it works on and asks again.
    if (PickEdgeEntryPoint(&exit, -1) < 0) return false;
    TargetCol = exit.x;
    TargetRow = exit.y;
  }
  WantsTarget = false;
  NeedsNewPath = 0;
  return true;
}

// Pass 0 advances the animations unseen; the other passes show them with a frame time of zero, so
// drawing never speeds them up.
CharacterSpot::CharacterSpot(CGameObject& self, const PlacementRecord& place, int32_t cellCol, int32_t cellRow)
    : Self(self),
      FrameTime(RenderPass ? 0.0 : SubStep),
      Visible(RenderPass != 0),
      X(CameraX + self.X - 48 + place.MoveX),
      Y(CameraY + self.Y - 24 + place.MoveY),
      Layer(ObjectGridSize + cellRow - cellCol + place.MoveZ) {
  self.Depth = Layer;
}

void CharacterSpot::DrawOnLayer(int layer, const SpriteSheet& sheet, AnimationRecord& anim, bool loop,
                                bool forward) const {
  Self.QueueAnimatedSprite(sheet, &anim, layer, X, Y, FrameTime, Visible, loop, -1, false, forward, true);
}

void CharacterSpot::DrawBirds(AnimationRecord& birds, double rise) const {
  Self.QueueAnimatedSprite(EffectSprites.BirdCircle, &birds, Layer, X + 10, Y - rise, FrameTime, Visible, true, -1,
                           false, true, true);
}

bool CCharacter::Plan(bool onCharacterGrid) {
  if (!FindPath(&Path, CellCol, CellRow, TargetCol, TargetRow, onCharacterGrid, true)) return false;
  // A successful search must return at least the start cell, since erasing from an empty vector is
  // undefined.
  Path.erase(Path.begin());
  PathIndex = 0;
  if (!Path.empty()) Direction = DirectionBetweenCells(CellCol, CellRow, Path[0].x, Path[0].y);
  PathGoalCol = TargetCol;
  PathGoalRow = TargetRow;
  return true;
}

void CCharacter::WalkTowardsTarget(double speed, const WalkRules& rules) {
  if (CellCol == TargetCol && CellRow == TargetRow) return;
  // The goal is stored by Plan on success only, so a target moved by anyone since then shows up
  // here as a mismatch.
  const bool stale = Path.empty() || PathGoalCol != TargetCol || PathGoalRow != TargetRow || PathIndex < 0 ||
                     static_cast<size_t>(PathIndex) >= Path.size();
  if (stale) {
    PathIndex = 0;
    if (!Plan(rules.PlanOnCharacterGrid)) {
      NeedsNewPath = 1;
      // A walker standing on a blocked cell could never plan again.
      if (rules.ClearOwnCellOnFailure) FreeOccupancyCell(CellCol, CellRow);
      return;
    }
    if (Path.empty()) return;
  }

  const POINT node = Path[static_cast<size_t>(PathIndex)];
  const double nx = CellToWorldX(node.x, node.y), ny = CellToWorldY(node.x, node.y);
  // The side is noted before the step so that an overshoot can be cut back: from X 100 towards 103
  // with a step of 5, X reaches 105 and is set to 103.
  const bool leftOfNode = X < nx, aboveNode = Y < ny;
  // The lower bound avoids a division by zero when the walker already stands exactly on the node.
  const double d = std::max(std::hypot(nx - X, ny - Y), 0.01);
  X += (nx - X) / d * speed * SubStep;
  Y += (ny - Y) / d * speed * SubStep;
  if (leftOfNode ? X > nx : X < nx) X = nx;
  if (aboveNode ? Y > ny : Y < ny) Y = ny;

  // Exact comparison works because the clamps above assign the node's own coordinates.
  if (X == nx && Y == ny) {
    CellCol = WorldToCellCol(X, Y);
    CellRow = WorldToCellRow(X, Y);
    ++PathIndex;
    if (static_cast<size_t>(PathIndex) < Path.size()) {
      const POINT next = Path[static_cast<size_t>(PathIndex)];
      Direction = DirectionBetweenCells(node.x, node.y, next.x, next.y);
      // Only the target changes here. The next call finds it different from the path's goal and
      // plans again, so a pursuit is corrected once per node.
      if (rules.FollowCol && rules.FollowRow) {
        TargetCol = *rules.FollowCol;
        TargetRow = *rules.FollowRow;
      }
      const int w = ObjectGridSize;
      if (pCharacterGrid && next.x >= 0 && next.y >= 0 && next.x < w && next.y < w &&
          pCharacterGrid[static_cast<size_t>(next.y) * w + next.x] != 0)
        Plan(true);  // on failure it goes on along the old path
    }
  }
  Col = CellCol;
  Row = CellRow;
}

POINT PickInnerCell(int topMargin, const uint8_t* grid, POINT fallback) {
  const int w = ObjectGridSize;
  const double left = LevelRect.left, right = LevelRect.right, top = LevelRect.top, bottom = LevelRect.bottom;
  const double width = right - left, height = bottom - top - topMargin;
  const double minX = left + 0.15 * width, maxX = right - 0.15 * width;
  const double minY = top + topMargin + 0.15 * height, maxY = bottom - 0.15 * height;
  // The inner area is most of the map, so a draw nearly always lands; a level filled with objects must not
  // hang the game.
  constexpr int kAttempts = 1000;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // On a grid of 60 the column is drawn between 9 and 51.
    const int col = RandomInt(static_cast<int>(0.15 * w), static_cast<int>(w - 0.15 * w));
    int lowest = -1, highest = -1;
    for (int row = 0; row <= w - 2; ++row) {
      const double x = CellToWorldX(col, row), y = CellToWorldY(col, row);
      // The first row past the upper-left limits becomes lowest; rows after it extend highest
      // until one crosses the lower-right limits. A column that misses the inner area leaves one
      // of them at -1 and costs an attempt.
      if (lowest < 0) {
        if (x > minX && y > minY) lowest = row;
      } else if (x <= maxX && y <= maxY) {
        highest = row;
      } else {
        break;
      }
    }
    if (lowest < 0 || highest < 0) continue;
    const int row = RandomInt(lowest, highest);
    if (col < 0 || col >= w || row < 0 || row >= w) continue;
    // A null grid skips the occupancy check.
    if (grid && grid[static_cast<size_t>(row) * w + col] != 0) continue;
    return POINT{col, row};
  }
  return fallback;
}
