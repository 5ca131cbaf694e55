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
  changed_ = {0, height - 1};
  refresh_ = Refresh::AtTick;
  return true;
}

void FrameBuffer::release() {
  {
    std::lock_guard lock(mutex_);
    holder_ = Holder::None;
    changed_ = {};
    refresh_ = Refresh::AtTick;
  }
  pixels_ = {};
  width_ = 0;
  height_ = 0;
}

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
  released_.wait(lock, [this] { return holder_ == Holder::None; });
  holder_ = Holder::Engine;
  return true;
}

bool FrameBuffer::unlockForEngine(PixelRows changed) {
  bool wakeWindow = false;
  {
    std::lock_guard lock(mutex_);
    if (holder_ != Holder::Engine) {
      return false;
    }
    changed_ = changed_.merged(clamped(changed));
    holder_ = Holder::None;
    if (refresh_ == Refresh::WaitingForChanges && !changed_.empty()) {
      refresh_ = Refresh::Woken;
      wakeWindow = true;
    }
  }
  released_.notify_all();
  return wakeWindow;
}

void FrameBuffer::markChanged(PixelRows changed) {
  std::lock_guard lock(mutex_);
  changed_ = changed_.merged(clamped(changed));
}

bool FrameBuffer::heldByEngine() const {
  std::lock_guard lock(mutex_);
  return holder_ == Holder::Engine;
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
  const auto free = [this] {
    return holder_ == Holder::None || holder_ == Holder::Exit ||
           (holder_ == Holder::Window && windowHolder_ == std::this_thread::get_id());
  };
  if (!released_.wait_for(lock, limit, free)) {
    return false;
  }
  holder_ = Holder::Exit;
  return true;
}

PixelRows FrameBuffer::takeChangedRows() {
  std::lock_guard lock(mutex_);
  const PixelRows rows = changed_;
  changed_ = {};
  return rows;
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

bool FrameBuffer::refreshDue(bool tick) {
  std::lock_guard lock(mutex_);
  if (refresh_ == Refresh::Woken) {
    refresh_ = Refresh::AtTick;
    return true;
  }
  if (!tick) {
    return false;
  }
  if (changed_.empty()) {
    refresh_ = Refresh::WaitingForChanges;
    return false;
  }
  refresh_ = Refresh::AtTick;
  return true;
}

bool FrameBuffer::waitingForChanges() const {
  std::lock_guard lock(mutex_);
  return refresh_ == Refresh::WaitingForChanges;
}

void FrameBuffer::wake() {
  { std::lock_guard lock(mutex_); }
  released_.notify_all();
}

}  // namespace eng
