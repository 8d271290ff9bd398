// The tile chooser of the ground: which of the 44 ground pictures a grass cell shows, from which of its four
// edge neighbours are Ground and which of its four vertices carry a ground patch in the corner map.
#pragma once

#include <cstdint>

// Tile numbers held in the level's tile map.
constexpr uint8_t kTransitionTiles = 40;  // 0..39: transition tile t, picture file t + 1
constexpr uint8_t kTileGrass = 40;
constexpr uint8_t kTileGrass1 = 41;
constexpr uint8_t kTileGround = 50;
constexpr uint8_t kTileGround1 = 51;
constexpr uint8_t kTileNone = 255;  // nothing is drawn for the cell

// Neighbour flags of a coarse cell. Edges: the neighbour on that side is Ground. Vertices: the corner map
// holds a ground patch there.
enum GroundNeighbour : uint8_t {
  NbWest = 1 << 0,    // (col - 1, row), lower left on screen
  NbNorth = 1 << 1,   // (col, row - 1), upper left
  NbEast = 1 << 2,    // (col + 1, row), upper right
  NbSouth = 1 << 3,   // (col, row + 1), lower right
  NbLeft = 1 << 4,    // corner (col, row)
  NbTop = 1 << 5,     // corner (col + 1, row)
  NbBottom = 1 << 6,  // corner (col, row + 1)
  NbRight = 1 << 7,   // corner (col + 1, row + 1)
};

// The flags of cell (col, row) from pGroundMap and pCornerMap (missing maps give no flags).
uint8_t GroundNeighbourFlags(int col, int row);
// The tile for a combination of flags; the plain grass and plain ground answers draw one rand() for their
// variant (odd: 40 or 50, even: 41 or 51).
uint8_t TileForFlags(uint8_t flags);
// TileForFlags(GroundNeighbourFlags(col, row)); for grass cells only.
uint8_t ChooseTile(int col, int row);
