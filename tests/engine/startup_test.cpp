/*
 * Starts the engine on a scripted window and compares the recorded open and pointer calls, the
 * return value and the initialized flag with what is expected. recordInit, added to onInit, copies
 * the state it finds into seen, which the tests read after engineStart has returned. No test here
 * shows a screen, so no loop runs.
 */
#include "tests/engine/engine_test_support.h"

namespace {

struct SeenAtInit {
  int32_t calls = 0;
  int32_t initialized = 0;
  size_t pointerCalls = 0;
  int32_t againResult = 0;
};
// Not reset between tests, so the expected counts of 1 rely on each test starting in a fresh
// process.
SeenAtInit seen;

void recordInit() {
  ++seen.calls;
  seen.initialized = initialized;
  seen.pointerCalls = scripted::pointerCalls().size();
  // A start from inside onInit, with another size: a second window or a second round of onInit
  // would show in the counts.
  seen.againResult = engineStart(800, 600, 0, 0);
}

TEST_F(EngineTest, StartOpensCentresHidesSeedsThenRunsOnInitOnce) {
  // A continuation of a known seed that engineStart's reseeding would break.
  rtRandomize(7, 0);
  rtRandom(1);
  // The second value of seed 7. The lines after it rewind and draw once, so this is what comes
  // next unless engineStart seeds again.
  const double unseededNext = rtRandom(1);
  rtRandomize(7, 0);
  rtRandom(1);

  onInit.add(recordInit);
  EXPECT_EQ(engineStart(640, 480, 0, 4), -1);

  ASSERT_EQ(scripted::openCalls().size(), 1u);
  const scripted::OpenCall open = scripted::openCalls()[0];
  EXPECT_EQ(std::vector<int32_t>(
                {open.width, open.height, open.depth, open.pages, open.flags, open.refreshRate}),
            std::vector<int32_t>({640, 480, 32, 1, 4, 0}));
  ASSERT_EQ(scripted::pointerCalls().size(), 1u);
  const scripted::PointerCall pointer = scripted::pointerCalls()[0];
  EXPECT_EQ(std::vector<int32_t>({pointer.x, pointer.y, pointer.visibility, pointer.clip}),
            std::vector<int32_t>({320, 240, 0, -1}));
  EXPECT_NE(rtRandom(1), unseededNext);

  // onInit ran once, after the pointer and with initialized set; its own engineStart call
  // returned at once.
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.initialized, -1);
  EXPECT_EQ(seen.pointerCalls, 1u);
  EXPECT_EQ(seen.againResult, -1);
  EXPECT_EQ(initialized, -1);
}

TEST_F(EngineTest, SecondStartDoesNothing) {
  onInit.add(recordInit);
  ASSERT_EQ(engineStart(640, 480, 0, 0), -1);
  // Seeded after the first start, then rewound, so the draw at the end matches only if the second
  // call leaves the generator alone.
  rtRandomize(42, 0);
  const double expectedNext = rtRandom(1);
  rtRandomize(42, 0);

  EXPECT_EQ(engineStart(1024, 768, 1, 0), -1);
  EXPECT_EQ(scripted::openCalls().size(), 1u);
  EXPECT_EQ(scripted::pointerCalls().size(), 1u);
  EXPECT_EQ(rtRandom(1), expectedNext);  // not seeded again
  EXPECT_EQ(seen.calls, 1);
}

// engineStart works once per process, and each parameter runs in a process of its own.
struct PointerCase {
  int32_t width, height;
  int32_t x, y;  // half the size, rounded to nearest, ties to even
};

class PointerTest : public EngineTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerTest, IsCentredWithTiesToEven) {
  const PointerCase& c = GetParam();
  ASSERT_EQ(engineStart(c.width, c.height, 0, 0), -1);
  ASSERT_EQ(scripted::pointerCalls().size(), 1u);
  EXPECT_EQ(scripted::pointerCalls()[0].x, c.x);
  EXPECT_EQ(scripted::pointerCalls()[0].y, c.y);
}

// 641 / 2 is 320.5 and goes down to 320, while 643 / 2 is 321.5 and goes up to 322; rounding
// halves up would give 321 for the first.
INSTANTIATE_TEST_SUITE_P(Sizes, PointerTest,
                         ::testing::Values(PointerCase{641, 481, 320, 240},
                                           PointerCase{643, 483, 322, 242},
                                           PointerCase{640, 480, 320, 240}));

struct FlagsCase {
  int32_t fullscreen, extraFlags;
  int32_t flags;
};

class FlagsTest : public EngineTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(FlagsTest, FullscreenAddsItsBit) {
  const FlagsCase& c = GetParam();
  ASSERT_EQ(engineStart(640, 480, c.fullscreen, c.extraFlags), -1);
  ASSERT_EQ(scripted::openCalls().size(), 1u);
  EXPECT_EQ(scripted::openCalls()[0].flags, c.flags);
}

// The bit is 1, and 5, -1 and 1 all set it: fullscreen 5 with flags 4 gives 4 | 1 = 5. In the last
// case the bit is already there and the result stays 1, where adding would give 2.
INSTANTIATE_TEST_SUITE_P(Flags, FlagsTest,
                         ::testing::Values(FlagsCase{5, 4, 5}, FlagsCase{0, 4, 4},
                                           FlagsCase{-1, 0, 1}, FlagsCase{1, 1, 1}));

TEST_F(EngineTest, NoWindowReturnsZeroTouchesNothingAndALaterCallTriesAgain) {
  onInit.add(recordInit);
  // Only the next open fails, so the second engineStart can succeed without further setup.
  scripted::failNextOpen();
  EXPECT_EQ(engineStart(640, 480, 0, 0), 0);
  EXPECT_EQ(initialized, 0);
  EXPECT_EQ(seen.calls, 0);
  EXPECT_TRUE(scripted::pointerCalls().empty());

  EXPECT_EQ(engineStart(640, 480, 0, 0), -1);
  EXPECT_EQ(seen.calls, 1);
}

TEST_F(EngineTest, SizesOfZeroOrLessOpenNoWindow) {
  onInit.add(recordInit);
  const ScreenSize sizes[] = {{0, 480}, {640, 0}, {-640, 480}, {-1, -1}};
  for (const ScreenSize& size : sizes) {
    SCOPED_TRACE(sizeToText(size));
    // A refused size must leave the engine unstarted; otherwise the next call in the loop would
    // return -1 at once.
    EXPECT_EQ(engineStart(size.width, size.height, 0, 0), 0);
  }
  EXPECT_EQ(initialized, 0);
  EXPECT_EQ(seen.calls, 0);
}

TEST_F(EngineTest, StartWithSizeForwardsItsArguments) {
  EXPECT_EQ(engineStartWithSize(ScreenSize{800, 600}, 1, 4), -1);
  ASSERT_EQ(scripted::openCalls().size(), 1u);
  EXPECT_EQ(scripted::openCalls()[0].width, 800);
  EXPECT_EQ(scripted::openCalls()[0].height, 600);
  EXPECT_EQ(scripted::openCalls()[0].flags, 5);
}

}  // namespace
