// The clock, and the clock that game tests set (rt_testing.h). The system's clock and the
// sleep are each platform's own (timer_linux.cpp, timer_win32.cpp).
#include <engine/rt.h>

#include "platform/runtime/clock_platform.h"
#include "platform/runtime/rt_testing.h"

namespace {

enum class ClockMode { Wall, Shifted, Stepped };

// What rtTimer reads: the wall clock, the wall clock shifted so that it read `base` when
// set, or `base` itself, standing until advanced.
struct TestClock {
  ClockMode mode = ClockMode::Wall;
  double base = 0.0;
  double wallAtSet = 0.0;
};

constinit TestClock testClock;

}  // namespace

double rtTimer() {
  switch (testClock.mode) {
    case ClockMode::Wall:
      break;
    case ClockMode::Shifted:
      return testClock.base + (wallSeconds() - testClock.wallAtSet);
    case ClockMode::Stepped:
      return testClock.base;
  }
  return wallSeconds();
}

void rtSetTestClock(double seconds, bool stepped) {
  testClock.mode = stepped ? ClockMode::Stepped : ClockMode::Shifted;
  testClock.base = seconds;
  testClock.wallAtSet = wallSeconds();
}

void rtAdvanceTestClock(double seconds) {
  if (testClock.mode == ClockMode::Stepped) testClock.base += seconds;
}

void rtUseWallClock() {
  testClock = TestClock{};
}
