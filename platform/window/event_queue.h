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
  //   - Every event waits as it was posted while there is room: nothing merges.
  //   - A CloseRequest is never lost: one already waiting absorbs a new one, and a full
  //     queue makes room with its oldest event that is not a CloseRequest.
  //   - A full queue drops that oldest event, unless it folds (event_folding.h): a
  //     MouseMove goes into the next MouseMove or MouseEnter waiting (or being posted),
  //     which then carries both motions and keeps its own, later position; with none
  //     waiting, its motion goes into the next one posted; so no motion is lost. A wheel
  //     step goes into the next step of its wheel, whose running count includes it. A
  //     PadAxisMotion goes into the next one of its pad and axis, whose value is the later.
  //   - Folded motion that comes to nothing takes the later MouseMove out as well: a
  //     MouseMove always moves.
  // So 128 events posted unpolled keep the last 127 in order, the first folded into the
  // second where it can be, dropped where it cannot.
  void post(const InputEvent& event);

  // Moves the oldest event into *event and returns true; false, *event untouched, when empty.
  // Thread-safe.
  bool poll(InputEvent* event);

  // Drops every waiting event. Thread-safe.
  void clear();

  // Moves every waiting event into `to`, oldest first, posting each through its policy after
  // calling each(event) with it, then hands `to` the motion carried for the next move; this
  // queue is left empty. A queue that kept events for later (a busy game's) so passes on
  // what the one queue would have kept. Thread-safe; the two locks are never held together.
  template <typename Each>
  void moveInto(EventQueue& to, Each each) {
    InputEvent events[kCapacity];
    int32_t count = 0;
    InputEvent carried{};
    takeAll(events, &count, &carried);
    for (int32_t i = 0; i < count; ++i) {
      each(events[i]);
      to.post(events[i]);
    }
    to.carry(carried);
  }

  // Events waiting now. Thread-safe.
  int32_t size() const;

 private:
  // The caller holds mutex_.
  bool empty() const { return head_ == tail_; }
  bool full() const;
  // Takes the oldest event that is not a CloseRequest out of a full ring and folds it into
  // a later one, incoming included; false when incoming took it and came to nothing.
  bool makeRoom(InputEvent& incoming);
  // Takes the event in slot out, the later ones moving up.
  void removeAt(int32_t slot);
  // Thread-safe: empties the queue into events (kCapacity of them at most) and the motion
  // it carried (kind 0: none) ...
  void takeAll(InputEvent* events, int32_t* count, InputEvent* carried);
  // ... and takes motion carried from another queue, older than the next event posted.
  void carry(const InputEvent& carried);
  // The caller holds mutex_: carried, dropped from a full ring after carried_, joins it.
  void carryForward(const InputEvent& carried);

  mutable std::mutex mutex_;
  InputEvent slots_[kSlots] = {};
  int32_t head_ = 0;  // oldest waiting event
  int32_t tail_ = 0;  // next free slot
  // At most one CloseRequest waits (a second one is absorbed); this says whether it does.
  bool closeWaiting_ = false;
  // Motion folded out of a full ring with no later event to take it, for the next one
  // posted (carriedForward); kind 0 when none waits.
  InputEvent carried_ = {};
};

}  // namespace eng
