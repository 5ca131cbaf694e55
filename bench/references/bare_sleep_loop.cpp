// The idle reference: what the engine's thread would cost if it did nothing but its 1 ms
// sleep, with the same minimal timer slack the runtime gives it. Runs until killed.
#include <sys/prctl.h>

#include <chrono>
#include <thread>

namespace {
// The least slack the kernel grants, as the runtime sets for the engine's thread.
constexpr unsigned long kMinimalSlackNs = 1;
}  // namespace

int main() {
  prctl(PR_SET_TIMERSLACK, kMinimalSlackNs);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
