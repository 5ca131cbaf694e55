// Allocation with a failure countdown for tests.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <engine/rt.h>
#include "platform/runtime/rt_testing.h"

namespace {

constexpr int64_t kDisarmed = -1;
// No object may be larger: pointer differences inside it would not fit. Allocators (and
// sanitizers, which report rather than fail) need not answer larger requests sanely.
constexpr std::size_t kMostBytes = PTRDIFF_MAX;

// Allocations still allowed to succeed; negative while disarmed. Relaxed order suffices:
// the count guards no other data.
constinit std::atomic<int64_t> successesLeft{kDisarmed};

// Takes one success from an armed countdown; false once it is used up.
bool allocationAllowed() {
  int64_t left = successesLeft.load(std::memory_order_relaxed);
  while (left >= 0) {
    if (left == 0) return false;
    if (successesLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
      return true;
    }
  }
  return true;
}

}  // namespace

void* rtReallocate(void* block, std::size_t bytes) noexcept {
  if (bytes == 0) {
    std::free(block);
    return nullptr;
  }
  if (bytes > kMostBytes || !allocationAllowed()) return nullptr;
  return std::realloc(block, bytes);
}

void rtFree(void* block) noexcept {
  std::free(block);
}

namespace eng {

void rtFailAllocationsAfter(int64_t successes) {
  successesLeft.store(successes < 0 ? kDisarmed : successes, std::memory_order_relaxed);
}

}  // namespace eng
