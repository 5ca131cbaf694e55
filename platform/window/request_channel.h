// Hands a task from the engine's thread to a driver's window thread and waits until it has
// run there: how a driver whose platform calls belong to one thread serves gfxSetPointer and
// the display-mode list.
//
// Thread rule: call() on the engine's thread (one caller at a time); serve() and pending() on
// the window thread. The frame-buffer lock plays no part: tasks run whether or not the engine
// holds it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class RequestChannel {
 public:
  RequestChannel() = default;
  RequestChannel(const RequestChannel&) = delete;
  RequestChannel& operator=(const RequestChannel&) = delete;

  // Engine's thread. Leaves task for the window thread, calls wake() so that it looks, and
  // waits until serve() has run it; or until abandon(): then false, task perhaps not run.
  bool call(const std::function<void()>& task, const std::function<void()>& wake);

  // Window thread. Runs the waiting task, if any, and releases its caller.
  void serve();

  // Any thread. Whether a task waits; cheap, for the window thread's wait conditions.
  bool pending() const { return pending_.load(); }

  // Window thread, as it ends: releases a caller still waiting, and every later one at once,
  // until reopen(). Tasks are not run then.
  void abandon();
  // Engine's thread, before a new window thread starts.
  void reopen();

 private:
  std::mutex mutex_;  // guards task_, open_ and the hand-off
  std::condition_variable done_;
  const std::function<void()>* task_ = nullptr;
  bool open_ = true;
  std::atomic<bool> pending_ = false;
};
