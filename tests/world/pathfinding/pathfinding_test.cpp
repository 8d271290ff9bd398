#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "tests/world/world_grids.h"
#include "world/GameObject.h"

namespace {

using Path = std::vector<POINT>;

Path Cells(std::initializer_list<std::pair<int, int>> cells) {
  Path p;
  for (auto [c, r] : cells) p.push_back(POINT{c, r});
  return p;
}

bool SameCells(const Path& a, const Path& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

std::string Show(const Path& p) {
  std::string s;
  for (const POINT& c : p) s += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
  return s;
}

// Every step goes to one of the eight neighbours, onto a free cell, and never between two blocked cells.
void ExpectWalkable(const Path& p, WorldGrids& level, bool characters) {
  auto blocked = [&](int c, int r) {
    if (c < 0 || r < 0 || c >= level.w || r >= level.w) return true;
    return (characters ? level.Chr(c, r) : level.Occ(c, r)) != 0;
  };
  for (size_t i = 1; i < p.size(); ++i) {
    int dc = p[i].x - p[i - 1].x, dr = p[i].y - p[i - 1].y;
    ASSERT_TRUE(std::abs(dc) <= 1 && std::abs(dr) <= 1 && (dc != 0 || dr != 0)) << Show(p);
    ASSERT_FALSE(blocked(p[i].x, p[i].y)) << Show(p);
    if (dc != 0 && dr != 0) {
      ASSERT_FALSE(blocked(p[i - 1].x + dc, p[i - 1].y)) << Show(p);
      ASSERT_FALSE(blocked(p[i - 1].x, p[i - 1].y + dr)) << Show(p);
    }
  }
}

TEST(WorldPath, TiesAreDecidedByTheNeighbourOrder) {
  WorldGrids level(4);  // W = 16, no obstacles
  InertObject w;
  struct Case {
    int goalCol, goalRow;
    Path expected;
  };
  const Case cases[] = {
      {5, 5, Cells({{5, 5}})},
      {5, 2, Cells({{5, 5}, {5, 4}, {5, 3}, {5, 2}})},
      {7, 5, Cells({{5, 5}, {6, 5}, {7, 5}})},  // straight before diagonal
      {7, 4, Cells({{5, 5}, {6, 5}, {7, 4}})},  // right is queued before the up-right diagonal
      {3, 4, Cells({{5, 5}, {4, 5}, {3, 4}})},  // left before up-left
      {6, 7, Cells({{5, 5}, {5, 6}, {6, 7}})},  // down before down-right
      {7, 7, Cells({{5, 5}, {6, 6}, {7, 7}})},
  };
  for (const Case& c : cases) {
    Path p = Cells({{99, 99}});
    ASSERT_TRUE(w.FindPath(&p, 5, 5, c.goalCol, c.goalRow, false, true)) << c.goalCol << "," << c.goalRow;
    EXPECT_TRUE(SameCells(p, c.expected)) << Show(p);
  }
}

TEST(WorldPath, GoesAroundCornersAndWallsByTheFewestSteps) {
  WorldGrids level(4);
  InertObject w;
  // Two obstacles touching at a corner: the direct diagonal between them is refused.
  level.Occ(5, 5) = level.Occ(6, 6) = 21;
  Path p;
  ASSERT_TRUE(w.FindPath(&p, 5, 6, 6, 5, false, true));
  ExpectWalkable(p, level, false);
  // Every diagonal beside the pair is refused too: round it by three straight steps, a diagonal and two more.
  EXPECT_EQ(p.size(), 7u) << Show(p);
  EXPECT_EQ(p.front().x, 5);
  EXPECT_EQ(p.front().y, 6);
  EXPECT_EQ(p.back().x, 6);
  EXPECT_EQ(p.back().y, 5);

  // A wall on column 8 from row 0 to row 12; the way round passes row 13.
  for (int row = 0; row <= 12; ++row) level.Occ(8, row) = 81;
  ASSERT_TRUE(w.FindPath(&p, 7, 2, 9, 2, false, true));
  ExpectWalkable(p, level, false);
  // Down to row 13 (11 steps; the diagonal past the wall's foot is refused), across (2), up again (11).
  EXPECT_EQ(p.size(), 25u) << Show(p);
}

TEST(WorldPath, RefusalsLeaveThePathAlone) {
  WorldGrids level(4);  // W = 16
  InertObject w;
  level.Occ(10, 10) = 21;
  // A closed ring around (3, 3).
  for (int c = 2; c <= 4; ++c)
    for (int r = 2; r <= 4; ++r)
      if (c != 3 || r != 3) level.Occ(c, r) = 81;
  struct Case {
    int startCol, startRow, goalCol, goalRow;
  };
  const Case cases[] = {
      {5, 5, 10, 10},            // goal occupied
      {8, 8, 3, 3},              // goal enclosed
      {3, 3, 8, 8},              // start enclosed
      {5, 5, -1, 5},             // border node
      {5, 5, 16, 5},             // border node
      {5, 5, 5, -2},             // outside the path grid
      {5, 5, 17, 5},             // outside the path grid
      {5, 5, INT_MAX, INT_MIN},  // far outside
      {-1, 5, 6, 6},             // a start that is no cell of the grid
      {16, 0, 6, 6},
      {INT_MIN, INT_MAX, 6, 6},
  };
  const Path earlier = Cells({{1, 1}, {1, 2}});
  for (const Case& c : cases) {
    for (bool want : {false, true}) {
      Path p = earlier;
      EXPECT_FALSE(w.FindPath(&p, c.startCol, c.startRow, c.goalCol, c.goalRow, false, want))
          << c.startCol << "," << c.startRow << " -> " << c.goalCol << "," << c.goalRow;
      EXPECT_TRUE(SameCells(p, earlier));
    }
  }
}

TEST(WorldPath, ReachabilityWithoutPathAndTheChosenGrid) {
  WorldGrids level(4);
  InertObject w;
  const Path earlier = Cells({{1, 1}});
  Path p = earlier;
  EXPECT_TRUE(w.FindPath(&p, 2, 2, 12, 9, false, false));
  EXPECT_TRUE(SameCells(p, earlier));

  // A character stands on the goal: only the character grid sees it.
  level.Chr(12, 9) = 131;
  EXPECT_TRUE(w.FindPath(&p, 2, 2, 12, 9, false, true));
  p = earlier;
  EXPECT_FALSE(w.FindPath(&p, 2, 2, 12, 9, true, true));
  EXPECT_TRUE(SameCells(p, earlier));

  // The character's own cell blocks in its grid, yet the search starts from it.
  level.Chr(12, 9) = 0;
  level.Chr(2, 2) = 141;
  ASSERT_TRUE(w.FindPath(&p, 2, 2, 4, 2, true, true));
  EXPECT_TRUE(SameCells(p, Cells({{2, 2}, {3, 2}, {4, 2}}))) << Show(p);

  // Earlier searches leave no visited marks behind.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.FindPath(&p, 2, 2, 4, 2, true, true));
}

TEST(WorldPath, MissingGridsAnswerFalse) {
  WorldGrids level(4);
  InertObject w;
  Path p;
  pPathGrid = nullptr;
  EXPECT_FALSE(w.FindPath(&p, 2, 2, 3, 3, false, true));
  pPathGrid = level.path.data();
  pCharacterGrid = nullptr;
  EXPECT_FALSE(w.FindPath(&p, 2, 2, 3, 3, true, true));
  EXPECT_TRUE(p.empty());
  EXPECT_TRUE(w.FindPath(&p, 2, 2, 3, 3, false, true));
  EXPECT_EQ(p.size(), 2u);
}

}  // namespace
