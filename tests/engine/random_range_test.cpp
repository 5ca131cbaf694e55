// randomInRange against references that do not share its integer arithmetic: 80-bit long
// double for one-word ranges (the product of a 32-bit word and a 32-bit n is exact there)
// and 128-bit integers for two-word ranges, fed with the same words drawn from rtRandom.
#include <cfloat>
#include <cmath>
#include <set>

#include "tests/engine/engine_test_support.h"

namespace eng {

namespace {

constexpr double kSeed = 12345;
constexpr int32_t kDraws = 2000;

uint64_t wordOf(double value) {
  return static_cast<uint64_t>(value * 4294967296.0);
}
uint64_t nextWord() {
  return wordOf(rtRandom(1));
}

int64_t rangeSize(int32_t low, int32_t high) {
  return static_cast<int64_t>(high) - low + 1;
}

int64_t referenceDraw(int32_t low, int32_t high) {
  const int64_t n = rangeSize(low, high);
  if (n >= INT32_MIN && n <= INT32_MAX) {
    static_assert(LDBL_MANT_DIG >= 64, "the one-word reference needs 80-bit long double");
    const long double r = static_cast<long double>(nextWord()) / 4294967296.0L;
    return low + static_cast<int64_t>(std::floor(r * static_cast<long double>(n)));
  }
  const uint64_t high64 = nextWord();
  const uint64_t fraction = (high64 << 32) | nextWord();
  const __int128 product = static_cast<__int128>(fraction) * n;
  return low + static_cast<int64_t>(product >> 64);
}

struct RangeCase {
  int32_t low, high;
};

const RangeCase kRanges[] = {
    {1, 6},
    {-5, 5},
    {3, 3},
    {4, 3},                     // n 0: always low
    {5, 1},                     // n -3: high + 1 to low
    {-1073741824, 1073741822},  // n 2^31 - 1, the widest one-word range
    {INT32_MAX, -2},            // n -2^31, the widest reversed one-word range
    {0, INT32_MAX},             // n 2^31: two words
    {INT32_MIN, INT32_MAX},     // the full range
    {INT32_MAX, INT32_MIN},     // reversed, n -2^32 + 2
    {INT32_MAX, -3},            // n -2^31 - 1
};

TEST_F(EngineTest, RandomInRangeMatchesTheReferenceAndStaysInRange) {
  for (const RangeCase& c : kRanges) {
    SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
    const int64_t n = rangeSize(c.low, c.high);
    const int64_t least = n >= 1 ? c.low : (n == 0 ? c.low : static_cast<int64_t>(c.high) + 1);
    const int64_t most = n >= 1 ? c.high : c.low;
    rtRandomize(kSeed, 0);
    std::vector<int32_t> drawn;
    for (int32_t i = 0; i < kDraws; ++i) drawn.push_back(randomInRange(c.low, c.high));
    rtRandomize(kSeed, 0);
    for (int32_t i = 0; i < kDraws; ++i) {
      const int64_t expected = referenceDraw(c.low, c.high);
      ASSERT_EQ(drawn[i], expected) << "draw " << i;
      ASSERT_GE(drawn[i], least);
      ASSERT_LE(drawn[i], most);
    }
  }
}

std::set<int32_t> valuesDrawn(int32_t low, int32_t high) {
  rtRandomize(kSeed, 0);
  std::set<int32_t> values;
  for (int32_t i = 0; i < kDraws; ++i) values.insert(randomInRange(low, high));
  return values;
}

TEST_F(EngineTest, RandomInRangeReachesEveryValueAndNothingElse) {
  EXPECT_EQ(valuesDrawn(3, 3), (std::set<int32_t>{3}));
  EXPECT_EQ(valuesDrawn(1, 6), (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(valuesDrawn(-5, 5), (std::set<int32_t>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(valuesDrawn(4, 3), (std::set<int32_t>{4}));
  // n -3: floor(r * -3) is 0 only for r = 0, so low itself needs the one zero word.
  EXPECT_EQ(valuesDrawn(5, 1), (std::set<int32_t>{2, 3, 4}));
}

// The full range uses the first word of the pair as it is: every int32 equally likely.
TEST_F(EngineTest, FullRangeIsTheFirstWordShifted) {
  rtRandomize(kSeed, 0);
  const uint64_t first = nextWord();
  const double second = rtRandom(1);
  rtRandomize(kSeed, 0);
  EXPECT_EQ(randomInRange(INT32_MIN, INT32_MAX), static_cast<int64_t>(first) + INT32_MIN);
  EXPECT_EQ(rtRandom(0), second);  // both words were drawn
}

uint32_t inverseModTwoTo32(uint32_t odd) {
  uint32_t inverse = odd;  // correct to 3 bits; each step doubles them
  for (int32_t i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
  return inverse;
}

// For a drawn odd word w, picks n with w * n = -1 (mod 2^32): the exact product over 2^32
// lies 2^-32 below an integer, which a double product rounds up to, so a naive floor comes
// out one too high.
TEST_F(EngineTest, FloorIsExactWhereADoubleProductRoundsUp) {
  rtRandomize(kSeed, 0);
  int32_t skipped = 0;
  uint64_t word = nextWord();
  for (; word % 2 == 0; word = nextWord()) ++skipped;
  const uint32_t n0 = 0u - inverseModTwoTo32(static_cast<uint32_t>(word));
  const int64_t n = n0 <= INT32_MAX ? n0 : static_cast<int64_t>(n0) - 4294967296LL;
  ASSERT_EQ(static_cast<uint32_t>(word * static_cast<uint64_t>(n)), 0xFFFFFFFFu);
  const int32_t low = n > 0 ? 0 : INT32_MAX;
  const auto high = static_cast<int32_t>(low + n - 1);

  const double r = static_cast<double>(word) / 4294967296.0;
  const int64_t naive = low + static_cast<int64_t>(std::floor(r * static_cast<double>(n)));
  const int64_t exact =
      low +
      static_cast<int64_t>(std::floor(static_cast<long double>(r) * static_cast<long double>(n)));
  ASSERT_NE(naive, exact) << "the chosen word does not show the fault";

  rtRandomize(kSeed, 0);
  for (int32_t i = 0; i < skipped; ++i) rtRandom(1);
  EXPECT_EQ(randomInRange(low, high), exact);
}

TEST_F(EngineTest, LastRandomRoundedRepeatsTheLastDrawWithoutDrawing) {
  rtResetRandom();
  EXPECT_EQ(lastRandomRounded(), 0);

  rtRandomize(kSeed, 0);
  std::vector<double> values;
  for (int32_t i = 0; i < 200; ++i) values.push_back(rtRandom(1));
  rtRandomize(kSeed, 0);
  for (int32_t i = 0; i + 1 < 200; i += 2) {
    randomInRange(1, 6);
    ASSERT_EQ(lastRandomRounded(), values[i] > 0.5 ? 1 : 0) << "draw " << i;
    ASSERT_EQ(lastRandomRounded(), values[i] > 0.5 ? 1 : 0);
    // The next draw is the next value of the sequence: nothing was drawn in between.
    randomInRange(1, 6);
    ASSERT_EQ(rtRandom(0), values[i + 1]);
  }
}

}  // namespace

}  // namespace eng
