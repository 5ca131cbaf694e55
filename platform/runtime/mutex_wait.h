// The mutexes' sleep and wake-up, the only part of them that needs the system: each platform
// has its own file (mutex_wait_linux.cpp, mutex_wait_win32.cpp). Called only on the contended
// path, so the uncontended one never enters the kernel.
//
// Thread rule: any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace eng {

// Sleeps while word holds value; may return early (the caller looks again).
void waitWhileEquals(std::atomic<uint32_t>& word, uint32_t value);
// Wakes one thread sleeping on word, if any.
void wakeOneWaiter(std::atomic<uint32_t>& word);

}  // namespace eng
