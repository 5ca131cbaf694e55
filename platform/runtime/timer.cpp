// The clock, and the clock that game tests set (rt_testing.h). The system's clock is each
// platform's own (clock_linux.cpp, clock_win32.cpp).
#include <atomic>

#include <engine/rt.h>

#include "platform/runtime/clock_platform.h"
#include "platform/runtime/replay_hooks.h"
#include "platform/runtime/rt_testing.h"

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

}  // namespace

double rtTimer() {
  const double reading = eng::rtClockUntapped();
  return clockTap != nullptr ? clockTap(reading) : reading;
}

namespace eng {

void rtSetTestClock(double seconds) {
  testClock = {true, seconds};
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
}

}  // namespace eng
