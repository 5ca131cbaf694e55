// The clock and the sleep, and the clock that game tests set (rt_testing.h). The system's
// clock and sleep are each platform's own (clock_linux.cpp, sleep_linux.cpp, ...).
#include <atomic>

#include <engine/rt.h>

#include "platform/runtime/clock_platform.h"
#include "platform/runtime/replay_hooks.h"
#include "platform/runtime/rt_testing.h"
#include "platform/runtime/sleep_platform.h"

namespace {

// What rtTimer reads: the wall clock, or a test's clock standing at `seconds` until
// advanced.
struct TestClock {
  bool stepped = false;
  double seconds = 0.0;
};

constinit TestClock testClock;
constinit eng::ClockTap clockTap = nullptr;
// Set by a replay (rtSkipSleeps); atomic since rtSleep may be called on any thread.
constinit std::atomic<bool> sleepsSkipped{false};

// The thread that set a stepped clock (the game test's, which runs the engine): its sleeps
// take no time, since the time it sees is what the test says. Other threads sleep as ever.
thread_local bool sleepsStandStill = false;

}  // namespace

double rtTimer() {
  const double reading = eng::rtClockUntapped();
  return clockTap != nullptr ? clockTap(reading) : reading;
}

void rtSleep(int32_t ms, int32_t /*mode*/) {
  // A replay's time is the recording's; a game test's stepped clock stands still.
  if (ms <= 0 || sleepsStandStill || eng::rtSleepsSkipped()) return;
  eng::sleepMilliseconds(ms);
}

namespace eng {

void rtSetTestClock(double seconds) {
  testClock = {true, seconds};
  sleepsStandStill = true;
}

void rtAdvanceTestClock(double seconds) {
  if (testClock.stepped) testClock.seconds += seconds;
}

double rtClockUntapped() {
  return testClock.stepped ? testClock.seconds : wallSeconds();
}

void rtSkipSleeps(bool skip) {
  sleepsSkipped.store(skip, std::memory_order_relaxed);
}

bool rtSleepsSkipped() {
  return sleepsSkipped.load(std::memory_order_relaxed);
}

void rtSetClockTap(ClockTap tap) {
  clockTap = tap;
}

void rtUseWallClock() {
  testClock = TestClock{};
  sleepsStandStill = false;
}

}  // namespace eng
