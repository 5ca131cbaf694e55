#include "event_queue.h"

#include <algorithm>
#include <limits>

namespace {

int32_t nextSlot(int32_t slot) {
  return (slot + 1) % EventQueue::kSlots;
}

int32_t previousSlot(int32_t slot) {
  return (slot + EventQueue::kSlots - 1) % EventQueue::kSlots;
}

// Caller holds the queue's lock. A full ring gives up its oldest event to make room.
void append(InputEvent* slots, int32_t& head, int32_t& tail, const InputEvent& event) {
  if (nextSlot(tail) == head) {
    head = nextSlot(head);
  }
  slots[tail] = event;
  tail = nextSlot(tail);
}

// Motion sums saturate: a stuck queue must not turn a long drag into signed overflow.
int32_t saturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + int64_t{b};
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

void EventQueue::post(const InputEvent& event) {
  std::lock_guard lock(mutex_);
  append(slots_, head_, tail_, event);
}

void EventQueue::postCoalescingMotion(const InputEvent& event) {
  std::lock_guard lock(mutex_);
  if (event.kind == EventKind::MouseMove && head_ != tail_) {
    InputEvent& newest = slots_[previousSlot(tail_)];
    if (newest.kind == EventKind::MouseMove) {
      newest.data[0] = event.data[0];
      newest.data[1] = event.data[1];
      newest.data[2] = saturatingAdd(newest.data[2], event.data[2]);
      newest.data[3] = saturatingAdd(newest.data[3], event.data[3]);
      return;
    }
  }
  append(slots_, head_, tail_, event);
}

bool EventQueue::poll(InputEvent* event) {
  std::lock_guard lock(mutex_);
  if (head_ == tail_) {
    return false;
  }
  *event = slots_[head_];
  head_ = nextSlot(head_);
  return true;
}

void EventQueue::clear() {
  std::lock_guard lock(mutex_);
  head_ = tail_;
}

int32_t EventQueue::size() const {
  std::lock_guard lock(mutex_);
  return (tail_ - head_ + kSlots) % kSlots;
}
