// Numbers from the definition files and what is computed from them, held at the 32-bit limits instead of
// overflowing: a damaged file may move a picture or a rectangle far away, never into undefined behaviour.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Truncated toward zero; NaN gives 0.
inline int32_t SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// A sum or difference worked out in 64 bits.
inline int32_t SaturateToInt(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
