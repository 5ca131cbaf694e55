/*
 * Keeps input events in a ring between a posting and a polling thread, one mutex guarding the
 * slots, both indices, the close flag and the carried motion. A posted event first absorbs carried
 * motion, and only a full ring then gives up its oldest event that is not a close, folding it
 * where it can. Polling reads from the head. Draining copies everything out under the lock, so
 * reposting elsewhere needs no second lock at the same time.
 */
#include "platform/window/event_queue.h"

#include "platform/window/event_folding.h"

namespace eng {

namespace {

int32_t nextSlot(int32_t slot) {
  return (slot + 1) % EventQueue::kSlots;
}

int32_t previousSlot(int32_t slot) {
  // Adding kSlots first keeps the remainder from going negative: slot 0 gives 127.
  return (slot + EventQueue::kSlots - 1) % EventQueue::kSlots;
}

}  // namespace

bool EventQueue::full() const {
  return nextSlot(tail_) == head_;
}

// The slot must hold a waiting event, or the walk towards tail_ would shift the wrong ones.
void EventQueue::removeAt(int32_t slot) {
  for (int32_t s = slot; nextSlot(s) != tail_; s = nextSlot(s)) {
    slots_[s] = slots_[nextSlot(s)];
  }
  tail_ = previousSlot(tail_);
}

bool EventQueue::makeRoom(InputEvent& incoming) {
  // With at most one CloseRequest waiting, the oldest other event is the head or the one
  // after it; a close at the head moves up into the slot it leaves, keeping its place as
  // the oldest.
  const int32_t oldestSlot =
      slots_[head_].kind == EventKind::CloseRequest ? nextSlot(head_) : head_;
  const InputEvent oldest = slots_[oldestSlot];
  if (oldestSlot != head_) {
    slots_[oldestSlot] = slots_[head_];
  }
  // With a close in slot 5 and the oldest other event in 6, the close now sits in 6 and head_
  // becomes 6.
  head_ = nextSlot(head_);
  for (int32_t s = nextSlot(oldestSlot); s != tail_; s = nextSlot(s)) {
    const Fold fold = foldInto(oldest, slots_[s]);
    if (fold == Fold::Cancelled) {
      // Slots from s on have shifted, so the scan must end here.
      removeAt(s);
    }
    if (fold != Fold::No) {
      return true;
    }
  }
  const Fold fold = foldInto(oldest, incoming);
  if (fold != Fold::No) {
    return fold == Fold::Into;
  }
  if (carriedForward(oldest.kind)) {
    carryForward(oldest);
  }
  return true;
}

void EventQueue::carryForward(const InputEvent& carried) {
  // Motion carried earlier went into nothing yet: this is later than it.
  InputEvent later = carried;
  const Fold withCarried = carried_.kind != 0 ? foldInto(carried_, later) : Fold::No;
  // Carried motion of dx 5 meeting dx -5, with no dy, leaves nothing to carry.
  carried_ = withCarried == Fold::Cancelled ? InputEvent{} : later;
}

void EventQueue::takeAll(InputEvent* events, int32_t* count, InputEvent* carried) {
  std::lock_guard lock(mutex_);
  *count = 0;
  for (; !empty(); head_ = nextSlot(head_)) {
    events[(*count)++] = slots_[head_];
  }
  *carried = carried_;
  carried_ = {};
  closeWaiting_ = false;
}

void EventQueue::carry(const InputEvent& carried) {
  if (carried.kind == 0) {
    return;
  }
  std::lock_guard lock(mutex_);
  carryForward(carried);
}

void EventQueue::post(const InputEvent& event) {
  std::lock_guard lock(mutex_);
  if (event.kind == EventKind::CloseRequest) {
    if (closeWaiting_) {
      return;
    }
    closeWaiting_ = true;
  }
  InputEvent incoming = event;
  // Done before the full check, so an event that cancels out costs no waiting event its slot.
  if (carried_.kind != 0) {
    const Fold fold = foldInto(carried_, incoming);
    if (fold != Fold::No) {
      carried_ = {};
      if (fold == Fold::Cancelled) {
        return;
      }
    }
  }
  if (full() && !makeRoom(incoming)) {
    return;
  }
  slots_[tail_] = incoming;
  tail_ = nextSlot(tail_);
}

bool EventQueue::poll(InputEvent* event) {
  std::lock_guard lock(mutex_);
  if (empty()) {
    return false;
  }
  *event = slots_[head_];
  head_ = nextSlot(head_);
  if (event->kind == EventKind::CloseRequest) {
    closeWaiting_ = false;
  }
  return true;
}

void EventQueue::clear() {
  std::lock_guard lock(mutex_);
  head_ = tail_;
  closeWaiting_ = false;
  carried_ = {};
}

int32_t EventQueue::size() const {
  std::lock_guard lock(mutex_);
  // Adding kSlots covers a wrapped ring: head 120 and tail 3 give 11.
  return (tail_ - head_ + kSlots) % kSlots;
}

}  // namespace eng
