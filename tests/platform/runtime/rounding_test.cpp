/*
 * Feeds rtRoundToInt a table of doubles: ties go to the even neighbour, values beyond the int32_t
 * range stop at its nearer end, and NaN gives 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include <engine/rt.h>

namespace {

TEST(Rounding, NearestTiesToEvenAndSaturates) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // -2147483647.5 reaches INT_MIN as an ordinary tie, since -2147483648 is its even neighbour;
  // -2147483648.6 gets there by saturating.
  const struct {
    double value;
    int32_t expected;
  } cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4999, 2},
      {-2.6, -3},
      {320.5, 320},
      {321.5, 322},
      {2147483646.5, 2147483646},
      {2147483647.0, INT_MAX},
      {2147483647.6, INT_MAX},
      {1e20, INT_MAX},
      {kInf, INT_MAX},
      {-2147483647.5, INT_MIN},
      {-2147483648.6, INT_MIN},
      {-1e20, INT_MIN},
      {-kInf, INT_MIN},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(rtRoundToInt(c.value), c.expected) << c.value;
}

}  // namespace
