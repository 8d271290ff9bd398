#include <cstdint>
#include <vector>

#include "world/GameObject.h"
#include "world/Grid.h"

namespace {

struct Step {
  int dc, dr;
};
// Straight steps first, then diagonals; among equally short paths this order decides.
constexpr Step kNeighbours[8] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

}  // namespace

bool CGameObject::FindPath(std::vector<POINT>* path, int startCol, int startRow, int goalCol, int goalRow,
                           bool useCharacterGrid, bool wantPath) {
  // A grid that could not be refreshed still holds the marks of an earlier search.
  if (!ExportPassability(useCharacterGrid) || pPathGrid == nullptr) return false;
  const int64_t w = ObjectGridSize, side = w + 2;
  if (w <= 0) return false;
  // Callers pass their own cell; anything else would start the search outside the bordered grid.
  if (startCol < 0 || startCol >= w || startRow < 0 || startRow >= w) return false;
  const int64_t goalC = int64_t{goalCol} + 1, goalR = int64_t{goalRow} + 1;
  if (goalC < 0 || goalC > w + 1 || goalR < 0 || goalR > w + 1) return false;
  auto node = [&](int64_t c, int64_t r) -> PathNode& { return pPathGrid[r * side + c]; };
  if (node(goalC, goalR).Blocked) return false;

  const int64_t startC = int64_t{startCol} + 1, startR = int64_t{startRow} + 1;
  node(startC, startR).Visited = true;
  // The start is never blocked-tested: a character may stand on its own footprint.
  std::vector<std::pair<int32_t, int32_t>> queue;
  queue.emplace_back(static_cast<int32_t>(startC), static_cast<int32_t>(startR));
  bool reached = false;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t c = queue[head].first, r = queue[head].second;
    if (c == goalC && r == goalR) {
      reached = true;
      break;
    }
    for (const Step& s : kNeighbours) {
      PathNode& next = node(c + s.dc, r + s.dr);
      if (next.Visited || next.Blocked) continue;
      if (s.dc != 0 && s.dr != 0 && (node(c + s.dc, r).Blocked || node(c, r + s.dr).Blocked)) continue;
      next.Visited = true;
      next.ParentCol = c;
      next.ParentRow = r;
      queue.emplace_back(c + s.dc, r + s.dr);
    }
  }
  if (!reached) return false;
  if (!wantPath || path == nullptr) return true;

  std::vector<POINT> walk;
  int64_t c = goalC, r = goalR;
  walk.push_back(POINT{static_cast<LONG>(c - 1), static_cast<LONG>(r - 1)});
  while (c != startC || r != startR) {
    const PathNode& n = node(c, r);
    c = n.ParentCol;
    r = n.ParentRow;
    walk.push_back(POINT{static_cast<LONG>(c - 1), static_cast<LONG>(r - 1)});
  }
  path->assign(walk.rbegin(), walk.rend());
  return true;
}
