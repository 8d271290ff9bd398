/*
 * Puts map objects on the fine grid and supplies the shared answers for actions that have no
 * effect.
 */
#include "world/GameObject.h"

#include "world/Grid.h"

uint8_t RenderPass = 0;

void CGameObject::PlaceOnCell(int col, int row, const PlacementRecord& placement) {
  X = static_cast<double>(CellToWorldX(col, row)) + placement.MoveX;
  Y = static_cast<double>(CellToWorldY(col, row)) + placement.MoveY;
  // Grows by 1 where Y grows by 8: with a side of 100, cell (3, 5) gives 102.
  Depth = static_cast<double>(ObjectGridSize) + row - col + placement.MoveZ;
  Col = col;
  Row = row;
}

bool CGameObject::DefaultHit(int, int, int, int, int) { return false; }
bool CGameObject::DefaultHit(int, int, int, int, bool*) { return false; }
bool CGameObject::DefaultExplode(int, int) { return false; }
bool CGameObject::DefaultBurn(int, int, int, int) { return false; }
