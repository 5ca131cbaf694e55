// What ends a paced main loop's sleep early (gfxSleepPaced): an event posted, a frame shown,
// the window closing. Whoever makes one of these happen calls notify(); the sleeping engine
// waits for a notification after the count it read before it began to sleep.
//
// Thread rule: notify() and count() from any thread; waitUntil() on the engine's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace eng {

class PaceSignal {
 public:
  using Clock = std::chrono::steady_clock;

  PaceSignal() = default;
  PaceSignal(const PaceSignal&) = delete;
  PaceSignal& operator=(const PaceSignal&) = delete;

  // Any thread: something the sleeper waits for has happened. Cheap while nobody waits.
  void notify();
  // Any thread: notifications so far (wraps around; compare for equality only).
  uint64_t count() const;
  // Engine's thread: sleeps until earliest whatever comes, then returns as soon as a
  // notification came after `seen` (a value of count()), true, or at deadline, false. One
  // wake-up when the notification comes after earliest.
  bool waitUntil(uint64_t seen, Clock::time_point earliest, Clock::time_point deadline);

 private:
  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable notified_;
  uint64_t count_ = 0;
  bool waiting_ = false;  // a waiter wants notify() to wake it (not before its earliest)
};

}  // namespace eng
