// The fine object grid and the coarse ground grid of the isometric map, the further grids laid over the fine
// grid, and every conversion between screen points, world points and cells. Free functions over the level
// globals; the grids themselves are allocated by the level object. A missing grid makes a function answer
// false or do nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wintypes.h"
#include "world/LevelGlobals.h"
#include "world/PlacementRecord.h"

enum GroundKind : uint8_t { Grass = 1, Ground = 2 };  // any value but Ground counts as grass

// One node of the path search's working grid.
struct PathNode {
  bool Visited;
  bool Blocked;
  int32_t ParentCol;
  int32_t ParentRow;
};

// W x W, the low byte of the code of the object covering each fine cell (static footprints and the cells
// characters reserve), 0 free.
extern uint8_t* pOccupancyGrid;
// W x W, the occupancy plus every character's footprint, rebuilt by the game loop each sub-step.
extern uint8_t* pCharacterGrid;
// (W + 2) x (W + 2): fine cell (col, row) is node (col + 1, row + 1); the outer ring is a blocked border.
extern PathNode* pPathGrid;

// The playable area in world pixels, centred in the diamond.
extern RECT LevelRect;

// Screen to cell. The +4 and +1 on the rows belong to the formulas: every picking caller relies on them.
int ScreenToCellCol(double x, double y);
int ScreenToCellRow(double x, double y);
int ScreenToGroundCol(double x, double y);
int ScreenToGroundRow(double x, double y);
// World to fine cell: no camera and no offset.
int WorldToCellCol(double x, double y);
int WorldToCellRow(double x, double y);
// The left vertex of a fine cell in world pixels.
int CellToWorldX(int col, int row);
int CellToWorldY(int col, int row);

// The first of the ten treasure slots placed on the cell: its bar count (0 when none) or its index (-1).
int GetTreasureCount(int col, int row);
int FindTreasureSlot(int col, int row);

void UpdateLevelRect();
// (a, b) is a fine cell when isCell, else a world point. Strictly inside the level rectangle widened by 64
// on each side, or with narrow by 32 left and right and 16 top and bottom.
bool IsInLevelRect(int a, int b, bool isCell, bool narrow);

// Footprints: columns col .. col + SizeX - 1 and rows row - SizeY + 1 .. row, as far as they lie on the grid.
// Whether every such cell is free in the occupancy grid (true without the grid).
bool FootprintFree(int col, int row, PlacementRecord placement);
// Marks the footprint in the occupancy grid when every one of its cells is free; otherwise marks nothing.
bool OccupyFootprint(uint8_t code, int col, int row, PlacementRecord placement);
// Marks the footprint in the occupancy grid over whatever its cells held.
void CoverFootprint(uint8_t code, int col, int row, PlacementRecord placement);
// Frees one cell of the occupancy grid (nothing outside the grid).
void FreeOccupancyCell(int col, int row);
// Marks a character's footprint, shifted one column left and one row down, into the character grid
// without testing it. False only when the character grid is missing.
bool MarkCharacterFootprint(uint8_t code, int col, int row, PlacementRecord placement);

// Makes the character grid a copy of the occupancy grid again: wholly, or (when the occupancy has changed
// only through the functions above since the last reset) by putting back the footprints marked since.
void ResetCharacterGrid(bool whole);

// a + rand() mod (b - a + 1).
int RandomInt(int a, int b);
// Screen direction from cell 1 to cell 2 in degrees: 0 up, 45 up-right, ... 315 up-left; 0 for the same cell.
int DirectionBetweenCells(int col1, int row1, int col2, int row2);

// Fills the path grid from the character grid or the occupancy grid.
bool ExportPassability(bool useCharacterGrid);

// A random free fine cell in a band just outside one side of the level rectangle (0 left, 1 top, 2 right,
// 3 bottom; any other side draws one, left and right likeliest). Answers the side used, or -1 when no cell
// of that band is free; out is then left as it was.
int PickEdgeEntryPoint(POINT* out, int side);
