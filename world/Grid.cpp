/*
 * Converts between screen points, world points and cells of the isometric map, and keeps the grids
 * laid over it. A footprint is first clipped to a range of columns and rows, then tested or
 * marked. Occupancy writes made here raise a flag and character marks are remembered, which lets
 * ResetCharacterGrid undo the marks cheaply. PickEdgeEntryPoint works from LevelRect, so
 * UpdateLevelRect has to run before it.
 */
#include "world/Grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/crt/crt.h"

uint8_t* pOccupancyGrid = nullptr;
uint8_t* pCharacterGrid = nullptr;
PathNode* pPathGrid = nullptr;
RECT LevelRect = {0, 0, 0, 0};

namespace {

// Floors to int32, saturating: a far-away point (or a wild camera) must not make an undefined conversion.
int FloorToInt(double v) {
  // NaN fails both range tests below and would otherwise reach the cast.
  if (std::isnan(v)) return 0;
  double f = std::floor(v);
  if (f <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (f >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int>(f);
}

// Column and row both move a cell right by 16 pixels, while row moves it down and column up by 8.
// With a side of 100, cell (3, 5) lies at X = 8 * 16 = 128 and Y = 102 * 8 = 816.
int64_t WorldX64(int col, int row) { return (int64_t{col} + row) * 16; }
int64_t WorldY64(int col, int row) { return (int64_t{ObjectGridSize} + row - col) * 8; }

// The footprint's cells on the grid, by column and row. Sizes come from the definition files: clipped, no
// footprint costs more than the grid's cells.
struct Cells {
  int64_t colLo, colHi, rowLo, rowHi;  // [lo, hi)
};
// Columns run right from c0, rows run back from r1. With c0 = -1 and sizeX = 3 the columns left
// are 0 and 1. A size of zero or less, or a footprint wholly outside, gives hi <= lo, an empty
// range that the loops below skip and AllFree accepts.
Cells ClipFootprint(int64_t c0, int64_t r1, int64_t sizeX, int64_t sizeY) {
  const int64_t w = ObjectGridSize;
  return Cells{std::max<int64_t>(c0, 0), std::min<int64_t>(c0 + sizeX, w), std::max<int64_t>(r1 - sizeY + 1, 0),
               std::min<int64_t>(r1 + 1, w)};
}

bool AllFree(const uint8_t* grid, const Cells& cells) {
  const int64_t w = ObjectGridSize;
  for (int64_t r = cells.rowLo; r < cells.rowHi; ++r)
    for (int64_t c = cells.colLo; c < cells.colHi; ++c)
      if (grid[r * w + c] != 0) return false;
  return true;
}

void Mark(uint8_t* grid, uint8_t code, const Cells& cells) {
  const int64_t w = ObjectGridSize;
  for (int64_t r = cells.rowLo; r < cells.rowHi; ++r)
    for (int64_t c = cells.colLo; c < cells.colHi; ++c) grid[r * w + c] = code;
}

// The character grid is the occupancy grid plus the footprints marked into it since it was last reset; a
// reset that knows them and an unchanged occupancy puts back only those cells, not the whole grid.
std::vector<Cells> g_characterMarks;
// Starts true so that the first reset copies the whole grid.
bool g_occupancyChanged = true;
const uint8_t* g_resetGrids[2] = {nullptr, nullptr};  // the grids of the last reset, and their side
int g_resetSide = 0;
constexpr size_t kMostMarks = 256;

// Occupancy writes must come through here: a cell changed directly leaves the flag down, and the
// next partial reset would not carry it into the character grid.
void MarkOccupancy(uint8_t code, const Cells& cells) {
  Mark(pOccupancyGrid, code, cells);
  g_occupancyChanged = true;
}

// rand() mod m as the C operator gives it (a negative m still yields 0 .. |m| - 1); mod 0 gives 0.
int64_t RandMod(int64_t m) {
  int64_t r = plat::rand();
  return m == 0 ? 0 : r % m;
}

}  // namespace

int ScreenToCellCol(double x, double y) {
  // The inverse used by WorldToCellCol, after the camera offset is taken off the point.
  return FloorToInt(((x - CameraX) / 16 - (y - CameraY) / 8 + ObjectGridSize) / 2);
}

int ScreenToCellRow(double x, double y) {
  return FloorToInt(((x - CameraX) / 16 + (y - CameraY) / 8 - ObjectGridSize) / 2 + 4);
}

int ScreenToGroundCol(double x, double y) {
  // A ground cell spans four fine cells each way, hence 64 and 32 in place of 16 and 8.
  return FloorToInt(((x - CameraX) / 64 - (y - CameraY) / 32 + GroundGridSize) / 2);
}

int ScreenToGroundRow(double x, double y) {
  return FloorToInt(((x - CameraX) / 64 + (y - CameraY) / 32 - GroundGridSize) / 2 + 1);
}

// Since x / 16 is col + row and y / 8 is side + row - col, their difference plus the side is twice
// the column. For (128, 816) and a side of 100: (8 - 102 + 100) / 2 = 3. The row comes from the
// sum in the same way: (8 + 102 - 100) / 2 = 5.
int WorldToCellCol(double x, double y) { return FloorToInt((x / 16 - y / 8 + ObjectGridSize) / 2); }

int WorldToCellRow(double x, double y) { return FloorToInt((x / 16 + y / 8 - ObjectGridSize) / 2); }

int CellToWorldX(int col, int row) { return static_cast<int32_t>(WorldX64(col, row)); }

int CellToWorldY(int col, int row) { return static_cast<int32_t>(WorldY64(col, row)); }

int GetTreasureCount(int col, int row) {
  int slot = FindTreasureSlot(col, row);
  return slot < 0 ? 0 : LevelTreasureTable.Values[slot];
}

int FindTreasureSlot(int col, int row) {
  for (int i = 0; i < 10; ++i)
    if (LevelTreasureTable.Cells[i][0] == col && LevelTreasureTable.Cells[i][1] == row) return i;
  return -1;
}

void UpdateLevelRect() {
  // The whole diamond is 128 pixels wide and 64 high per ground cell; half of what the level
  // leaves over is its margin. With 100 ground cells and a width of 1280, left is 5760 + 48 =
  // 5808.
  int64_t left = (int64_t{GroundGridSize} * 128 - LevelWidth) / 2 + 48;
  int64_t top = (int64_t{GroundGridSize} * 64 - LevelHeight) / 2 + 24;
  LevelRect.left = static_cast<int32_t>(left);
  LevelRect.right = static_cast<int32_t>(left + LevelWidth);
  LevelRect.top = static_cast<int32_t>(top);
  LevelRect.bottom = static_cast<int32_t>(top + LevelHeight);
}

bool IsInLevelRect(int a, int b, bool isCell, bool narrow) {
  int64_t x = isCell ? WorldX64(a, b) : a;
  int64_t y = isCell ? WorldY64(a, b) : b;
  int64_t m = narrow ? 32 : 64, v = narrow ? 16 : 64;
  return LevelRect.left - m < x && x < LevelRect.right + m && LevelRect.top - v < y && y < LevelRect.bottom + v;
}

bool FootprintFree(int col, int row, PlacementRecord placement) {
  return !pOccupancyGrid || AllFree(pOccupancyGrid, ClipFootprint(col, row, placement.SizeX, placement.SizeY));
}

bool OccupyFootprint(uint8_t code, int col, int row, PlacementRecord placement) {
  if (pOccupancyGrid == nullptr) return false;
  // Nothing to mark counts as success, and leaving here keeps the changed flag down.
  if (placement.SizeY <= 0) return true;
  const Cells cells = ClipFootprint(col, row, placement.SizeX, placement.SizeY);
  // All cells are tested before the first is written, so a refusal leaves no partial footprint.
  if (!AllFree(pOccupancyGrid, cells)) return false;
  MarkOccupancy(code, cells);
  return true;
}

void CoverFootprint(uint8_t code, int col, int row, PlacementRecord placement) {
  if (pOccupancyGrid) MarkOccupancy(code, ClipFootprint(col, row, placement.SizeX, placement.SizeY));
}

void FreeOccupancyCell(int col, int row) {
  const int w = ObjectGridSize;
  if (!pOccupancyGrid || col < 0 || row < 0 || col >= w || row >= w) return;
  MarkOccupancy(0, Cells{col, int64_t{col} + 1, row, int64_t{row} + 1});
}

bool MarkCharacterFootprint(uint8_t code, int col, int row, PlacementRecord placement) {
  if (pCharacterGrid == nullptr) return false;
  const Cells cells = ClipFootprint(int64_t{col} - 1, int64_t{row} + 1, placement.SizeX, placement.SizeY);
  Mark(pCharacterGrid, code, cells);
  // With <= the list can grow to kMostMarks + 1 entries, and that extra one tells the reset that
  // marks may have been dropped. With < it would stop at 256, and the reset would take an
  // incomplete list for a full one.
  if (cells.colLo < cells.colHi && cells.rowLo < cells.rowHi && g_characterMarks.size() <= kMostMarks)
    g_characterMarks.push_back(cells);
  return true;
}

void ResetCharacterGrid(bool whole) {
  if (!pCharacterGrid || !pOccupancyGrid || ObjectGridSize <= 0) return;
  const int64_t w = ObjectGridSize;
  const bool sameGrids =
      g_resetGrids[0] == pOccupancyGrid && g_resetGrids[1] == pCharacterGrid && g_resetSide == ObjectGridSize;
  // Any one of these means the recorded marks no longer account for every difference between the
  // two grids.
  if (whole || !sameGrids || g_occupancyChanged || g_characterMarks.size() > kMostMarks) {
    std::memcpy(pCharacterGrid, pOccupancyGrid, static_cast<size_t>(w * w));
  } else {
    // Overlapping marks do no harm: each copy takes the original cells from the occupancy grid.
    for (const Cells& c : g_characterMarks)
      for (int64_t r = c.rowLo; r < c.rowHi; ++r)
        std::memcpy(pCharacterGrid + r * w + c.colLo, pOccupancyGrid + r * w + c.colLo,
                    static_cast<size_t>(c.colHi - c.colLo));
  }
  g_characterMarks.clear();
  g_occupancyChanged = false;
  g_resetGrids[0] = pOccupancyGrid;
  g_resetGrids[1] = pCharacterGrid;
  g_resetSide = ObjectGridSize;
}

int RandomInt(int a, int b) {
  // RandomInt(3, 7) has a span of 5 and gives 3 .. 7. In 64 bits even the full int range does not
  // overflow.
  int64_t span = int64_t{b} - a + 1;
  if (span == 0) return a;  // the span wrapped to nothing: there is only a to give
  return static_cast<int32_t>(a + plat::rand() % span);
}

int DirectionBetweenCells(int col1, int row1, int col2, int row2) {
  int64_t dc = int64_t{col2} - col1, dr = int64_t{row2} - row1;
  // Indexed by sign + 1 of dc, then of dr.
  static const int kDegrees[3][3] = {{270, 225, 180}, {315, 0, 135}, {0, 45, 90}};
  // From (2, 2) to (3, 2) the signs are 1 and 0, so entry [2][1] gives 45: a higher column lies
  // right and up.
  return kDegrees[(dc > 0) - (dc < 0) + 1][(dr > 0) - (dr < 0) + 1];
}

bool ExportPassability(bool useCharacterGrid) {
  const uint8_t* source = useCharacterGrid ? pCharacterGrid : pOccupancyGrid;
  if (pPathGrid == nullptr || source == nullptr) return false;
  const int64_t w = ObjectGridSize, side = w + 2;
  // Overwriting whole nodes also clears the Visited marks and parents of an earlier search.
  for (int64_t row = 0; row < w; ++row)
    for (int64_t col = 0; col < w; ++col)
      pPathGrid[(row + 1) * side + col + 1] = PathNode{false, source[row * w + col] != 0, 0, 0};
  // The ring lets a search look at all eight neighbours of an inner node without range tests.
  for (int64_t k = 0; k < side; ++k) {
    pPathGrid[k].Blocked = true;
    pPathGrid[(side - 1) * side + k].Blocked = true;
    pPathGrid[k * side].Blocked = true;
    pPathGrid[k * side + side - 1].Blocked = true;
  }
  return true;
}

int PickEdgeEntryPoint(POINT* out, int side) {
  if (side < 0 || side > 3) {
    int r = plat::rand() % 23;
    // Of 23 equal draws, left and right get 10 each, top 2 and bottom 1.
    side = r < 10 ? 0 : r < 12 ? 1 : r < 22 ? 2 : 3;
  }
  const int64_t w = ObjectGridSize;
  // Every band is col = c0 + u, row = r0 + slope * u + k, with u = rand() mod m drawn first and k = rand() mod 7.
  struct Band {
    int64_t m, c0, r0, slope;
  };
  auto band = [&]() {
    const double left = LevelRect.left, bottom = LevelRect.bottom;
    const int64_t a = FloorToInt((left / 16 + w) / 2);
    const int64_t b = FloorToInt((left / 16 + bottom / 8 - w) / 2);
    const int64_t dx = (int64_t{LevelRect.right} - LevelRect.left) / 32 + 8;
    const int64_t dy = (int64_t{LevelRect.bottom} - LevelRect.top) / 16 + 8;
    // Slope -1 keeps col + row constant, a vertical line on the map, for left and right; slope 1
    // keeps row - col constant, a horizontal one, for top and bottom. The draw of k picks one of
    // seven such neighbouring lines.
    switch (side) {
      case 0:
        return Band{a - 7, 0, b - 7, -1};
      case 1:
        return Band{w - a + 8, a - 7, 0, 1};
      case 2:
        return Band{a - 7, dx, b - 7 + dy, -1};
      default:
        return Band{w - a + 8, 0, a - 7, 1};
    }
  };
  // Column 0 and row 0 are refused although they are on the grid. The point is written only on
  // acceptance, so misses leave it untouched.
  auto accept = [&](int64_t col, int64_t row) {
    if (col <= 0 || col >= w || row <= 0 || row >= w) return false;
    if (pOccupancyGrid != nullptr && pOccupancyGrid[row * w + col] != 0) return false;
    out->x = static_cast<LONG>(col);
    out->y = static_cast<LONG>(row);
    return true;
  };

  // The draws usually succeed at once; a band the editor filled with objects must not hang the game, so
  // after many misses the band is searched cell by cell.
  constexpr int kAttempts = 1000;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    Band bd = band();
    int64_t u = RandMod(bd.m);
    int64_t k = RandMod(7);
    if (accept(bd.c0 + u, bd.r0 + bd.slope * u + k)) return side;
  }
  Band bd = band();
  // As many values of u as RandMod can draw: |m|, or one when m is 0.
  int64_t uCount = bd.m == 0 ? 1 : (bd.m < 0 ? -bd.m : bd.m);
  // Limits u to columns 1 .. w - 1, which accept requires anyway, so the search is bounded by the
  // grid's side. With c0 = -3 it starts at u = 4.
  int64_t uLo = std::max<int64_t>(0, 1 - bd.c0), uHi = std::min<int64_t>(uCount - 1, w - 1 - bd.c0);
  for (int64_t u = uLo; u <= uHi; ++u)
    for (int64_t k = 0; k < 7; ++k)
      if (accept(bd.c0 + u, bd.r0 + bd.slope * u + k)) return side;
  return -1;
}
