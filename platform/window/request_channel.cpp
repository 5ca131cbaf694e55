#include "platform/window/request_channel.h"

namespace eng {

bool RequestChannel::call(const std::function<void()>& task, const std::function<void()>& wake) {
  // One task at a time: a second caller's would take the first one's place.
  const std::lock_guard turn(turn_);
  std::unique_lock lock(mutex_);
  if (!open_) {
    return false;
  }
  task_ = &task;
  pending_ = true;
  lock.unlock();
  wake();
  lock.lock();
  done_.wait(lock, [this] { return task_ == nullptr || stranded_ || (!open_ && !running_); });
  const bool ran = task_ == nullptr;
  task_ = nullptr;
  pending_ = false;
  return ran;
}

void RequestChannel::serve() {
  if (!pending_.load()) {
    return;
  }
  std::unique_lock lock(mutex_);
  if (task_ == nullptr || running_) {
    return;
  }
  const std::function<void()>* task = task_;
  running_ = true;
  runner_ = std::this_thread::get_id();
  // Run without the lock: the task may end the process from inside (a platform library
  // giving up), and the exit step then abandons the channel on this very thread.
  lock.unlock();
  (*task)();
  lock.lock();
  running_ = false;
  task_ = nullptr;
  pending_ = false;
  lock.unlock();
  done_.notify_all();
}

void RequestChannel::abandon() {
  {
    std::lock_guard lock(mutex_);
    open_ = false;
    // A task under way on this thread will not finish: the thread is ending the process
    // from inside it. Its caller goes without it.
    stranded_ = running_ && runner_ == std::this_thread::get_id();
  }
  done_.notify_all();
}

void RequestChannel::reopen() {
  std::lock_guard lock(mutex_);
  open_ = true;
  task_ = nullptr;
  pending_ = false;
  running_ = false;
  stranded_ = false;
}

}  // namespace eng
