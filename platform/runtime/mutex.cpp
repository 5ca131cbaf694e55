// Mutexes: semaphores of count one.
#include <memory>
#include <new>
#include <semaphore>

#include "rt.h"

struct RtMutexObject {
  std::binary_semaphore free{1};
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
  mutex->free.acquire();
}

int32_t rtMutexTryLock(RtMutex mutex) {
  return mutex->free.try_acquire() ? -1 : 0;
}

void rtMutexUnlock(RtMutex mutex) {
  mutex->free.release();
}

// Takes back the ownership that rtMutexCreate handed out.
void rtMutexDestroy(RtMutex mutex) {
  std::unique_ptr<RtMutexObject> owned(mutex);
}
