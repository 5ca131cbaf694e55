// The clock and the sleep on Linux (and other POSIX systems).
#include <chrono>
#include <thread>

#include <engine/rt.h>

#include "platform/runtime/clock_platform.h"

double wallSeconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(now).count();
}

// The engine's 1 ms sleep relies on the minimal timer slack that the runtime asks for at
// start-up (process_linux.cpp); without it the kernel stretches it by tens of microseconds.
void rtSleep(int32_t ms, int32_t /*mode*/) {
  if (ms <= 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
