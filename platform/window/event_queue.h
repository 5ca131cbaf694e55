// The window's queue of input events, shared by both back-ends: a ring of 128 records with a
// lock of its own. Posting and polling may happen on different threads.
#pragma once

#include <cstdint>
#include <mutex>

#include <engine/gfx.h>

class EventQueue {
 public:
  // A ring of 128 slots keeps one empty to tell full from empty: at most 127 events wait.
  static constexpr int32_t kSlots = 128;
  static constexpr int32_t kCapacity = kSlots - 1;

  EventQueue() = default;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Appends event; a full queue first drops its oldest. Thread-safe.
  void post(const InputEvent& event);

  // As post, except that a MouseMove arriving while the newest waiting event is also a
  // MouseMove merges into it: latest x and y, summed dx and dy. Pointer motion is a state,
  // not a history, so a fast mouse cannot fill the queue. Thread-safe.
  void postCoalescingMotion(const InputEvent& event);

  // Moves the oldest event into *event and returns true; false, *event untouched, when empty.
  // Thread-safe.
  bool poll(InputEvent* event);

  // Drops every waiting event. Thread-safe.
  void clear();

  // Events waiting now. Thread-safe.
  int32_t size() const;

 private:
  mutable std::mutex mutex_;
  InputEvent slots_[kSlots] = {};
  int32_t head_ = 0;  // oldest waiting event
  int32_t tail_ = 0;  // next free slot
};
