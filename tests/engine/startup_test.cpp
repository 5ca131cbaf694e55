/*
 * Checks how engineStart brings the engine up on the scripted driver: what it opens, where it puts
 * the pointer, when onInit runs and what it returns when it refuses. A test calls engineStart,
 * then reads the driver's recorded open and pointer calls. What was true while onInit ran is kept
 * by recordInit in the global seen, because it cannot be observed once engineStart has returned. A
 * start that succeeds sets initialized to -1 and turns later starts into no-ops, so refused or
 * failing starts have to come before it within a test.
 */
#include <functional>
#include <string>

#include "tests/engine/engine_test_support.h"

namespace {

// State captured from inside onInit. The zero defaults differ from the values a successful start
// leaves, so a handler that never ran fails the checks.
struct SeenAtInit {
  int32_t calls = 0;
  int32_t initialized = 0;
  size_t pointerCalls = 0;
  int32_t againResult = 0;
};
SeenAtInit seen;

void recordInit() {
  ++seen.calls;
  seen.initialized = initialized;
  // Counted during the handler, so 1 here means the pointer was already placed before onInit ran,
  // not afterwards.
  seen.pointerCalls = scripted::pointerCalls().size();
  // Returns at once only because initialized is set before onInit runs; a start that went ahead
  // here could call recordInit again and recurse. The different size would also show up as a
  // second open call.
  seen.againResult = engineStart(800, 600, 0, 0);
}

TEST_F(EngineTest, StartOpensCentresHidesSeedsThenRunsOnInitOnce) {
  // A continuation of a known seed that engineStart's reseeding would break.
  rtRandomize(7, 0);
  rtRandom(1);
  // The second value after seed 7. The rewind and single draw below leave the generator just
  // before it, so without reseeding the next draw would repeat it.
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
  // Seeded after the first start, since that start reseeds the generator itself.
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

// 641 / 2 = 320.5 goes down to 320 and 643 / 2 = 321.5 goes up to 322. Together they rule out both
// truncation, which gives 321 for 643, and rounding halves up, which gives 321 for 641.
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

// A nonzero fullscreen counts as bit 1 whatever its value: -1 gives 1, not -1. The bit is ORed in,
// not added, so 1 with flag 1 already set stays 1.
INSTANTIATE_TEST_SUITE_P(Flags, FlagsTest,
                         ::testing::Values(FlagsCase{5, 4, 5}, FlagsCase{0, 4, 4},
                                           FlagsCase{-1, 0, 1}, FlagsCase{1, 1, 1}));

// Results are compared as text so that numbers, pairs and sizes fit one table; std::function lets
// the capturing lambda sit beside the plain ones.
struct ExtremeCase {
  const char* name;
  std::function<std::string()> call;  // what the call gave, as text
  std::string result;
};

std::string text(int64_t value) {
  return std::to_string(value);
}

// Every engine.h call at int32's ends and with null where it takes a pointer: the engine's
// own result for each (refusals open nothing, so the start that goes through comes last).
TEST_F(EngineTest, ExtremeArgumentsGetTheEnginesOwnResults) {
  ScreenSizeList list{0, nullptr};
  // Rows run in order and share state. The flags row reads the open made by the row before it, and
  // the last row gets -1 only because the engine is running by then; the same sizes are refused
  // with 0 in the first row.
  const ExtremeCase cases[] = {
      {"start of int32's lowest size", [] { return text(engineStart(INT32_MIN, INT32_MIN, 0, 0)); },
       "0"},
      {"start of int32's highest size",
       [] { return text(engineStart(INT32_MAX, INT32_MAX, 0, 0)); }, "0"},
      {"start with flags -1", [] { return text(engineStart(640, 480, 0, -1)); }, "0"},
      {"start with the sign bit as flags", [] { return text(engineStart(640, 480, 0, INT32_MIN)); },
       "0"},
      {"start, full screen, with an unknown flag", [] { return text(engineStart(640, 480, 1, 2)); },
       "0"},
      {"nothing was started", [] { return text(initialized) + " " + text(seen.calls); }, "0 0"},
      {"start with size of int32's lowest",
       [] {
         // One bad dimension is enough for a refusal, even with a valid height.
         return text(engineStartWithSize({INT32_MIN, 480}, 0, 0));
       },
       "0"},
      {"random in int32's lowest point", [] { return text(randomInRange(INT32_MIN, INT32_MIN)); },
       "-2147483648"},
      {"random in int32's highest point", [] { return text(randomInRange(INT32_MAX, INT32_MAX)); },
       "2147483647"},
      {"random reversed over all of int32, from high + 1 to low",
       [] {
         // Reversed ranges leave out high itself, so INT32_MIN is the single int32 value that must
         // not appear.
         const int32_t value = randomInRange(INT32_MAX, INT32_MIN);
         return std::string(value >= INT32_MIN + 1 ? "in range" : "out of range");
       },
       "in range"},
      {"last random rounded",
       [] {
         // Depends on the last number drawn, so either value is accepted.
         const int32_t rounded = lastRandomRounded();
         return std::string(rounded == 0 || rounded == 1 ? "0 or 1" : "other");
       },
       "0 or 1"},
      {"show int32's ends",
       [] {
         // No screen was added, so neither number names one.
         showScreen(INT32_MIN);
         showScreen(INT32_MAX);
         return text(currentScreen);
       },
       "-1"},
      {"quit allowing nothing and everything",
       [] { return text(requestQuit(INT32_MIN)) + " " + text(requestQuit(INT32_MAX)); }, "-1 -1"},
      {"append to no list",
       [] {
         // Returning from both calls is the check; the text only gives the row something to
         // compare.
         appendScreenSize(nullptr, 1, 2);
         freeScreenSizeList(nullptr);
         return std::string("nothing");
       },
       "nothing"},
      {"append int32's ends",
       [&] {
         appendScreenSize(&list, INT32_MIN, INT32_MAX);
         return sizeToText(list.sizes[0]);
       },
       "-2147483648x2147483647"},
      {"start full screen with fullscreen int32's lowest",
       [] { return text(engineStart(640, 480, INT32_MIN, WindowFlags::NoSwitch)); }, "-1"},
      {"its flags", [] { return text(scripted::openCalls().back().flags); }, "5"},
      {"started: every later start returns at once",
       [] { return text(engineStart(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN)); }, "-1"},
  };
  // Registered before the rows run, so the zero call count in the "nothing was started" row shows
  // that refused starts skip onInit.
  onInit.add(recordInit);
  for (const ExtremeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.result);
  }
  freeScreenSizeList(&list);
}

TEST_F(EngineTest, NoWindowReturnsZeroTouchesNothingAndALaterCallTriesAgain) {
  onInit.add(recordInit);
  // Affects one open only, so the second start below can succeed.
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
  // The last size has a positive product, 1, so checking width times height would let it through;
  // the dimensions have to be tested separately.
  const ScreenSize sizes[] = {{0, 480}, {640, 0}, {-640, 480}, {-1, -1}};
  for (const ScreenSize& size : sizes) {
    SCOPED_TRACE(sizeToText(size));
    EXPECT_EQ(engineStart(size.width, size.height, 0, 0), 0);
  }
  EXPECT_EQ(initialized, 0);
  EXPECT_EQ(seen.calls, 0);
}

TEST_F(EngineTest, StartWithSizeForwardsItsArguments) {
  // All four values differ, so swapped arguments would show; fullscreen 1 and flag 4 combine to 5.
  EXPECT_EQ(engineStartWithSize(ScreenSize{800, 600}, 1, 4), -1);
  ASSERT_EQ(scripted::openCalls().size(), 1u);
  EXPECT_EQ(scripted::openCalls()[0].width, 800);
  EXPECT_EQ(scripted::openCalls()[0].height, 600);
  EXPECT_EQ(scripted::openCalls()[0].flags, 5);
}

}  // namespace
