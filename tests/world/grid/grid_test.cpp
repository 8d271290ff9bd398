/*
 * Checks the arithmetic that ties fine cells, ground cells, world points and screen points
 * together, then the functions that mark, copy and search the cell grids. A WorldGrids object
 * supplies the grids that those functions reach through global pointers, so a mark made by a call
 * can be read back with Occ or Chr. The camera, the level rectangle and the treasure table are
 * shared globals too, and a value set in a test reaches the next call. Tests that draw random
 * numbers seed plat::srand first, which makes their runs repeatable.
 */
#include "world/Grid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "platform/crt/crt.h"
#include "tests/world/world_grids.h"

namespace {

// A cell and the camera position under which it is converted to points and back.
struct CellCase {
  int col, row;
  double cameraX, cameraY;
};

TEST(WorldGridConversion, ScreenAndWorldPointsOfACellGiveTheCellBack) {
  WorldGrids level(20);
  // Cells outside the 80 x 80 grid, such as (-1, -3) and (85, 90), must convert back as well: the
  // conversions do not clamp to the grid.
  const CellCase cases[] = {{10, 20, 0, 0},     {0, 0, 0, 0},   {79, 79, 0, 0},    {3, 70, -512.5, 37.25},
                            {60, 2, 300, -900}, {-1, -3, 0, 0}, {85, 90, 12.75, 8}};
  for (const CellCase& c : cases) {
    CameraX = c.cameraX;
    CameraY = c.cameraY;
    double wx = CellToWorldX(c.col, c.row), wy = CellToWorldY(c.col, c.row);
    // The screen point of a cell lies 48 left of and 32 above its world point, moved by the
    // camera. Cell (3, 70) has world point (1168, 1176), so a camera at (-512.5, 37.25) puts it at
    // (607.5, 1181.25).
    double sx = CameraX + wx - 48, sy = CameraY + wy - 32;
    EXPECT_EQ(ScreenToCellCol(sx, sy), c.col) << c.col << "," << c.row;
    EXPECT_EQ(ScreenToCellRow(sx, sy), c.row) << c.col << "," << c.row;
    EXPECT_EQ(WorldToCellCol(wx, wy), c.col) << c.col << "," << c.row;
    EXPECT_EQ(WorldToCellRow(wx, wy), c.row) << c.col << "," << c.row;
  }
}

TEST(WorldGridConversion, KnownValues) {
  WorldGrids level(20);  // W = 80
  // The values fit x = 16 * (col + row) and y = 8 * W + 8 * (row - col): 16 * 30 = 480 and 640 +
  // 80 = 720. A step in col therefore goes right and up, a step in row right and down.
  EXPECT_EQ(CellToWorldX(10, 20), 480);
  EXPECT_EQ(CellToWorldY(10, 20), 720);
  EXPECT_EQ(ScreenToCellCol(432, 688), 10);
  EXPECT_EQ(ScreenToCellRow(432, 688), 20);
  // Floors, not truncation: a point just left of cell column 0 lies in column -1.
  EXPECT_EQ(WorldToCellCol(-1, 640), -1);
  EXPECT_EQ(WorldToCellRow(-1, 640), -1);
  // The screen point of the ground grid's left corner with the camera at 0.
  EXPECT_EQ(ScreenToGroundCol(0.5, 640), 0);
  EXPECT_EQ(ScreenToGroundRow(0.5, 640), 1);
  EXPECT_EQ(ScreenToGroundCol(-0.5, 640), -1);
  EXPECT_EQ(ScreenToGroundRow(-0.5, 640), 0);
}

TEST(WorldGridConversion, GroundCellIsTheFineCellDividedByFour) {
  WorldGrids level(12);
  CameraX = -37.5;
  CameraY = 91.25;
  // Integer division would turn fine cell -1 into ground cell 0; the floor of -0.25 gives -1. The
  // sampled points reach beyond the grid's left side, where the two differ.
  auto floorDiv4 = [](int v) { return static_cast<int>(std::floor(v / 4.0)); };
  for (double x = -400; x < 1900; x += 13.7) {
    for (double y = -300; y < 1100; y += 9.3) {
      ASSERT_EQ(ScreenToGroundCol(x, y), floorDiv4(ScreenToCellCol(x, y))) << x << "," << y;
      ASSERT_EQ(ScreenToGroundRow(x, y), floorDiv4(ScreenToCellRow(x, y))) << x << "," << y;
    }
  }
}

TEST(WorldGridConversion, FarPointsSaturateInsteadOfOverflowing) {
  WorldGrids level(20);
  // The column grows with x and shrinks with y, so this point is far out on the positive side.
  // Converting such a double straight to int would be undefined, hence the limits of int as
  // results.
  EXPECT_EQ(WorldToCellCol(1e300, -1e300), INT_MAX);
  EXPECT_EQ(WorldToCellRow(-1e300, -1e300), INT_MIN);
  // NaN has no side to saturate to and gives 0.
  EXPECT_EQ(ScreenToCellCol(std::nan(""), 0), 0);
  // The camera is subtracted from the screen point, so an infinite camera sends the column to the
  // negative limit.
  CameraX = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ScreenToGroundCol(0, 0), INT_MIN);
}

TEST(WorldTreasureSlots, FirstMatchingSlotAnswers) {
  // The table is a global, so it is cleared here and again at the end to keep these slots out of
  // other tests.
  LevelTreasureTable = TreasureTable{};
  for (int i = 0; i < 10; ++i) {
    LevelTreasureTable.Cells[i][0] = 100 + i;
    LevelTreasureTable.Cells[i][1] = 200 + i;
    LevelTreasureTable.Values[i] = static_cast<uint8_t>(i + 1);
  }
  // Slot 7 gives up its own cell, so (103, 203) is now held twice and (107, 207) by no slot. The
  // lower index wins, and its value is 3 + 1 = 4.
  LevelTreasureTable.Cells[7][0] = 103;  // slot 7 on slot 3's cell
  LevelTreasureTable.Cells[7][1] = 203;
  EXPECT_EQ(FindTreasureSlot(103, 203), 3);
  EXPECT_EQ(GetTreasureCount(103, 203), 4);
  EXPECT_EQ(FindTreasureSlot(109, 209), 9);
  EXPECT_EQ(GetTreasureCount(109, 209), 10);
  EXPECT_EQ(FindTreasureSlot(107, 207), -1);
  EXPECT_EQ(GetTreasureCount(107, 207), 0);
  // Column and row are compared in order: the swapped pair of slot 3 matches nothing.
  EXPECT_EQ(FindTreasureSlot(203, 103), -1);
  LevelTreasureTable = TreasureTable{};
}

TEST(WorldLevelRectangle, CentredInTheDiamondWithTruncatingDivision) {
  struct Case {
    int n, width, height;
    RECT expected;
  };
  // The diamond is 128 * n wide and 64 * n high, and the rectangle is centred in it with an offset
  // of (48, 24). For n = 20 and width 1200, left is (2560 - 1200) / 2 + 48 = 728, and right is
  // left plus the width.
  const Case cases[] = {
      {20, 1200, 800, {728, 264, 1928, 1064}},
      {20, 1201, 801, {727, 263, 1928, 1064}},  // (2560 - 1201) / 2 = 679
      {2, 257, 129, {48, 24, 305, 153}},        // -1 / 2 truncates to 0
      {2, 259, 131, {47, 23, 306, 154}},        // -3 / 2 truncates to -1
  };
  for (const Case& c : cases) {
    WorldGrids level(c.n, c.width, c.height);
    EXPECT_EQ(LevelRect.left, c.expected.left) << c.width;
    EXPECT_EQ(LevelRect.top, c.expected.top) << c.width;
    EXPECT_EQ(LevelRect.right, c.expected.right) << c.width;
    EXPECT_EQ(LevelRect.bottom, c.expected.bottom) << c.width;
  }
}

TEST(WorldLevelRectangle, WidenedEdgesAreOutside) {
  WorldGrids level(20);  // left 728, top 264, right 1928, bottom 1064
  struct Case {
    int x, y;
    bool narrow, inside;
  };
  // The rectangle is widened by 64 on each side, or in the narrow form by 32 sideways and 16 up
  // and down. A point exactly on the widened edge is outside: 728 - 64 = 664 fails and 665 passes.
  const Case cases[] = {
      {728 - 64, 600, false, false},   {728 - 63, 600, false, true},   {1928 + 64, 600, false, false},
      {1928 + 63, 600, false, true},   {1000, 264 - 64, false, false}, {1000, 264 - 63, false, true},
      {1000, 1064 + 64, false, false}, {1000, 1064 + 63, false, true}, {728 - 32, 600, true, false},
      {728 - 31, 600, true, true},     {1928 + 32, 600, true, false},  {1000, 264 - 16, true, false},
      {1000, 264 - 15, true, true},    {1000, 1064 + 16, true, false}, {1000, 1064 + 15, true, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInLevelRect(c.x, c.y, false, c.narrow), c.inside) << c.x << "," << c.y;

  // As a cell the pair is converted first: cell (20, 20) sits at world (640, 640), cell (30, 20) at (800, 560).
  EXPECT_FALSE(IsInLevelRect(20, 20, true, false));
  // The same pair read as world coordinates would be far outside; as a cell its point (800, 560)
  // is inside. Cell (20, 20) fails because 640 lies left of 664.
  EXPECT_TRUE(IsInLevelRect(30, 20, true, false));
  EXPECT_FALSE(IsInLevelRect(INT_MAX, INT_MAX, true, false));
}

TEST(WorldFootprint, MarksTheCellsAboveTheAnchorAndRefusesAnOverlap) {
  WorldGrids level(20);
  // The last two numbers are the columns and rows covered. The footprint runs right and up from
  // its anchor, so 2 x 3 at (10, 20) takes columns 10 to 11 and rows 18 to 20.
  PlacementRecord house{0, 0, 0, 2, 3};
  ASSERT_TRUE(OccupyFootprint(31, 10, 20, house));
  int marked = 0;
  for (int row = 0; row < level.w; ++row)
    for (int col = 0; col < level.w; ++col)
      if (level.Occ(col, row) != 0) {
        ++marked;
        EXPECT_TRUE(col >= 10 && col <= 11 && row >= 18 && row <= 20) << col << "," << row;
        EXPECT_EQ(level.Occ(col, row), 31);
      }
  EXPECT_EQ(marked, 6);

  // A refused footprint must leave the grid untouched, even where some of its cells were free, so
  // the overlap has to be known before the first cell is written.
  auto before = level.occupancy;
  EXPECT_FALSE(OccupyFootprint(81, 11, 22, PlacementRecord{0, 0, 0, 1, 3}));  // reaches (11, 20)
  EXPECT_FALSE(OccupyFootprint(81, 9, 18, PlacementRecord{0, 0, 0, 2, 1}));   // reaches (10, 18)
  EXPECT_EQ(level.occupancy, before);
  EXPECT_TRUE(OccupyFootprint(81, 12, 20, PlacementRecord{0, 0, 0, 1, 3}));  // beside it
  EXPECT_TRUE(OccupyFootprint(81, 10, 17, PlacementRecord{0, 0, 0, 2, 1}));  // above it
}

TEST(WorldFootprint, NothingToMarkAndMissingGrid) {
  WorldGrids level(20);
  auto before = level.occupancy;
  // A size of zero or less covers no cell, which counts as success; false is kept for an overlap
  // or a missing grid.
  EXPECT_TRUE(OccupyFootprint(21, 10, 20, PlacementRecord{0, 0, 0, 3, 0}));
  EXPECT_TRUE(OccupyFootprint(21, 10, 20, PlacementRecord{0, 0, 0, -1000, 1}));
  EXPECT_EQ(level.occupancy, before);
  pOccupancyGrid = nullptr;
  EXPECT_FALSE(OccupyFootprint(21, 10, 20, PlacementRecord{}));
  pCharacterGrid = nullptr;
  EXPECT_FALSE(MarkCharacterFootprint(131, 10, 20, PlacementRecord{}));
}

TEST(WorldFootprint, CellsOutsideTheGridAreSkippedWithoutWrapping) {
  WorldGrids level(2);  // W = 8
  struct Case {
    int col, row, sizeX, sizeY;
    int markedCells;
  };
  // Clipping works on columns and rows, not on the flat index: column 8 of row 3 would be index
  // 32, which is column 0 of row 4. The far cells also check that anchor plus size does not
  // overflow an int.
  const Case cases[] = {
      {7, 3, 2, 1, 1},        // would run onto column 0 of the next row
      {-1, 3, 2, 1, 1},       // would start on column 7 of the row above
      {2, 1, 1, 4, 2},        // rows -2 .. 1
      {2, 9, 1, 3, 1},        // rows 7 .. 9
      {INT_MAX, 3, 2, 2, 0},  // crafted far cells
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0},
      {-100, 7, 1000000, 1000000, 64},  // a huge footprint covers the grid, nothing more
  };
  for (const Case& c : cases) {
    std::fill(level.occupancy.begin(), level.occupancy.end(), 0);
    EXPECT_TRUE(OccupyFootprint(5, c.col, c.row, PlacementRecord{0, 0, 0, c.sizeX, c.sizeY})) << c.col;
    int marked = 0;
    for (uint8_t v : level.occupancy) marked += v != 0;
    EXPECT_EQ(marked, c.markedCells) << c.col << "," << c.row;
  }
  std::fill(level.occupancy.begin(), level.occupancy.end(), 0);
  ASSERT_TRUE(OccupyFootprint(5, 7, 3, PlacementRecord{0, 0, 0, 2, 1}));
  EXPECT_EQ(level.Occ(7, 3), 5);
  EXPECT_EQ(level.Occ(0, 4), 0);
}

TEST(WorldFootprint, CharacterMarkIsShiftedAndUntested) {
  WorldGrids level(20);
  // The target cell is already taken, yet the mark succeeds and replaces 61: characters are not
  // tested for overlap as objects are.
  level.Chr(9, 21) = 61;
  ASSERT_TRUE(MarkCharacterFootprint(131, 10, 20, PlacementRecord{}));
  int marked = 0;
  for (uint8_t v : level.characters) marked += v != 0;
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(level.Chr(9, 21), 131);

  // The anchor moves one column left and one row down before marking, so (30, 30) acts as (29,
  // 31), and three rows upwards from there are 29 to 31.
  ASSERT_TRUE(MarkCharacterFootprint(151, 30, 30, PlacementRecord{0, 0, 0, 2, 3}));  // cols 29-30, rows 29-31
  for (int col = 28; col <= 31; ++col)
    for (int row = 28; row <= 32; ++row)
      EXPECT_EQ(level.Chr(col, row), (col >= 29 && col <= 30 && row >= 29 && row <= 31) ? 151 : 0) << col << row;

  auto before = level.characters;
  EXPECT_TRUE(MarkCharacterFootprint(141, INT_MIN, INT_MAX, PlacementRecord{0, 0, 0, 3, 3}));
  EXPECT_TRUE(MarkCharacterFootprint(141, 0, level.w, PlacementRecord{}));  // lands on row W + 1
  EXPECT_EQ(level.characters, before);
}

// Each object's update starts from the occupancy grid: a reset that puts back only the marked cells must
// leave exactly what a whole copy leaves, whatever was marked and whatever changed the occupancy meanwhile.
TEST(WorldFootprint, ResetCharacterGridMatchesAWholeCopy) {
  WorldGrids level(16);
  plat::srand(7);
  for (int i = 0; i < 30; ++i) level.Occ(plat::rand() % level.w, plat::rand() % level.w) = 200;
  // The whole copy comes first because the occupancy cells above were written directly, past the
  // functions that a partial reset could learn of them from.
  ResetCharacterGrid(true);
  ASSERT_EQ(level.characters, level.occupancy);
  for (int round = 0; round < 400; ++round) {
    const int marks = plat::rand() % 6;
    for (int m = 0; m < marks; ++m)
      MarkCharacterFootprint(static_cast<uint8_t>(1 + m), plat::rand() % (level.w + 4) - 2,
                             plat::rand() % (level.w + 4) - 2,
                             PlacementRecord{0, 0, 0, plat::rand() % 4, plat::rand() % 4});
    // Three of the eight outcomes change the occupancy between marking and resetting, so the reset
    // must also carry over cells that were occupied, covered or freed since the last one.
    switch (plat::rand() % 8) {
      case 0:
        OccupyFootprint(90, plat::rand() % level.w, plat::rand() % level.w, PlacementRecord{0, 0, 0, 2, 2});
        break;
      case 1:
        CoverFootprint(91, plat::rand() % level.w, plat::rand() % level.w, PlacementRecord{0, 0, 0, 1, 3});
        break;
      case 2:
        FreeOccupancyCell(plat::rand() % level.w, plat::rand() % level.w);
        break;
      default:
        break;
    }
    // One round in fifty asks for the whole copy, so partial resets are also checked right after a
    // full one.
    ResetCharacterGrid(round % 50 == 0);
    ASSERT_EQ(level.characters, level.occupancy) << "round " << round;
  }
  // More marks than the reset keeps track of: the whole grid is copied.
  for (int m = 0; m < 600; ++m) MarkCharacterFootprint(5, m % level.w, (m / level.w) % level.w, PlacementRecord{});
  ResetCharacterGrid(false);
  EXPECT_EQ(level.characters, level.occupancy);
}

TEST(WorldDirection, BySignOfTheCellDifferences) {
  struct Case {
    int dc, dr, degrees;
  };
  // Only the signs count, not the sizes: (3, -1) gives 0 just as (1, -1) would. Angle 0 points up
  // the screen and the angles grow clockwise; the same cell gives 0 too.
  const Case cases[] = {{3, -1, 0},   {1, 0, 45},    {2, 5, 90},   {0, 1, 135}, {-4, 2, 180},
                        {-1, 0, 225}, {-1, -7, 270}, {0, -2, 315}, {0, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(DirectionBetweenCells(10, 10, 10 + c.dc, 10 + c.dr), c.degrees) << c.dc << c.dr;
  // In wrapped 32-bit arithmetic the differences would be -1 and 1, which is direction 180; the
  // true signs are plus and minus, direction 0.
  EXPECT_EQ(DirectionBetweenCells(INT_MIN, INT_MAX, INT_MAX, INT_MIN), 0);  // differences past the int range
}

TEST(WorldRandomNumbers, UsesTheSeededGeneratorAndStaysInRange) {
  plat::srand(1234);
  int first = plat::rand();
  plat::srand(1234);
  // With a span of 32768 the generator's number comes back unchanged, which shows that one draw is
  // used and that the seed decides it.
  EXPECT_EQ(RandomInt(0, 32767), first);

  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = RandomInt(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 4);
    seen.insert(v);
  }
  // Both ends belong to the range, so -3 to 4 holds eight values, and 2000 draws must meet them
  // all.
  EXPECT_EQ(seen.size(), 8u);
  EXPECT_EQ(RandomInt(5, 5), 5);
  EXPECT_EQ(RandomInt(7, 6), 7);                            // an empty span gives a instead of dividing by zero
  EXPECT_LE(RandomInt(INT_MIN, INT_MAX), INT_MIN + 32767);  // no overflow in the span
}

TEST(WorldPassability, CopiesTheChosenGridInsideABlockedBorder) {
  WorldGrids level(1);  // W = 4, path grid 6 x 6
  level.Occ(1, 2) = 21;
  level.Chr(3, 0) = 131;
  // The nodes start with leftover values, so the export has to overwrite them and not merely set
  // the blocked ones.
  for (PathNode& n : level.path) n = PathNode{true, false, 9, 9};

  ASSERT_TRUE(ExportPassability(false));
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 6; ++c) {
      const PathNode& n = level.path[r * 6 + c];
      bool border = r == 0 || c == 0 || r == 5 || c == 5;
      // The border shifts the grid by one, so occupied cell (1, 2) becomes node (2, 3). The
      // blocked ring keeps a search from stepping off the path grid.
      EXPECT_EQ(n.Blocked, border || (c == 2 && r == 3)) << c << "," << r;
      if (!border) {
        EXPECT_FALSE(n.Visited);
        EXPECT_EQ(n.ParentCol, 0);
        EXPECT_EQ(n.ParentRow, 0);
      }
    }
  }
  ASSERT_TRUE(ExportPassability(true));
  // The character grid replaces the occupancy grid and is not added to it: the object's node is
  // open again, and the character at (3, 0) blocks node (4, 1).
  EXPECT_FALSE(level.path[3 * 6 + 2].Blocked);
  EXPECT_TRUE(level.path[1 * 6 + 4].Blocked);

  // Only the grid that is asked for has to exist, so without the character grid the occupancy
  // export still works.
  pCharacterGrid = nullptr;
  EXPECT_FALSE(ExportPassability(true));
  EXPECT_TRUE(ExportPassability(false));
  pPathGrid = nullptr;
  EXPECT_FALSE(ExportPassability(false));
}

TEST(WorldEdgeEntry, FreeCellsStrictlyInsideTheGridOnTheChosenSide) {
  WorldGrids level(20);  // level rectangle 728, 264 .. 1928, 1064
  // Objects on part of every band: the accepted cells must avoid them.
  for (int col = 0; col < level.w; ++col)
    for (int row = 0; row < level.w; ++row)
      if ((col + row) % 3 == 0) level.Occ(col, row) = 21;

  std::set<int> sides;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    plat::srand(seed);
    // Sides 0 to 3 are left, top, right and bottom. The values -1 and 4 lie outside that range and
    // must still return a valid side.
    for (int asked = -1; asked <= 4; ++asked) {
      POINT p{-1, -1};
      int side = PickEdgeEntryPoint(&p, asked);
      ASSERT_GE(side, 0);
      ASSERT_LE(side, 3);
      if (asked >= 0 && asked <= 3) {
        ASSERT_EQ(side, asked);
      }
      if (asked == -1) sides.insert(side);
      ASSERT_TRUE(p.x > 0 && p.x < level.w && p.y > 0 && p.y < level.w) << p.x << "," << p.y;
      ASSERT_EQ(level.Occ(p.x, p.y), 0);
      int x = CellToWorldX(p.x, p.y), y = CellToWorldY(p.x, p.y);
      switch (side) {
        case 0:
          EXPECT_LT(x, LevelRect.left + 64);
          break;
        case 1:
          EXPECT_LT(y, LevelRect.top);
          break;
        case 2:
          EXPECT_GT(x, LevelRect.right);
          break;
        case 3:
          EXPECT_GT(y, LevelRect.bottom);
          break;
      }
    }
  }
  // Over 300 seeds the free choice must reach each of the four sides.
  EXPECT_EQ(sides.size(), 4u);
}

TEST(WorldEdgeEntry, AFullBandEndsTheSearch) {
  WorldGrids level(20);
  POINT p{-5, -6};
  plat::srand(3);
  // The top band has one single free cell: the search still finds it.
  std::fill(level.occupancy.begin(), level.occupancy.end(), 21);
  // Cell (60, 8) lies at world (1088, 224), above the rectangle's top of 264. Finding it shows
  // that the search does not give up after a number of unlucky draws.
  level.Occ(60, 8) = 0;
  EXPECT_EQ(PickEdgeEntryPoint(&p, 1), 1);
  EXPECT_EQ(p.x, 60);
  EXPECT_EQ(p.y, 8);

  level.Occ(60, 8) = 21;
  p = POINT{-5, -6};
  // With no free cell the search must end with -1 and leave the caller's point as it was.
  EXPECT_EQ(PickEdgeEntryPoint(&p, 1), -1);
  EXPECT_EQ(PickEdgeEntryPoint(&p, -1), -1);
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(p.y, -6);

  // A grid too small to have a cell strictly inside, and a level rectangle set from wild sizes.
  WorldGrids tiny(0, INT_MAX, INT_MIN);
  // With no cells at all, a requested side must fail without looping or reading outside the grid.
  for (int side = 0; side < 4; ++side) EXPECT_EQ(PickEdgeEntryPoint(&p, side), -1);
}

}  // namespace
