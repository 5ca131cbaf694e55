// Mutexes: semaphores of count one, on a lock word that makes a system call only when a
// thread has to wait or has to be woken. (std::binary_semaphore wakes on every release, a
// futex call per handler-list operation.)
#include <atomic>
#include <memory>
#include <new>

#include <engine/rt.h>

namespace {
// States of the lock word.
constexpr int32_t kFree = 0;
constexpr int32_t kHeld = 1;
constexpr int32_t kHeldWithWaiters = 2;  // an unlock must wake one waiter
}  // namespace

struct RtMutexObject {
  std::atomic<int32_t> state{kFree};
};

// Plain allocation, not rtReallocate: tests make the engine's allocations fail while lists,
// each with its own mutex, are being built, and only the list growth is meant to fail.
RtMutex rtMutexCreate() {
  try {
    return std::make_unique<RtMutexObject>().release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void rtMutexLock(RtMutex mutex) {
  int32_t seen = kFree;
  if (mutex->state.compare_exchange_strong(seen, kHeld, std::memory_order_acquire)) return;
  // Contended: announce a waiter, then sleep until the word changes. Whoever takes the lock
  // here keeps the waiter mark, since others may still be waiting.
  while (mutex->state.exchange(kHeldWithWaiters, std::memory_order_acquire) != kFree) {
    mutex->state.wait(kHeldWithWaiters, std::memory_order_relaxed);
  }
}

int32_t rtMutexTryLock(RtMutex mutex) {
  int32_t seen = kFree;
  return mutex->state.compare_exchange_strong(seen, kHeld, std::memory_order_acquire) ? -1 : 0;
}

// Not owned: any thread may unlock.
void rtMutexUnlock(RtMutex mutex) {
  if (mutex->state.exchange(kFree, std::memory_order_release) == kHeldWithWaiters) {
    mutex->state.notify_one();
  }
}

// Takes back the ownership that rtMutexCreate handed out.
void rtMutexDestroy(RtMutex mutex) {
  std::unique_ptr<RtMutexObject> owned(mutex);
}
