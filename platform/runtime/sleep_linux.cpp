// Sleep on Linux.
#include <chrono>
#include <thread>

#include "platform/runtime/sleep_platform.h"

// The engine's 1 ms sleep relies on the minimal timer slack that the runtime asks for at
// start-up (process_linux.cpp); without it the kernel stretches it by tens of microseconds.
// Any thread, no lock.
void eng::sleepMilliseconds(int32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
