// The window's queue of input events, for every driver: a ring of 128 records with a lock
// of its own, and the one posting policy. Posting and polling may happen on different
// threads.
#pragma once

#include <cstdint>
#include <mutex>

#include <engine/gfx.h>

namespace eng {

class EventQueue {
 public:
  // A ring of 128 slots keeps one empty to tell full from empty: at most 127 events wait.
  static constexpr int32_t kSlots = 128;
  static constexpr int32_t kCapacity = kSlots - 1;

  EventQueue() = default;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Queues event under the posting policy, the only way in. Thread-safe.
  //   - A CloseRequest is never lost: one already waiting absorbs a new one, and a full
  //     queue drops its oldest event that is not a CloseRequest.
  //   - Otherwise a full queue drops its oldest event to make room.
  //   - A MouseMove while the newest waiting event is a MouseMove merges into it (latest x
  //     and y, summed dx and dy, saturating); when both sums come to 0 the pointer is back
  //     where the game last saw it, and the waiting MouseMove is taken out instead.
  //   - A Wheel or HorizontalWheel while the newest waiting event is of the same kind
  //     replaces its position: positions are running counts, so the latest carries all.
  //   - A PadAxisMotion while the newest waiting event is a PadAxisMotion of the same pad
  //     and axis replaces its value: an axis is a state, and the latest value is all of it.
  // Pointer, wheel and axes are states, not histories, so a fast device cannot fill the queue;
  // nothing merges across another event.
  void post(const InputEvent& event);

  // Moves the oldest event into *event and returns true; false, *event untouched, when empty.
  // Thread-safe.
  bool poll(InputEvent* event);

  // Drops every waiting event. Thread-safe.
  void clear();

  // Events waiting now. Thread-safe.
  int32_t size() const;

 private:
  // The caller holds mutex_.
  bool empty() const { return head_ == tail_; }
  InputEvent& newest();
  void append(const InputEvent& event);
  void dropOldestButClose();

  mutable std::mutex mutex_;
  InputEvent slots_[kSlots] = {};
  int32_t head_ = 0;  // oldest waiting event
  int32_t tail_ = 0;  // next free slot
  // At most one CloseRequest waits (a second one is absorbed); this says whether it does.
  bool closeWaiting_ = false;
};

}  // namespace eng
