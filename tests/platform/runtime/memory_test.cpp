/*
 * Checks the runtime's allocator through its test countdown: after rtFailAllocationsAfter(n), n
 * allocations succeed and later ones return null until -1 lifts the limit. The countdown is state
 * shared by the whole process, threads included, so the fixture lifts it after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <engine/rt.h>
#include "platform/runtime/rt_testing.h"

namespace eng {

namespace {

class Memory : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends the test early, so a countdown still in force cannot fail
  // allocations in the next test.
  void TearDown() override { rtFailAllocationsAfter(-1); }
};

TEST_F(Memory, CountdownFailsAfterItsSuccesses) {
  rtFailAllocationsAfter(2);
  void* a = rtReallocate(nullptr, 16);
  ASSERT_NE(a, nullptr);
  std::memcpy(a, "0123456789abcdef", 16);
  void* b = rtReallocate(a, 32);  // growing counts as allocating
  ASSERT_NE(b, nullptr);
  // The first block and its growth to 32 bytes used up the two successes. Null here leaves b owned
  // by the test, which grows it again below.
  EXPECT_EQ(rtReallocate(b, 64), nullptr);
  EXPECT_EQ(std::memcmp(b, "0123456789abcdef", 16), 0) << "a failed grow keeps the block";
  EXPECT_EQ(rtReallocate(nullptr, 8), nullptr) << "stays failing";
  rtFailAllocationsAfter(-1);
  void* c = rtReallocate(b, 64);
  ASSERT_NE(c, nullptr);
  rtFree(c);
}

TEST_F(Memory, FreeingNeverFailsNorCounts) {
  void* a = rtReallocate(nullptr, 8);
  void* b = rtReallocate(nullptr, 8);
  rtFailAllocationsAfter(1);
  // Size 0 frees the block, so this null is no failure and a must not be freed again. The single
  // success is still there for c.
  EXPECT_EQ(rtReallocate(a, 0), nullptr);
  rtFree(b);
  rtFree(nullptr);
  void* c = rtReallocate(nullptr, 8);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(rtReallocate(nullptr, 8), nullptr);
  rtFree(c);
}

// Sizes no object can have fail at once, with or without a block, and leave the block as it
// was (the sanitizers' allocators would report them instead of failing).
TEST_F(Memory, SizesBeyondAnyObjectFailAndKeepTheBlock) {
  void* block = rtReallocate(nullptr, 8);
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "01234567", 8);
  for (const std::size_t bytes : {SIZE_MAX, std::size_t{PTRDIFF_MAX} + 1}) {
    EXPECT_EQ(rtReallocate(nullptr, bytes), nullptr) << bytes;
    EXPECT_EQ(rtReallocate(block, bytes), nullptr) << bytes;
  }
  EXPECT_EQ(std::memcmp(block, "01234567", 8), 0);
  rtFree(block);
}

TEST_F(Memory, CountdownIsExactAcrossThreads) {
  constexpr int kThreads = 4;
  constexpr int kTriesPerThread = 500;
  constexpr int kSuccesses = 1000;
  // 4 threads of 500 tries make 2000 against 1000 successes, so a racy countdown would show as
  // another total.
  rtFailAllocationsAfter(kSuccesses);
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&succeeded] {
      for (int i = 0; i < kTriesPerThread; ++i) {
        void* block = rtReallocate(nullptr, 8);
        if (block != nullptr) succeeded.fetch_add(1);
        rtFree(block);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(succeeded.load(), kSuccesses);
}

}  // namespace

}  // namespace eng
