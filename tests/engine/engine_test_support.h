// Helpers shared by the engine's tests. Each test case runs in its own process, so the
// engine's global state is fresh; the fixture still resets the scripted back-end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <engine/engine.h>
#include "rt_testing.h"
#include <engine/scripted.h>

// Standard error of a process ended by the runtime's out-of-memory report for line.
inline std::string outOfMemoryReport(int32_t line) {
  return "\r\nAborting due to runtime error 4 (out of memory) at line " + std::to_string(line) +
         " of engine()\r\n\r\n";
}

// Handlers append what they saw here; tests compare the whole sequence.
inline std::vector<std::string> callLog;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Re-executes the test binary for each death test: safe with sanitizers and threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    scripted::reset();
    callLog.clear();
  }
};
