// The mutexes' sleep and wake-up on Windows: WaitOnAddress, the address-keyed wait that
// Windows has had since version 8 (the standard library's atomic wait there goes through a
// table of mutexes and condition variables instead).
#include <windows.h>

#include "platform/runtime/mutex_wait.h"

namespace eng {

void waitWhileEquals(std::atomic<uint32_t>& word, uint32_t value) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
  WaitOnAddress(&word, &value, sizeof(value), INFINITE);
}

void wakeOneWaiter(std::atomic<uint32_t>& word) {
  WakeByAddressSingle(&word);
}

}  // namespace eng
