// The level map's pictures: ground diamonds with their transition tiles, grass decorations, the editor's
// cell grid and the level border. Ground pictures are 128 x 64 diamonds that partition the plane when laid
// at the map's cell offsets, so every colour is a function of the world point and neighbours meet without
// seams.
#pragma once

#include <cstdint>

#include "tools/datagen/Art.h"

namespace datagen {

// Which of a cell's sides and vertices are ground. Sides face the four grid neighbours: west the lower
// left, north the upper left, east the upper right, south the lower right.
enum GroundSide : uint8_t { kWest = 1, kNorth = 2, kEast = 4, kSouth = 8 };
enum GroundVertex : uint8_t { kLeft = 1, kTop = 2, kBottom = 4, kRight = 8 };

struct TransitionTile {
  uint8_t sides;     // neighbours that are ground
  uint8_t vertices;  // corner patches on the cell's vertices
};
// The transition tiles 0..39: what each one joins.
extern const TransitionTile kTransitionTiles[40];

// Tile codes for the ground pictures beside the transition tiles 0..39.
constexpr int kTileGrass = 40, kTileGrass1 = 41, kTileGround = 50, kTileGround1 = 51;

// params.style: the world (0 summer meadow, 1 autumn field); params.piece: the tile code.
void DrawGroundTile(cairo_t* cr, int width, int height, const PictureParams& params);
// params.style: the world; params.piece: the decoration 0..4.
void DrawGrassItem(cairo_t* cr, int width, int height, const PictureParams& params);
void DrawCellGrid(cairo_t* cr, int width, int height, const PictureParams&);
// params.piece: 0 the horizontal piece (128 x 32), 1 the vertical one (32 x 128).
void DrawBorderPiece(cairo_t* cr, int width, int height, const PictureParams& params);

}  // namespace datagen
