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

bool PaceSignal::waitUntil(uint64_t seen, Clock::time_point earliest, Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  waiting_ = true;
  const bool notified = notified_.wait_until(lock, deadline, [&] { return count_ != seen; });
  waiting_ = false;
  // Notified too soon (rarely: a frame is shown about a period after the last): the sleep
  // still lasts until earliest. A single wait otherwise, so one wake-up.
  while (notified && Clock::now() < earliest) {
    notified_.wait_until(lock, earliest);
  }
  return notified;
}

}  // namespace eng
