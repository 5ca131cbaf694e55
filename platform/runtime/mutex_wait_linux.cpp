// The mutexes' sleep and wake-up on Linux: the standard library's atomic wait, a futex there.
#include "platform/runtime/mutex_wait.h"

namespace eng {

void waitWhileEquals(std::atomic<uint32_t>& word, uint32_t value) {
  word.wait(value, std::memory_order_relaxed);
}

void wakeOneWaiter(std::atomic<uint32_t>& word) {
  word.notify_one();
}

}  // namespace eng
