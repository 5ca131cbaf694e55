#include <gtest/gtest.h>

#include <engine/rt.h>

namespace {

// Only that a sleep is not cut short; how closely it keeps time is for the benchmarks.
TEST(Timer, SleepLastsAtLeastItsTime) {
  const double before = rtTimer();
  rtSleep(1, 1);
  const double after = rtTimer();
  EXPECT_GE(after - before, 0.001);
  rtSleep(0, 1);
  rtSleep(-5, 1);
  EXPECT_GE(rtTimer(), after);
}

}  // namespace
