#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "rt.h"
#include "rt_testing.h"

namespace {

TEST(Mutex, IsNotRecursive) {
  RtMutex mutex = rtMutexCreate();
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(rtMutexTryLock(mutex), -1);
  EXPECT_EQ(rtMutexTryLock(mutex), 0) << "the holder cannot take it again";
  rtMutexUnlock(mutex);
  rtMutexDestroy(mutex);
}

TEST(Mutex, AnyThreadMayUnlock) {
  RtMutex mutex = rtMutexCreate();
  rtMutexLock(mutex);
  std::thread([mutex] { rtMutexUnlock(mutex); }).join();
  EXPECT_EQ(rtMutexTryLock(mutex), -1);
  rtMutexUnlock(mutex);
  rtMutexDestroy(mutex);
}

TEST(Mutex, LockWaitsForTheHolder) {
  RtMutex mutex = rtMutexCreate();
  rtMutexLock(mutex);
  std::atomic<bool> taken{false};
  std::thread waiter([&] {
    rtMutexLock(mutex);
    taken = true;
    rtMutexUnlock(mutex);
  });
  EXPECT_FALSE(taken.load());
  rtMutexUnlock(mutex);
  waiter.join();
  EXPECT_TRUE(taken.load());
  rtMutexDestroy(mutex);
}

TEST(Mutex, CreationIgnoresTheAllocationCountdown) {
  rtFailAllocationsAfter(0);
  RtMutex mutex = rtMutexCreate();
  rtFailAllocationsAfter(-1);
  EXPECT_NE(mutex, nullptr);
  rtMutexDestroy(mutex);
  rtMutexDestroy(nullptr);
}

}  // namespace
