// The colour every fading picture of the game is drawn with: white, carrying the fade in its alpha byte.
#pragma once

#include <cstdint>

// White with the alpha's integer part, kept within 0..255; an alpha that is not a number is transparent.
constexpr uint32_t WhiteWithAlpha(double alpha) {
  if (!(alpha > 0)) return 0x00FFFFFFu;
  if (alpha > 255) alpha = 255;
  return (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
}
