// Hands a task from the engine's thread to a driver's window thread and waits until it has
// run there: how a driver whose platform calls belong to one thread serves gfxSetPointer and
// the display-mode list.
//
// Thread rule: call() on any thread (callers take turns: the engine's thread, and a game's own
// setting the title); serve() and pending() on the window thread. The frame-buffer lock
// plays no part: tasks run whether or not the engine holds it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace eng {

class RequestChannel {
 public:
  RequestChannel() = default;
  RequestChannel(const RequestChannel&) = delete;
  RequestChannel& operator=(const RequestChannel&) = delete;

  // Any thread, one caller at a time (others wait their turn). Leaves task for the window
  // thread, calls wake() so that it looks, and waits until serve() has run it; or until
  // abandon(): then false, the task not run, or left unfinished by a window thread that ends
  // the process from inside it. A task that another thread's abandon() finds running is
  // waited for.
  bool call(const std::function<void()>& task, const std::function<void()>& wake);

  // Window thread. Runs the waiting task, if any, and releases its caller.
  void serve();

  // Any thread. Whether a task waits; cheap, for the window thread's wait conditions.
  bool pending() const { return pending_.load(); }

  // The window thread as it ends, or any thread as the process ends: releases a caller
  // still waiting, and every later one at once, until reopen(). Tasks are not run then.
  void abandon();
  // Engine's thread, before a new window thread starts.
  void reopen();

 private:
  std::mutex turn_;   // held by the caller whose task is handed over, for the whole call
  std::mutex mutex_;  // guards task_, open_, running_, runner_, stranded_ and the hand-off
  std::condition_variable done_;
  const std::function<void()>* task_ = nullptr;
  bool open_ = true;
  std::atomic<bool> pending_ = false;
  bool running_ = false;    // serve() runs task_ now, without the lock
  std::thread::id runner_;  // the thread that runs it
  bool stranded_ = false;   // abandoned by that thread from inside it: never finishes
};

// Window thread: abandons the channel when the thread's work ends, however it ends, so that
// the engine's requests are released.
class RequestsAbandoned {
 public:
  explicit RequestsAbandoned(RequestChannel& requests) : requests_(requests) {}
  ~RequestsAbandoned() { requests_.abandon(); }
  RequestsAbandoned(const RequestsAbandoned&) = delete;
  RequestsAbandoned& operator=(const RequestsAbandoned&) = delete;

 private:
  RequestChannel& requests_;
};

}  // namespace eng
