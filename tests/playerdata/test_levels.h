// Little-endian byte helpers and level builders shared by the player-data tests.
#pragma once

#include <cstdint>
#include <vector>

#include "playerdata/LevelRecord.h"

// Writes and reads little-endian numbers inside a byte vector and builds levels whose grid
// contents follow from a seed. Put16, Put32 and Get work in place, so the vector must already
// reach past the last byte touched, and Get takes at most 4 bytes.
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t Get(const std::vector<uint8_t>& b, size_t at, size_t size) {
  uint32_t v = 0;
  for (size_t i = 0; i < size; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}

// A consistent level of the given size whose grids hold a pattern derived from `seed`.
inline LevelRecord PatternLevel(uint16_t width, uint16_t height, uint8_t seed) {
  LevelRecord level;
  level.WorldIndex = seed & 1;
  level.Width = width;
  level.Height = height;
  level.TimeSeconds = 30u + seed;
  level.GroundGridSize = static_cast<uint16_t>(GroundGridSizeFor(width, height));
  level.ObjectGridSize = static_cast<uint16_t>(4 * level.GroundGridSize);
  // The grids are sized only after the header fields are set, and the fills below run over the
  // resulting sizes. With seed 0 the ground alternates 1, 2, 1, 2.
  level.SizeGrids();
  for (size_t i = 0; i < level.CornerMap.size(); ++i) level.CornerMap[i] = static_cast<uint8_t>(i * 7 + seed);
  for (size_t i = 0; i < level.GroundMap.size(); ++i) level.GroundMap[i] = static_cast<uint8_t>(1 + (i + seed) % 2);
  for (size_t i = 0; i < level.ObjectGrid.size(); ++i) level.ObjectGrid[i] = static_cast<uint16_t>(i * 31 + seed);
  return level;
}
