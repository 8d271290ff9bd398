// The C runtime behaviour the game depends on, identical on every machine: the classic 15-bit random
// generator (so seeded runs repeat) and number conversion in the C locale.
#pragma once

#include <string>
#include <string_view>

namespace plat {

constexpr int RAND_MAX_15 = 32767;

// x = x * 214013 + 2531011; result (x >> 16) & 0x7FFF. The seed starts at 1.
int rand();
void srand(unsigned int seed);

// strtod rules in the C locale: the leading number of s (sign, digits, fraction, exponent), else 0.
double ParseDouble(std::string_view s);
// Like atoi: optional blanks, optional sign, leading digits; anything else stops. Saturates at the int range.
int ParseInt(std::string_view s);

// `digits` significant digits, trailing zeros of the fraction dropped, the decimal point kept
// ("60." for 60, "59.94" for 59.94); exponent form once the value needs more than `digits` integer digits.
std::string FormatSignificant(double value, int digits);

}  // namespace plat
