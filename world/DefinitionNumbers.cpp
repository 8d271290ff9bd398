/*
 * Turns numbers from the definition files into values held within fixed bounds. Each function
 * clamps first and then compares the result with what was read, so a value that had to be changed
 * can be reported through LogHeld.
 */
#include "world/DefinitionNumbers.h"

#include <string>

#include "engine/GE_Log.h"
#include "platform/ini/ini.h"

namespace {

void LogHeld(const char* section, const char* key, const char* file, const std::string& read, const std::string& used) {
  if (pLog)
    pLog->Write("%s: [%s] %s = %s is out of range; %s is used\n", file, section, key, read.c_str(), used.c_str());
}

}  // namespace

int32_t ReadDefinitionInt(const char* section, const char* key, int32_t fallback, const char* file) {
  char text[64] = {};
  GetPrivateProfileStringA(section, key, "", text, sizeof text, file);
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') return std::clamp(fallback, -kDefinitionBound, kDefinitionBound);
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t n = 0;
  // The cap of 2^40 at each digit keeps n * 10 from overflowing however long the number is, yet
  // stays far beyond the bound, so the clamp still sees it as too large.
  for (; *p >= '0' && *p <= '9'; ++p) n = std::min<int64_t>(n * 10 + (*p - '0'), int64_t{1} << 40);
  if (negative) n = -n;
  const int32_t held = static_cast<int32_t>(std::clamp<int64_t>(n, -kDefinitionBound, kDefinitionBound));
  if (held != n) LogHeld(section, key, file, text, std::to_string(held));
  return held;
}

int32_t BoundDefinitionInt(double v, const char* section, const char* key, const char* file) {
  const int32_t held = std::clamp(SaturateToInt(v), -kDefinitionBound, kDefinitionBound);
  // Compared after truncation: 12.7 becoming 12 is not logged, 2000000.5 held at 1000000 is.
  if (!std::isnan(v) && held != std::trunc(v)) LogHeld(section, key, file, std::to_string(v), std::to_string(held));
  return held;
}

double BoundDefinitionSpeed(double v, const char* section, const char* key, const char* file) {
  const double held = std::isfinite(v) ? std::clamp(v, -kSpeedBound, kSpeedBound) : 0.0;
  // NaN is unequal to everything, so it is logged too.
  if (held != v) LogHeld(section, key, file, std::to_string(v), std::to_string(held));
  return held;
}
