// Game cases in one process: the reset to the start state and the bounded run. This binary
// runs as one process, so each case also starts from whatever the one before it left.
#include <gtest/gtest-spi.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <engine/testing.h>

#include "tests/engine/engine_test_support.h"

namespace {

std::vector<std::string> seen;

void note(const std::string& what) {
  seen.push_back(what);
}

int32_t updates = 0;
int32_t quitAtPass = 0;  // 0: the game never quits
void countingUpdate(float, int32_t, InputEvent*) {
  if (++updates == quitAtPass) requestQuit(-1);
}

// The elapsed times a game that quits at quitAtPass sees.
std::vector<float> fixedElapsed;
void recordingElapsedInit() {
  const int32_t play = addScreen();
  screens[play].onUpdate += [](float elapsed, int32_t kind, InputEvent* event) {
    fixedElapsed.push_back(elapsed);
    countingUpdate(elapsed, kind, event);
  };
  showScreen(play);
}

// A game that touches every part of the state a reset returns.
void busyInit() {
  const int32_t title = addScreen();
  addScreen();
  screens[title].onShow += [] { rtPrintText(0, "title", PrintMask::Newline); };
  screens[title].onSwitch += [](int32_t, int32_t*) {};
  screens[title].intHandlers += [](int32_t) {};
  screens[title].intPairHandlers += [](int32_t, int32_t) {};
  screens[title].onUpdate += countingUpdate;
  static_cast<void>(rtRandom(1));
  showScreen(title);
}

void registerEveryGlobalList() {
  onInit += busyInit;
  onQuitQuery += [](int32_t*) { note("query"); };
  onQuit += [] { note("quit"); };
  onLoopStart += [] { note("loop"); };
  onMouseEnter += [] {};
  onMouseLeave += [] {};
  onFocusGained += [] {};
  onFocusLost += [] {};
}

class GameTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_test::reset();
    seen.clear();
    updates = 0;
    quitAtPass = 0;
  }
};

template <typename List>
void expectEmpty(const List& list, const char* name) {
  EXPECT_EQ(list.count(), 0) << name;
  EXPECT_EQ(list.capacity(), 0) << name;
  EXPECT_EQ(list.routines(), nullptr) << name;
}

TEST_F(GameTestTest, ResetReturnsEngineDriverAndRuntimeToTheirStart) {
  registerEveryGlobalList();
  quitAtPass = 3;
  scripted::postEvent({EventKind::MouseMove, {1, 2, 3, 4}});
  EXPECT_EQ(game_test::run(640, 480, 0, WindowFlags::NoSwitch, {.passes = 100}), -1);
  ASSERT_EQ(scripted::textRow(0), "title");
  scripted::postEvent({EventKind::KeyDown, {1, 27}});

  game_test::reset();

  for (const auto& [list, name] : {std::pair{&onInit, "onInit"},
                                   {&onQuit, "onQuit"},
                                   {&onLoopStart, "onLoopStart"},
                                   {&onMouseEnter, "onMouseEnter"},
                                   {&onMouseLeave, "onMouseLeave"},
                                   {&onFocusGained, "onFocusGained"},
                                   {&onFocusLost, "onFocusLost"}}) {
    expectEmpty(*list, name);
  }
  expectEmpty(onQuitQuery, "onQuitQuery");
  EXPECT_EQ(screens.size(), 0);
  EXPECT_EQ(screenCount, 0);
  EXPECT_EQ(currentScreen, kNoScreen);
  EXPECT_EQ(initialized, 0);
  EXPECT_EQ(keepLooping, 0);
  EXPECT_EQ(loopRunning, 0);
  EXPECT_FALSE(scripted::windowOpen());
  EXPECT_EQ(scripted::pendingEvents(), 0);
  EXPECT_TRUE(scripted::openCalls().empty());
  EXPECT_TRUE(scripted::pointerCalls().empty());
  EXPECT_EQ(scripted::lockCalls(), 0);
  EXPECT_EQ(rtRandom(0), 0.0) << "the generator's last value survived";
}

// The same game twice in one test: the second run starts the engine, opens the window and
// runs the loop again, and sees exactly what the first saw.
TEST_F(GameTestTest, SecondRunAfterResetRepeatsTheFirst) {
  std::vector<std::vector<std::string>> runs;
  for (int round = 0; round < 2; ++round) {
    game_test::reset();
    seen.clear();
    updates = 0;
    registerEveryGlobalList();
    quitAtPass = 2;
    EXPECT_EQ(game_test::run(640, 480, 0, WindowFlags::NoSwitch, {.passes = 100}), -1);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(scripted::openCalls().size(), 1u);
    std::vector<std::string> rows = scripted::textRows();
    rows.insert(rows.end(), seen.begin(), seen.end());
    runs.push_back(rows);
  }
  EXPECT_EQ(runs[1], runs[0]);
  EXPECT_EQ(runs[0][0], "title");
}

struct LimitCase {
  const char* name;
  game_test::RunLimits limits;
  game_test::RunEnd end;
  const char* failure;  // a part of the report
};

const LimitCase kLimitCases[] = {
    {"pass limit", {.passes = 25}, game_test::RunEnd::PassLimit, "pass limit of 25 passes"},
    {"time limit",
     {.passes = 0, .seconds = 0.05},
     game_test::RunEnd::TimeLimit,
     "time limit of 0.05 s"},
    {"pass limit before the time limit",
     {.passes = 3, .seconds = 30},
     game_test::RunEnd::PassLimit,
     "pass limit of 3 passes"},
};

// A game that never quits: the limit ends the loop, and the run says which limit it was.
TEST_F(GameTestTest, ReachedLimitEndsTheLoopAndNamesTheLimit) {
  for (const LimitCase& c : kLimitCases) {
    SCOPED_TRACE(c.name);
    game_test::reset();
    updates = 0;
    onInit += busyInit;
    const game_test::RunResult result =
        game_test::runBounded(640, 480, 0, WindowFlags::NoSwitch, c.limits);
    EXPECT_EQ(result.started, -1);
    EXPECT_EQ(result.end, c.end);
    EXPECT_NE(result.failure.find(c.failure), std::string::npos) << result.failure;
    if (c.end == game_test::RunEnd::PassLimit) {
      EXPECT_EQ(result.passes, c.limits.passes);
    }
    // The pass that found the limit reached was the last.
    EXPECT_EQ(updates, result.passes + 1);
    EXPECT_EQ(keepLooping, 0);
  }
}

TEST_F(GameTestTest, GameThatQuitsOrNeverLoopsEndsWithoutFailure) {
  onInit += busyInit;
  quitAtPass = 4;
  const game_test::RunResult quits =
      game_test::runBounded(640, 480, 0, WindowFlags::NoSwitch, {.passes = 4});
  EXPECT_EQ(quits.end, game_test::RunEnd::Returned);
  EXPECT_EQ(quits.passes, 4) << "quitting in the last pass allowed is within the limit";
  EXPECT_EQ(quits.failure, "");

  game_test::reset();
  scripted::failNextOpen();
  const game_test::RunResult noWindow =
      game_test::runBounded(640, 480, 0, WindowFlags::NoSwitch, {.passes = 1});
  EXPECT_EQ(noWindow.started, 0);
  EXPECT_EQ(noWindow.end, game_test::RunEnd::Returned);
  EXPECT_EQ(noWindow.passes, 0);
}

// As a test step, a reached limit is a failure that names it; the test goes on.
TEST_F(GameTestTest, RunReportsAReachedLimitAsATestFailure) {
  onInit += busyInit;
  EXPECT_NONFATAL_FAILURE(
      EXPECT_EQ(game_test::run(640, 480, 0, WindowFlags::NoSwitch, {.passes = 5}), -1),
      "the game did not quit within its pass limit of 5 passes");
  EXPECT_EQ(updates, 6);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Limits that could not bound a run, or would hand the game times that are no times: the
// run does not start, and the report says which limit and what it may be.
TEST_F(GameTestTest, LimitsThatCannotBoundARunAreRefusedAndSaySo) {
  const std::string refused = "the run's limits were refused: ";
  const std::string bothOff =
      refused +
      "passes and seconds are both 0, so nothing would end a game that never quits; give a "
      "pass limit, a time limit or both";
  const auto seconds = [&](const char* value) {
    return refused + "seconds is " + value + "; it must be 0 (no time limit) or more, up to 3600";
  };
  const auto step = [&](const char* value) {
    return refused + "passSeconds is " + value +
           "; it must be 0 (the wall clock) or more, up to 86400";
  };
  const struct {
    game_test::RunLimits limits;
    std::string failure;
  } cases[] = {
      {{.passes = 0, .seconds = 0}, bothOff},
      {{.passes = 0, .seconds = -0.0}, bothOff},
      {{.passes = 0, .seconds = -1}, seconds("-1")},
      {{.passes = 0, .seconds = -kInf}, seconds("-inf")},
      {{.passes = 5, .seconds = kInf}, seconds("inf")},
      {{.passes = 5, .seconds = kNaN}, seconds("nan")},
      {{.passes = 5, .seconds = 1e308}, seconds("1e+308")},
      {{.passes = 5, .seconds = 3600.5}, seconds("3600.5")},
      {{.passes = -1}, refused + "passes is -1; it must be 0 (no pass limit) or more"},
      {{.passes = INT32_MIN},
       refused + "passes is -2147483648; it must be 0 (no pass limit) or more"},
      {{.passes = 5, .passSeconds = kInf}, step("inf")},
      {{.passes = 5, .passSeconds = 1e308}, step("1e+308")},
      {{.passes = 5, .passSeconds = kNaN}, step("nan")},
      {{.passes = 5, .passSeconds = -kInf}, step("-inf")},
      {{.passes = 5, .passSeconds = -1.0 / 64}, step("-0.015625")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    game_test::reset();
    updates = 0;
    onInit += busyInit;
    const game_test::RunResult result =
        game_test::runBounded(640, 480, 0, WindowFlags::NoSwitch, c.limits);
    EXPECT_EQ(result.end, game_test::RunEnd::Refused);
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(result.started, 0);
    EXPECT_EQ(result.passes, 0);
    EXPECT_EQ(initialized, 0) << "the engine was started";
    EXPECT_EQ(updates, 0);
  }
  // As a test step, the refusal is a failure at the caller's line; with no file and an
  // impossible line given for it, a failure at an unknown place.
  game_test::reset();
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(game_test::run(640, 480, 0, 0, {.passes = 0, .seconds = 0}), 0),
                          bothOff);
  EXPECT_NONFATAL_FAILURE(
      EXPECT_EQ(game_test::run(640, 480, 0, 0, {.passes = -1}, nullptr, INT32_MIN), 0),
      "passes is -1");
}

// The edges of what is allowed run as any other limits do.
TEST_F(GameTestTest, LimitsAtTheirEdgesRun) {
  onInit += busyInit;
  const game_test::RunResult passesOnly =
      game_test::runBounded(640, 480, 0, WindowFlags::NoSwitch, {.passes = 3, .seconds = 0});
  EXPECT_EQ(passesOnly.end, game_test::RunEnd::PassLimit);
  EXPECT_EQ(passesOnly.passes, 3);

  // The longest time limit with a game that quits, the longest and the shortest step, and
  // seeds at int64's ends (negative: the clock's reading).
  const game_test::RunLimits quitting[] = {
      {.passes = 0, .seconds = game_test::kMaxRunSeconds},
      {.passes = 4, .passSeconds = game_test::kMaxPassSeconds},
      {.passes = 4, .passSeconds = std::numeric_limits<double>::denorm_min()},
      {.passes = 4, .seed = INT64_MIN},
      {.passes = 4, .seed = INT64_MAX},
  };
  for (const game_test::RunLimits& limits : quitting) {
    game_test::reset();
    fixedElapsed.clear();
    updates = 0;
    quitAtPass = 3;
    onInit += recordingElapsedInit;
    const game_test::RunResult result =
        game_test::runBounded(640, 480, 0, WindowFlags::NoSwitch, limits);
    EXPECT_EQ(result.end, game_test::RunEnd::Returned) << result.failure;
    ASSERT_EQ(fixedElapsed.size(), 3u);
    for (const float elapsed : fixedElapsed) {
      EXPECT_TRUE(std::isfinite(elapsed));
      if (limits.passSeconds > 0) {
        EXPECT_EQ(elapsed, static_cast<float>(limits.passSeconds));
      }
    }
  }
}

// A reset or a run from inside a run (a handler, the poll hook) would destroy or take over
// what the running game uses: it ends the process with its report, as a handler's re-entry
// into its own list does.
struct InsideRunCase {
  const char* name;
  std::function<void()> setUp;  // registers what calls it, then the test runs the game
  const char* call;
  int32_t line;
};

void callReset() {
  game_test::reset();
}
void callRun() {
  static_cast<void>(game_test::runBounded(640, 480, 0, 0, {.passes = 1}));
}
void showCallingFromOnShow(void (*call)()) {
  static void (*shownCall)() = nullptr;
  shownCall = call;
  const int32_t screen = addScreen();
  screens[screen].onShow += [] { shownCall(); };
}

std::string insideRunReport(const char* call, int32_t line) {
  return std::string(call) +
         ": called from a handler or inside a run, where it would destroy what the running "
         "game uses; call it from the test between runs\n" +
         asDeathTestReads("\r\nAborting due to runtime error 1 (illegal function call) at line " +
                          std::to_string(line) + " of game_test()\r\n\r\n");
}

TEST(GameTestDeathTest, ResetOrRunFromInsideARunEndsTheProcessWithItsReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const InsideRunCase cases[] = {
      {"reset from onInit", [] { onInit += callReset; }, "game_test::reset",
       game_test::kResetInsideRunLine},
      {"reset from onUpdate",
       [] {
         onInit += [] {
           const int32_t screen = addScreen();
           screens[screen].onUpdate += [](float, int32_t, InputEvent*) { callReset(); };
           showScreen(screen);
         };
       },
       "game_test::reset", game_test::kResetInsideRunLine},
      {"reset from the poll hook",
       [] {
         onInit += busyInit;
         scripted::setPollHook([](int32_t) { callReset(); });
       },
       "game_test::reset", game_test::kResetInsideRunLine},
      {"run from onInit", [] { onInit += callRun; }, "game_test::runBounded",
       game_test::kRunInsideRunLine},
      {"run from the poll hook",
       [] {
         onInit += busyInit;
         scripted::setPollHook([](int32_t) { callRun(); });
       },
       "game_test::runBounded", game_test::kRunInsideRunLine},
  };
  for (const InsideRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          armHangWatchdog();
          game_test::reset();
          c.setUp();
          static_cast<void>(game_test::runBounded(640, 480, 0, 0, {.passes = 5}));
        },
        ::testing::ExitedWithCode(1), ::testing::Eq(insideRunReport(c.call, c.line)));
  }
  // Outside any run, a handler that the test itself sets off is inside a list's invocation.
  EXPECT_EXIT(
      {
        armHangWatchdog();
        game_test::reset();
        showCallingFromOnShow(callReset);
        showScreen(0);
      },
      ::testing::ExitedWithCode(1),
      ::testing::Eq(insideRunReport("game_test::reset", game_test::kResetInsideRunLine)));
}

// What a fixed-step run hands the game: every pass's elapsed time, and draws from the seed.
struct FixedRun {
  std::vector<float> elapsed;
  std::vector<int32_t> draws;
};
FixedRun fixedRun;

void recordingInit() {
  const int32_t play = addScreen();
  screens[play].onUpdate += [](float elapsed, int32_t, InputEvent*) {
    fixedRun.elapsed.push_back(elapsed);
    fixedRun.draws.push_back(randomInRange(1, 1000000));
  };
  showScreen(play);
}

FixedRun runFixed(const game_test::RunLimits& limits) {
  game_test::reset();
  fixedRun = {};
  onInit += recordingInit;
  EXPECT_EQ(game_test::runBounded(640, 480, 0, WindowFlags::NoSwitch, limits).end,
            game_test::RunEnd::PassLimit);
  return fixedRun;
}

TEST_F(GameTestTest, FixedStepAndSeedGiveTheSameNumbersEveryRun) {
  const game_test::RunLimits limits{.passes = 30, .passSeconds = 1.0 / 60, .seed = 7};
  const FixedRun first = runFixed(limits);
  ASSERT_EQ(first.elapsed.size(), 31u);
  for (const float elapsed : first.elapsed) ASSERT_EQ(elapsed, static_cast<float>(1.0 / 60));
  const FixedRun again = runFixed(limits);
  EXPECT_EQ(again.draws, first.draws);

  // The seed is what engineStart seeds with: the same draws as rtRandomize(7) gives.
  rtRandomize(7, 0);
  EXPECT_EQ(randomInRange(1, 1000000), first.draws[0]);

  game_test::RunLimits otherSeed = limits;
  otherSeed.seed = 8;
  EXPECT_NE(runFixed(otherSeed).draws, first.draws);

  // Only a seed's low 32 bits count, however large it is, and the steps stay exact.
  game_test::RunLimits largeSeed = limits;
  largeSeed.seed = (int64_t{1} << 60) + 7;
  const FixedRun large = runFixed(largeSeed);
  EXPECT_EQ(large.draws, first.draws);
  EXPECT_EQ(large.elapsed, first.elapsed);

  // A seed alone leaves the clock running: passes see real, nonzero elapsed times.
  const FixedRun seededOnly = runFixed({.passes = 3, .seed = 7});
  EXPECT_EQ(seededOnly.draws, std::vector<int32_t>(first.draws.begin(), first.draws.begin() + 4));
  EXPECT_GT(seededOnly.elapsed[1], 0.0f);

  // After the run the engine reads the wall clock again: it moves across a sleep.
  runFixed(limits);
  const double before = rtTimer();
  rtSleep(2, 1);
  EXPECT_GT(rtTimer() - before, 0.001);
}

// A fixed step runs at CPU speed: the elapsed time is what the test says, so the loop's
// sleeps take no time, while every pass still polls, updates, unlocks, sleeps and locks
// again. Sleeping 1 ms a pass, these passes would take kPasses milliseconds at the least.
// The frame-paced loop runs the same passes.
TEST_F(GameTestTest, AFixedStepRunsAtCpuSpeedThroughEveryStepOfThePass) {
  constexpr int32_t kPasses = 2000;
  for (const int32_t flags :
       {int32_t{WindowFlags::NoSwitch}, int32_t{WindowFlags::NoSwitch | WindowFlags::FramePaced}}) {
    SCOPED_TRACE(flags);
    game_test::reset();
    fixedRun = {};
    onInit += recordingInit;
    const auto start = std::chrono::steady_clock::now();
    const game_test::RunResult result =
        game_test::runBounded(640, 480, 0, flags, {.passes = kPasses, .passSeconds = 1.0 / 60});
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.end, game_test::RunEnd::PassLimit);
    EXPECT_EQ(result.passes, kPasses);
    EXPECT_LT(took.count(), kPasses) << "the passes slept for real";
    const auto updates = static_cast<int32_t>(fixedRun.elapsed.size());
    EXPECT_EQ(updates, kPasses + 1) << "the pass that finds the limit reached is the last";
    EXPECT_EQ(scripted::lockCalls(), updates + 1);
    EXPECT_EQ(static_cast<int32_t>(scripted::unlockCalls().size()), updates + 1);
  }
  // The wall clock's sleeps sleep again.
  const auto start = std::chrono::steady_clock::now();
  rtSleep(2, 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2));
}

}  // namespace
