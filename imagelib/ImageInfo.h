// What a loaded image file held: the caller reads the size and format back after a load.
#pragma once

#include <cstdint>

struct ImageInfo {
  uint32_t Width;
  uint32_t Height;
  uint32_t Depth;      // always 1
  uint32_t MipLevels;  // 1 plus the further levels a DDS file holds; 1 for every other kind
  uint32_t Format;     // format code of the decoded pixels (the stored format for DDS)
};
