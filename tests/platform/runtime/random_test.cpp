#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

#include <engine/rt.h>
#include "platform/runtime/rt_testing.h"

namespace eng {

namespace {

// A draw count that crosses several state rebuilds.
constexpr int kDraws = 2000;
// Scales a 32-bit draw to [0, 1). The factor is a power of two, so the product is exact in a
// double.
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;

// The standard library's MT19937 loaded with the runtime's seeding through its textual
// state: the 624 words, then the position 624, so that its first draw rebuilds the state.
std::mt19937 reference(uint32_t word0) {
  std::ostringstream state;
  uint32_t word = word0;
  for (int i = 0; i < 624; ++i) {
    state << word << ' ';
    // Unsigned arithmetic wraps modulo 2^32; from word0 = 0 the first two words are 0 and
    // 1013904223.
    word = word * 1664525u + 1013904223u;
  }
  state << 624;
  std::istringstream in(state.str());
  std::mt19937 generator;
  in >> generator;
  EXPECT_FALSE(in.fail());
  return generator;
}

void expectSameDraws(std::mt19937 expected, const char* what) {
  for (int i = 0; i < kDraws; ++i) {
    const double want = expected() * kTwoToMinus32;
    const double got = rtRandom(1.0f);
    ASSERT_EQ(got, want) << what << ", draw " << i;
    ASSERT_EQ(rtRandom(0.0f), want) << what << ", draw " << i;
  }
}

// Needs a generator that is untouched or reset: before the first draw, the last value reads as
// 0.0.
TEST(Random, UnseededRunsFromSeedZero) {
  EXPECT_EQ(rtRandom(0.0f), 0.0);
  expectSameDraws(reference(0), "unseeded");
}

TEST(Random, MatchesReferenceForSeeds) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // word0 is the seed cut toward zero and taken modulo 2^32: -1.5 becomes -1 and so 0xFFFFFFFF,
  // and 3 * 2^32 + 7.9 becomes 7. Infinity and NaN count as 0.
  const struct {
    double seed;
    uint32_t word0;
  } cases[] = {
      {0.0, 0},
      {12345.678, 12345},
      {-1.5, 0xFFFFFFFFu},
      {-4294967297.0, 0xFFFFFFFFu},
      {4294967296.0 * 3 + 7.9, 7},
      {9007199254740994.0, 2},  // 2^53 + 2
      {1e300, 0},               // a multiple of 2^32
      {-1e300, 0},
      {kInf, 0},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) {
    rtRandomize(c.seed, 0);
    std::ostringstream what;
    what << "seed " << c.seed;
    expectSameDraws(reference(c.word0), what.str().c_str());
  }
}

TEST(Random, AnyNonzeroArgumentDraws) {
  rtRandomize(99.0, 0);
  std::mt19937 expected = reference(99);
  EXPECT_EQ(rtRandom(-1.0f), expected() * kTwoToMinus32);
  EXPECT_EQ(rtRandom(0.25f), expected() * kTwoToMinus32);
  // NaN and the infinities are not 0, so they draw; -0 is 0 and repeats.
  EXPECT_EQ(rtRandom(std::numeric_limits<float>::quiet_NaN()), expected() * kTwoToMinus32);
  EXPECT_EQ(rtRandom(-std::numeric_limits<float>::infinity()), expected() * kTwoToMinus32);
  const double last = rtRandom(std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(last, expected() * kTwoToMinus32);
  EXPECT_EQ(rtRandom(-0.0f), last);
  // The algorithm number is not looked at: every value selects the one generator.
  rtRandomize(99.0, INT32_MIN);
  EXPECT_EQ(rtRandom(1.0f), reference(99)() * kTwoToMinus32);
}

TEST(Random, ResetForgetsTheLastValue) {
  rtRandomize(5.0, 0);
  rtRandom(1.0f);
  // Goes back to seed 0, not to the 5 given above.
  rtResetRandom();
  EXPECT_EQ(rtRandom(0.0f), 0.0);
  EXPECT_EQ(rtRandom(1.0f), reference(0)() * kTwoToMinus32);
}

}  // namespace

}  // namespace eng
