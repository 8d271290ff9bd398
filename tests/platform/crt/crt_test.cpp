/*
 * Pins down the number and text functions of plat that have to give exact, fixed results: the
 * random sequence, the lenient parsing of numbers and the formatting to significant digits.
 */
#include "platform/crt/crt.h"

#include <gtest/gtest.h>

// These are the well-known first values of the Windows C runtime after srand(1).
TEST(Rand, ClassicSequenceForSeedOne) {
  plat::srand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(plat::rand(), e);
}

TEST(Rand, ReseedingRepeatsAndStaysInRange) {
  plat::srand(12345);
  int first[50];
  for (int& v : first) v = plat::rand();
  plat::srand(12345);
  for (int v : first) {
    int r = plat::rand();
    EXPECT_EQ(r, v);
    EXPECT_GE(r, 0);
    EXPECT_LE(r, plat::RAND_MAX_15);
  }
}

// Parsing stops at the first character that does not fit: "3e" has no exponent digits and gives 3,
// "1.2.3" stops at the second point.
TEST(ParseDouble, LeadingNumberElseZero) {
  struct Case {
    const char* in;
    double out;
  } cases[] = {
      {"1.5", 1.5},     {"  -0.25xyz", -0.25}, {"3e2", 300.0}, {"3e", 3.0}, {".5", 0.5},
      {"abc", 0.0},     {"", 0.0},             {"-1", -1.0},   {"+7.", 7.0}, {"1.2.3", 1.2},
      {"2.5E-1", 0.25}, {"-", 0.0},            {".", 0.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(plat::ParseDouble(c.in), c.out) << c.in;
}

TEST(ParseInt, SignAndLeadingDigits) {
  EXPECT_EQ(plat::ParseInt("42"), 42);
  EXPECT_EQ(plat::ParseInt(" -17abc"), -17);
  EXPECT_EQ(plat::ParseInt("x1"), 0);
  // Values too large for an int stop at its limits and do not wrap round.
  EXPECT_EQ(plat::ParseInt("99999999999"), 2147483647);
  EXPECT_EQ(plat::ParseInt("-99999999999"), -2147483647 - 1);
}

// The point stays even with no decimals after it. 10000 has five digits before the point, more
// than the four asked for, so it turns to exponent form.
TEST(FormatSignificant, FrameRateText) {
  struct Case {
    double in;
    const char* out;
  } cases[] = {
      {60.0, "60."}, {59.94005994, "59.94"}, {0.0, "0."}, {123.456, "123.5"}, {9999.0, "9999."},
      {10000.0, "1.e+04"}, {12346.0, "1.235e+04"}, {0.5, "0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::FormatSignificant(c.in, 4), c.out) << c.in;
}
