// Mutexes: semaphores of count one, on a lock word that makes a system call only when a
// thread has to wait or has to be woken. (std::binary_semaphore wakes on every release, a
// futex call per handler-list operation.)
//
// The word also names the thread that took the mutex, written by the same exchange that
// takes it, so that a thread can tell a wait on itself from a wait on another thread at no
// cost to the uncontended path.
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

#if defined(__EMSCRIPTEN__)
#include <pthread.h>
#endif

#include <engine/rt.h>
#include "platform/runtime/mutex_wait.h"

namespace {
// Lock word: the taker's tag above kTagShift, the two state bits below; 0 is free.
constexpr uint32_t kFree = 0;
constexpr uint32_t kHeld = 1;
constexpr uint32_t kWaiters = 2;  // an unlock must wake one waiter
constexpr uint32_t kStateBits = kHeld | kWaiters;
constexpr int kTagShift = 2;

// Tags name the threads in the order of their first lock. Past a billion threads every
// later one shares kUntrackedTag and is never told that it would wait on itself.
constexpr uint32_t kUntrackedTag = UINT32_MAX >> kTagShift;
constexpr uint32_t kUntrackedBits = kUntrackedTag << kTagShift;

#if defined(__EMSCRIPTEN__)
// The thread's own control block: its address is 4-aligned and the thread's alone, so it
// is a tag already in place. (The web's program without threads links objects built for
// threads, and there a zero-initialised thread_local gets no memory of its own.)
uint32_t thisThreadBits() {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pthread_self())) & ~kStateBits;
}
#else
std::atomic<uint64_t> tagsGiven{0};
// This thread's tag, shifted into place; 0 until its first lock.
thread_local constinit uint32_t threadBits = 0;

uint32_t thisThreadBits() {
  if (threadBits == 0) {
    const uint64_t tag = tagsGiven.fetch_add(1, std::memory_order_relaxed) + 1;
    threadBits = (tag < kUntrackedTag ? static_cast<uint32_t>(tag) : kUntrackedTag) << kTagShift;
  }
  return threadBits;
}
#endif

// Takes a free mutex for the holder named by bits; otherwise leaves the word in seen.
bool takeFree(RtMutex mutex, uint32_t bits, uint32_t& seen);

// The uncontended path of every lock: inlined, and its callers hand everything else to a
// function of its own, so that they need no stack frame. With one, taking and releasing
// a list around one handler cost twice as long.
bool takeAtOnce(RtMutex mutex) {
  uint32_t seen = kFree;
#if defined(__EMSCRIPTEN__)
  return takeFree(mutex, thisThreadBits(), seen);
#else
  return threadBits != 0 && takeFree(mutex, threadBits, seen);
#endif
}

// Contended: mark the word as waited for, then sleep until it changes. Whoever takes the
// lock here keeps the waiter mark, since others may still be waiting.
void takeWaiting(RtMutex mutex, uint32_t bits, uint32_t seen);
}  // namespace

struct RtMutexObject {
  std::atomic<uint32_t> word{kFree};
};

namespace {
bool takeFree(RtMutex mutex, uint32_t bits, uint32_t& seen) {
  seen = kFree;
  return mutex->word.compare_exchange_strong(seen, bits | kHeld, std::memory_order_acquire,
                                             std::memory_order_relaxed);
}

void takeWaiting(RtMutex mutex, uint32_t bits, uint32_t seen) {
  for (;;) {
    if (seen == kFree) {
      if (mutex->word.compare_exchange_weak(seen, bits | kHeld | kWaiters,
                                            std::memory_order_acquire, std::memory_order_relaxed)) {
        return;
      }
      continue;
    }
    if ((seen & kWaiters) == 0 &&
        !mutex->word.compare_exchange_weak(seen, seen | kWaiters, std::memory_order_relaxed)) {
      continue;
    }
    eng::waitWhileEquals(mutex->word, seen | kWaiters);
    seen = mutex->word.load(std::memory_order_relaxed);
  }
}

[[gnu::noinline]] void lockSlowly(RtMutex mutex) {
  const uint32_t bits = thisThreadBits();
  uint32_t seen = kFree;
  if (!takeFree(mutex, bits, seen)) takeWaiting(mutex, bits, seen);
}

[[gnu::noinline]] int32_t lockSlowlyUnlessHeldHere(RtMutex mutex) {
  const uint32_t bits = thisThreadBits();
  uint32_t seen = kFree;
  if (takeFree(mutex, bits, seen)) return -1;
  if ((seen & ~kStateBits) == bits && bits != kUntrackedBits) return 0;
  takeWaiting(mutex, bits, seen);
  return -1;
}

[[gnu::noinline]] int32_t tryLockSlowly(RtMutex mutex) {
  uint32_t seen = kFree;
  return takeFree(mutex, thisThreadBits(), seen) ? -1 : 0;
}
}  // namespace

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
  if (!takeAtOnce(mutex)) lockSlowly(mutex);
}

int32_t rtMutexLockUnlessHeldHere(RtMutex mutex) {
  return takeAtOnce(mutex) ? -1 : lockSlowlyUnlessHeldHere(mutex);
}

int32_t rtMutexTryLock(RtMutex mutex) {
  return takeAtOnce(mutex) ? -1 : tryLockSlowly(mutex);
}

// Not owned: any thread may unlock.
void rtMutexUnlock(RtMutex mutex) {
  if ((mutex->word.exchange(kFree, std::memory_order_release) & kWaiters) != 0) {
    eng::wakeOneWaiter(mutex->word);
  }
}

// Takes back the ownership that rtMutexCreate handed out.
void rtMutexDestroy(RtMutex mutex) {
  std::unique_ptr<RtMutexObject> owned(mutex);
}
