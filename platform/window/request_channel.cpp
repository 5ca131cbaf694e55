#include "platform/window/request_channel.h"

bool RequestChannel::call(const std::function<void()>& task, const std::function<void()>& wake) {
  std::unique_lock lock(mutex_);
  if (!open_) {
    return false;
  }
  task_ = &task;
  pending_ = true;
  lock.unlock();
  wake();
  lock.lock();
  done_.wait(lock, [this] { return task_ == nullptr || !open_; });
  const bool ran = task_ == nullptr;
  task_ = nullptr;
  pending_ = false;
  return ran;
}

void RequestChannel::serve() {
  if (!pending_.load()) {
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (task_ == nullptr) {
      return;
    }
    (*task_)();
    task_ = nullptr;
    pending_ = false;
  }
  done_.notify_all();
}

void RequestChannel::abandon() {
  {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  done_.notify_all();
}

void RequestChannel::reopen() {
  std::lock_guard lock(mutex_);
  open_ = true;
  task_ = nullptr;
  pending_ = false;
}
