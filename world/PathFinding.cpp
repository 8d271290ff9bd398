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
  // The search tests a byte per node (1 blocked, 2 visited) rather than the nodes: a search across the map
  // visits most of it, and the bytes of the whole map stay in the processor's nearest caches. Both are
  // kept from search to search, as is the queue, which holds every node at most once.
  thread_local std::vector<uint8_t> markStore;
  thread_local std::vector<std::pair<int32_t, int32_t>> queueStore;
  const size_t count = static_cast<size_t>(side * side);
  markStore.resize(count);
  queueStore.resize(count + 1);
  uint8_t* const marks = markStore.data();
  std::pair<int32_t, int32_t>* const queue = queueStore.data();
  PathNode* const grid = pPathGrid;
  for (size_t i = 0; i < count; ++i)
    marks[i] = static_cast<uint8_t>((grid[i].Blocked ? 1 : 0) | (grid[i].Visited ? 2 : 0));
  // The start is never blocked-tested: a character may stand on its own footprint.
  size_t tail = 0;
  queue[tail++] = {static_cast<int32_t>(startC), static_cast<int32_t>(startR)};
  bool reached = false;
  for (size_t head = 0; head < tail; ++head) {
    const int32_t c = queue[head].first, r = queue[head].second;
    if (c == goalC && r == goalR) {
      reached = true;
      break;
    }
    const int64_t at = r * side + c;
    for (const Step& s : kNeighbours) {
      const int64_t to = at + s.dr * side + s.dc;
      if (marks[to] != 0) continue;
      if (s.dc != 0 && s.dr != 0 && ((marks[at + s.dc] | marks[at + s.dr * side]) & 1)) continue;
      marks[to] = 2;
      PathNode& next = grid[to];
      next.Visited = true;
      next.ParentCol = c;
      next.ParentRow = r;
      queue[tail++] = {c + s.dc, r + s.dr};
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
