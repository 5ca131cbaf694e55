#include "platform/window/pace_signal.h"

namespace eng {

void PaceSignal::notify() {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    ++count_;
    wake = waiting_;
  }
  if (wake) notified_.notify_all();
}

uint64_t PaceSignal::count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

bool PaceSignal::waitUntil(uint64_t seen, Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  waiting_ = true;
  const bool notified = notified_.wait_until(lock, deadline, [&] { return count_ != seen; });
  waiting_ = false;
  return notified;
}

}  // namespace eng
