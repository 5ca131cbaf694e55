/*
 * One thread alternates between two states: it polls the playing device until lost() says it has
 * gone, then skips the source in real time and retries reopen() until that works. Each wait goes
 * through waitFor, so stop() can wake and end the thread in either state.
 */
#include "platform/audio/device_watch.h"

#include <algorithm>

namespace eng {

void DeviceWatch::start(Device& device, AudioSource& source, int32_t rate) {
  // Joins any earlier thread first, because the fields below are written without the lock.
  stop();
  device_ = &device;
  source_ = &source;
  rate_ = rate;
  deviceOpen_ = true;
  stopping_ = false;
  on_.store(true, std::memory_order_release);
  thread_ = std::thread([this] { run(); });
}

void DeviceWatch::stop() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard hold(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  on_.store(false, std::memory_order_release);
}

bool DeviceWatch::waitFor(std::chrono::milliseconds time) {
  std::unique_lock hold(lock_);
  return !wake_.wait_for(hold, time, [this] { return stopping_; });
}

void DeviceWatch::run() {
  watch();
  device_->watchEnding();
}

void DeviceWatch::watch() {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    // Playing: look now and then.
    while (!device_->lost()) {
      if (!waitFor(kLookEvery)) return;
    }
    device_->shut();
    deviceOpen_ = false;
    on_.store(false, std::memory_order_release);
    // Gone: time goes on unheard, and the device is tried again.
    auto last = Clock::now();
    auto nextTry = last + kRetryEvery;
    double owed = 0;  // frames due but not yet skipped, below one
    for (;;) {
      if (!waitFor(kSkipEvery)) return;
      const auto now = Clock::now();
      owed += std::chrono::duration<double>(now - last).count() * rate_;
      last = now;
      // A pass skips whole frames, at most one second's worth, and the rest stays owed: at 48000 a
      // wait of 10.0125 ms makes 480.6 frames, so 480 are skipped and 0.6 carries over.
      const auto frames = static_cast<int32_t>(std::min(owed, static_cast<double>(rate_)));
      owed -= frames;
      if (frames > 0) source_->skip(frames);
      if (now >= nextTry) {
        if (device_->reopen()) break;
        nextTry = now + kRetryEvery;
      }
    }
    deviceOpen_ = true;
    on_.store(true, std::memory_order_release);
  }
}

}  // namespace eng
