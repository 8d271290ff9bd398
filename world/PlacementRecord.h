// How a kind of map object sits on its cell: picture offset, depth offset and footprint. Read from the
// definition files by the gameplay side; used by the map objects, the level and the editor.
#pragma once

#include <cstdint>

struct PlacementRecord {
  int32_t MoveX = 0;  // added to the cell's world x
  int32_t MoveY = 0;  // added to the cell's world y
  int32_t MoveZ = 0;  // added to the draw depth
  int32_t SizeX = 1;  // footprint columns col .. col + SizeX - 1
  int32_t SizeY = 1;  // footprint rows row - SizeY + 1 .. row
};

// A SizeX of this value marks a definition without footprint for the level's footprint pass.
constexpr int32_t kNoFootprint = -1000;
