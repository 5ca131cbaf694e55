// Sleep on Linux.
#include <chrono>
#include <thread>

#include <engine/rt.h>

#include "platform/runtime/replay_hooks.h"

// The engine's 1 ms sleep relies on the minimal timer slack that the runtime asks for at
// start-up (process_linux.cpp); without it the kernel stretches it by tens of microseconds.
// Any thread, no lock.
void rtSleep(int32_t ms, int32_t /*mode*/) {
  if (eng::rtSleepsSkipped()) return;  // a replay: its time is the recording's
  if (ms <= 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
