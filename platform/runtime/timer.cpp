// The clock, and the clock that game tests set (rt_testing.h). The sleep is each
// platform's own (sleep_linux.cpp, sleep_web.cpp).
#include <chrono>

#include <engine/rt.h>

#include "platform/runtime/rt_testing.h"

namespace {

double wallSeconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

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
