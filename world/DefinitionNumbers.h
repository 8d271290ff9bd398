// Numbers read from the definition files, and what is computed from them. A position, offset or rectangle side
// beyond kDefinitionBound pixels cannot be meant (the largest map is some 52000 pixels across): it is held at
// the bound and the log names the file and key, so that everything computed from it stays well inside the
// 32-bit range. Speeds are held the same way, in pixels per tick.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

constexpr int32_t kDefinitionBound = 1000000;
constexpr double kSpeedBound = 10000.0;

// Truncated toward zero; NaN gives 0.
inline int32_t SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// A sum or difference worked out in 64 bits.
inline int32_t SaturateToInt(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The key's whole number as the profile functions read one (blanks, a sign, digits up to the first other
// character), saturating instead of wrapping; the fallback when the key is missing or empty. Within the bound.
int32_t ReadDefinitionInt(const char* section, const char* key, int32_t fallback, const char* file);
// A number the caller has read itself, truncated and held within the bound; NaN gives 0.
int32_t BoundDefinitionInt(double v, const char* section, const char* key, const char* file);
// A speed: anything but a finite number is 0, moving nobody; held within the speed bound.
double BoundDefinitionSpeed(double v, const char* section, const char* key, const char* file);
