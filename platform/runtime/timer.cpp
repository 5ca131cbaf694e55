// The clock and the sleep, and the clock that game tests set (rt_testing.h). The system's
// clock and sleep are each platform's own (clock_linux.cpp, sleep_linux.cpp, ...).
#include <engine/rt.h>

#include "platform/runtime/clock_platform.h"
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

// The thread that set a stepped clock (the game test's, which runs the engine): its sleeps
// take no time, since the time it sees is what the test says. Other threads sleep as ever.
thread_local bool sleepsStandStill = false;

}  // namespace

double rtTimer() {
  return testClock.stepped ? testClock.seconds : eng::wallSeconds();
}

void rtSleep(int32_t ms, int32_t /*mode*/) {
  if (ms <= 0 || sleepsStandStill) return;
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

void rtUseWallClock() {
  testClock = TestClock{};
  sleepsStandStill = false;
}

}  // namespace eng
