// Pictures written as uncompressed 32-bit DDS files, the form the game's image decoder reads back.
#pragma once

#include <cstdint>
#include <vector>

namespace datagen {

// Pixels are 0xAARRGGBB with straight (not premultiplied) alpha, rows top first. An opaque picture is
// stored as X8R8G8B8 (its alpha bytes written as 0xFF), any other as A8R8G8B8.
std::vector<uint8_t> EncodeDds(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels, bool opaque);

}  // namespace datagen
