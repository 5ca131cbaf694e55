/*
 * Checks the runtime's mutex: exclusion between threads, waiting, release by a thread other than
 * the locker, and the checked lock that refuses its own holder. The try and checked locks answer
 * -1 when they took the mutex and 0 when they did not, so a -1 must be paired with an unlock
 * before the mutex is destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <engine/rt.h>
#include "platform/runtime/rt_testing.h"

namespace eng {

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
  // The join makes sure the other thread's unlock has happened before the mutex is tried again.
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
  // This thread still holds the mutex, so the flag must be false however far the waiter has got.
  EXPECT_FALSE(taken.load());
  rtMutexUnlock(mutex);
  waiter.join();
  EXPECT_TRUE(taken.load());
  rtMutexDestroy(mutex);
}

// Mutual exclusion and no lost wake-up under contention: a wake-up lost would hang here.
TEST(Mutex, ContendedLockKeepsEveryIncrement) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  RtMutex mutex = rtMutexCreate();
  // A plain int on purpose: if two threads were ever inside together, increments could be lost and
  // the total fall short of 4 * 20000 = 80000.
  int counter = 0;  // guarded by mutex only
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        rtMutexLock(mutex);
        ++counter;
        rtMutexUnlock(mutex);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, kThreads * kRounds);
  rtMutexDestroy(mutex);
}

// The checked lock refuses a wait on the calling thread itself, taking nothing.
TEST(Mutex, CheckedLockRefusesTheHoldersOwnWait) {
  RtMutex mutex = rtMutexCreate();
  EXPECT_EQ(rtMutexLockUnlessHeldHere(mutex), -1);
  EXPECT_EQ(rtMutexLockUnlessHeldHere(mutex), 0) << "the holder would wait on itself";
  EXPECT_EQ(rtMutexTryLock(mutex), 0) << "the refusal released nothing";
  rtMutexUnlock(mutex);
  EXPECT_EQ(rtMutexLockUnlessHeldHere(mutex), -1) << "the refusal took nothing";
  rtMutexUnlock(mutex);
  rtMutexDestroy(mutex);
}

// A mutex that another thread holds is waited for, whoever took it before.
TEST(Mutex, CheckedLockWaitsForAnotherHolder) {
  RtMutex mutex = rtMutexCreate();
  // Taken here and released elsewhere: this thread no longer holds it.
  rtMutexLock(mutex);
  std::thread([mutex] { rtMutexUnlock(mutex); }).join();
  // A record of the last locker that outlived the unlock elsewhere would make this return 0.
  EXPECT_EQ(rtMutexLockUnlessHeldHere(mutex), -1);
  rtMutexUnlock(mutex);

  std::atomic<bool> held{false};
  std::atomic<bool> released{false};
  std::thread holder([&] {
    EXPECT_EQ(rtMutexLockUnlessHeldHere(mutex), -1);
    held = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Set before the unlock: set after it, the main thread could take the mutex first and read
    // false. The sleep above gives that thread time to start waiting.
    released = true;
    rtMutexUnlock(mutex);
  });
  while (!held.load()) std::this_thread::yield();
  EXPECT_EQ(rtMutexLockUnlessHeldHere(mutex), -1);
  EXPECT_TRUE(released.load()) << "taken while the other thread still held it";
  rtMutexUnlock(mutex);
  holder.join();
  rtMutexDestroy(mutex);
}

TEST(Mutex, CreationIgnoresTheAllocationCountdown) {
  rtFailAllocationsAfter(0);
  RtMutex mutex = rtMutexCreate();
  // Lifted before the check, so that a failed expectation does not leave allocations failing for
  // later tests.
  rtFailAllocationsAfter(-1);
  EXPECT_NE(mutex, nullptr);
  rtMutexDestroy(mutex);
  rtMutexDestroy(nullptr);
}

}  // namespace

}  // namespace eng
