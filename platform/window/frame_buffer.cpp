#include "platform/window/frame_buffer.h"

#include <algorithm>
#include <new>

#include "platform/text/text_layer.h"

namespace eng {

bool FrameBuffer::allocate(int32_t width, int32_t height) {
  try {
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kTextPaper);
  } catch (const std::bad_alloc&) {
    pixels_ = {};
    return false;
  }
  width_ = width;
  height_ = height;
  std::lock_guard lock(mutex_);
  holder_ = Holder::None;
  engineWaiters_ = 0;
  changed_ = {0, height - 1};
  refresh_ = Refresh::Scheduled;
  period_ = {};
  dueAt_ = Clock::now();
  return true;
}

void FrameBuffer::release() {
  {
    std::lock_guard lock(mutex_);
    holder_ = Holder::None;
    changed_ = {};
    refresh_ = Refresh::Scheduled;
    period_ = {};
  }
  pixels_ = {};
  width_ = 0;
  height_ = 0;
}

// With a height of 480, rows -5 to 500 become 0 to 479.
PixelRows FrameBuffer::clamped(PixelRows rows) const {
  if (rows.empty() || height_ <= 0) {
    return {};
  }
  return {std::max(rows.first, 0), std::min(rows.last, height_ - 1)};
}

bool FrameBuffer::lockForEngine() {
  std::unique_lock lock(mutex_);
  if (holder_ == Holder::Engine) {
    return false;
  }
  if (holder_ != Holder::None) {
    // Counted while waiting: a window side between bands of rows lets it go first.
    ++engineWaiters_;
    released_.wait(lock, [this] { return holder_ == Holder::None; });
    --engineWaiters_;
  }
  holder_ = Holder::Engine;
  return true;
}

bool FrameBuffer::noteChanged(PixelRows rows) {
  changed_ = changed_.merged(clamped(rows));
  if (refresh_ == Refresh::WaitingForChanges && !changed_.empty()) {
    // The last frame was taken a period or more ago (the window found nothing to show at
    // its due time since): these rows are shown at once.
    refresh_ = Refresh::Woken;
    return true;
  }
  return false;
}

bool FrameBuffer::unlockForEngine(PixelRows changed) {
  bool wakeWindow = false;
  {
    std::lock_guard lock(mutex_);
    if (holder_ != Holder::Engine) {
      return false;
    }
    wakeWindow = noteChanged(changed);
    holder_ = Holder::None;
  }
  released_.notify_all();
  return wakeWindow;
}

void FrameBuffer::markChanged(PixelRows changed) {
  std::lock_guard lock(mutex_);
  // The wake, if one is due, comes with the caller's unlock.
  changed_ = changed_.merged(clamped(changed));
}

bool FrameBuffer::heldByEngine() const {
  std::lock_guard lock(mutex_);
  return holder_ == Holder::Engine;
}

bool FrameBuffer::engineWaits() const {
  std::lock_guard lock(mutex_);
  return engineWaiters_ > 0;
}

bool FrameBuffer::lockForWindow(const std::function<bool()>& interrupted) {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [&] { return holder_ == Holder::None || interrupted(); });
  if (holder_ != Holder::None) {
    return false;
  }
  holder_ = Holder::Window;
  windowHolder_ = std::this_thread::get_id();
  return true;
}

bool FrameBuffer::tryLockForWindow() {
  std::lock_guard lock(mutex_);
  if (holder_ != Holder::None) {
    return false;
  }
  holder_ = Holder::Window;
  windowHolder_ = std::this_thread::get_id();
  return true;
}

bool FrameBuffer::holdForExit(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // A window thread that already holds the lock counts as free, or it would wait for itself until
  // the limit.
  const auto free = [this] {
    return holder_ == Holder::None || holder_ == Holder::Exit ||
           (holder_ == Holder::Window && windowHolder_ == std::this_thread::get_id());
  };
  if (!released_.wait_for(lock, limit, free)) {
    return false;
  }
  // Both unlock functions now find a holder that is not theirs and change nothing, so the hold
  // stays.
  holder_ = Holder::Exit;
  return true;
}

PixelRows FrameBuffer::takeChangedRows() {
  std::lock_guard lock(mutex_);
  const PixelRows rows = changed_;
  changed_ = {};
  if (rows.empty()) {
    return rows;
  }
  const Clock::time_point now = Clock::now();
  if (refresh_ == Refresh::Scheduled && now < dueAt_) {
    // Taken before its time (a new window surface wants every row): the cadence stands.
  } else if (refresh_ == Refresh::Scheduled && now < dueAt_ + period_) {
    // On the cadence: the next frame a period after this one was due, not after the moment
    // it was taken, so a window side that wakes a little late does not fall behind.
    dueAt_ += period_;
  } else {
    // After a still spell, or a stall of a period or more: the cadence starts again now.
    dueAt_ = now + period_;
  }
  refresh_ = Refresh::Scheduled;
  return rows;
}

void FrameBuffer::giveBackRows(PixelRows rows) {
  std::lock_guard lock(mutex_);
  changed_ = changed_.merged(clamped(rows));
  if (!changed_.empty()) refresh_ = Refresh::Woken;
}

bool FrameBuffer::copyInBands(PixelRows rows, const std::function<bool()>& interrupted,
                              const std::function<void(PixelRows)>& copy) {
  const PixelRows all = clamped(rows);
  if (all.empty()) {
    return true;
  }
  const size_t rowBytes = static_cast<size_t>(width_) * sizeof(uint32_t);
  const auto bandRows = static_cast<int32_t>(std::max<size_t>(1, kBandBytes / rowBytes));
  for (int32_t first = all.first;;) {
    const int32_t last = std::min(all.last, first + bandRows - 1);
    copy({first, last});
    if (last == all.last) {
      return true;
    }
    first = last + 1;
    std::unique_lock lock(mutex_);
    if (engineWaiters_ == 0) {
      continue;
    }
    // The engine's thread waits for the lock: it runs its pass first, and the next band is
    // copied after it.
    holder_ = Holder::None;
    lock.unlock();
    released_.notify_all();
    lock.lock();
    released_.wait(
        lock, [&] { return (holder_ == Holder::None && engineWaiters_ == 0) || interrupted(); });
    if (holder_ != Holder::None || engineWaiters_ != 0) {
      lock.unlock();
      giveBackRows({first, all.last});
      return false;
    }
    holder_ = Holder::Window;
    windowHolder_ = std::this_thread::get_id();
  }
}

void FrameBuffer::unlockForWindow() {
  {
    std::lock_guard lock(mutex_);
    if (holder_ != Holder::Window) {
      return;
    }
    holder_ = Holder::None;
  }
  released_.notify_all();
}

void FrameBuffer::setRefreshPeriod(Clock::duration period) {
  std::lock_guard lock(mutex_);
  period_ = period;
}

void FrameBuffer::waitForChanges() {
  std::lock_guard lock(mutex_);
  if (changed_.empty()) refresh_ = Refresh::WaitingForChanges;
}

bool FrameBuffer::refreshDue() {
  std::lock_guard lock(mutex_);
  switch (refresh_) {
    case Refresh::Woken:
      return true;
    case Refresh::WaitingForChanges:
      return false;
    case Refresh::Scheduled:
      break;
  }
  if (Clock::now() < dueAt_) {
    return false;
  }
  if (changed_.empty()) {
    refresh_ = Refresh::WaitingForChanges;
    return false;
  }
  return true;
}

std::optional<FrameBuffer::Clock::time_point> FrameBuffer::nextRefresh() const {
  std::lock_guard lock(mutex_);
  switch (refresh_) {
    case Refresh::Woken:
      return Clock::now();
    case Refresh::WaitingForChanges:
      return std::nullopt;
    case Refresh::Scheduled:
      break;
  }
  return dueAt_;
}

FrameBuffer::Clock::time_point FrameBuffer::nextFrameAt(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  if (period_ <= Clock::duration::zero()) {
    return now;
  }
  if (refresh_ == Refresh::Woken || !changed_.empty()) {
    return std::max(dueAt_, now) + period_;
  }
  if (now < dueAt_) {
    return dueAt_;
  }
  // Waiting for changes: the next refresh the window's cadence would have had.
  return dueAt_ + ((now - dueAt_) / period_ + 1) * period_;
}

bool FrameBuffer::waitingForChanges() const {
  std::lock_guard lock(mutex_);
  return refresh_ == Refresh::WaitingForChanges;
}

// Passing through the mutex stops the notification from falling between a waiter's check of
// interrupted() and its sleep, where it would be lost.
void FrameBuffer::wake() {
  { std::lock_guard lock(mutex_); }
  released_.notify_all();
}

}  // namespace eng
