/*
 * Gives the game a seeded random sequence and text-to-number conversions that need no exceptions
 * or error codes. The generator keeps its state in one global, which srand sets and each rand call
 * advances. Both parsers skip blanks, take one sign, stop at the first character that does not fit
 * and return 0 when no digits were found.
 */
#include "platform/crt/crt.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace plat {
namespace {
unsigned int g_randState = 1;
}

int rand() {
  // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. From seed 1 the state
  // becomes 2745024, and the result is 41.
  g_randState = g_randState * 214013u + 2531011u;
  return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { g_randState = seed; }

double ParseDouble(std::string_view s) {
  // Parse by hand so the process locale can never change the decimal point.
  size_t i = 0, n = s.size();
  while (i < n && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  std::string digits;
  size_t mantStart = i;
  while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) digits += s[i++];
  bool anyDigits = i > mantStart;
  std::string frac;
  if (i < n && s[i] == '.') {
    size_t j = i + 1;
    while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) frac += s[j++];
    // A lone "." is no number, but "5." and ".5" are.
    if (anyDigits || !frac.empty()) {
      anyDigits = true;
      i = j;
    }
  }
  if (!anyDigits) return 0.0;
  std::string text = (digits.empty() ? "0" : digits) + "." + (frac.empty() ? "0" : frac);
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    std::string ex = "e";
    if (j < n && (s[j] == '+' || s[j] == '-')) ex += s[j++];
    size_t expDigits = j;
    while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) ex += s[j++];
    // An exponent without digits is dropped, so "2e+" reads as 2.
    if (j > expDigits) text += ex;
  }
  // The C library's strtod in the "C" locale that every program starts in; our text uses '.' only.
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  return neg ? -v : v;
}

int ParseInt(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  long long v = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) {
    v = v * 10 + (s[i++] - '0');
    // Capping at INT_MAX + 1 after each digit stops long input from overflowing, yet still lets
    // -2147483648 through.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (neg) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

std::string FormatSignificant(double value, int digits) {
  if (digits < 1) digits = 1;
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%.*g", digits, value);
  std::string s = buf;
  size_t e = s.find('e');
  std::string mant = e == std::string::npos ? s : s.substr(0, e);
  std::string rest = e == std::string::npos ? "" : s.substr(e);
  // The point goes before any exponent: 1000000 at three digits turns from "1e+06" into "1.e+06".
  if (mant.find('.') == std::string::npos) mant += '.';
  return mant + rest;
}

}  // namespace plat
