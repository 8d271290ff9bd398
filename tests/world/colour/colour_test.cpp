#include <gtest/gtest.h>

#include <limits>

#include "world/Colour.h"

namespace {

// Every fade of the game draws through this one colour: the alpha byte must never wrap into a bright
// flash, whatever a fade overshoots to.
TEST(WhiteWithAlphaTest, KeepsTheAlphaWithinItsByteAndDropsTheFraction) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double alpha;
    uint32_t colour;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0x00FFFFFFu},
      {-kInf, 0x00FFFFFFu},
      {-1.5, 0x00FFFFFFu},
      {0.9, 0x00FFFFFFu},
      {127.6, 0x7FFFFFFFu},
      {255.0, 0xFFFFFFFFu},
      {256.0, 0xFFFFFFFFu},
      {kInf, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(WhiteWithAlpha(c.alpha), c.colour) << c.alpha;
}

}  // namespace
