// Helpers shared by the engine's tests. Each test case runs in its own process, so the
// engine's global state is fresh; the fixture still resets the scripted driver.
#pragma once

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdint>
#include <string>
#include <vector>

#include <engine/engine.h>
#include <engine/scripted.h>
#include "platform/runtime/rt_testing.h"

// Standard error as a death test reads it back. GoogleTest reads it in text mode on
// Windows, where "\r\n" comes back as "\n"; elsewhere byte for byte.
inline std::string asDeathTestReads(std::string bytes) {
#if defined(_WIN32)
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at)) {
    bytes.erase(at, 1);
  }
#endif
  return bytes;
}

// Standard error of a process ended by the runtime's report of an engine error.
inline std::string engineErrorReport(int32_t code, const char* message, int32_t line) {
  return asDeathTestReads("\r\nAborting due to runtime error " + std::to_string(code) + " (" +
                          message + ") at line " + std::to_string(line) + " of engine()\r\n\r\n");
}
inline std::string outOfMemoryReport(int32_t line) {
  return engineErrorReport(4, "out of memory", line);
}
// A handler list re-entered on its own thread, and a screen index outside the table.
inline std::string reentryReport(int32_t line) {
  return engineErrorReport(1, "illegal function call", line);
}
inline std::string indexOutOfBoundsReport() {
  return engineErrorReport(5, "index out of bounds", kScreenIndexOutOfBoundsLine);
}

// A death-test child that hangs is killed by SIGALRM after this long, which fails its test
// instead of stalling the suite; far beyond what any case takes, sanitizers included.
inline constexpr unsigned kHangWatchdogSeconds = 5;
inline void armHangWatchdog() {
#if defined(_WIN32)
  // No alarm there: the test's own time-out ends a hung child.
#else
  alarm(kHangWatchdogSeconds);
#endif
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
