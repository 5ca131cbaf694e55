#include "platform/window/event_queue.h"

#include <algorithm>
#include <limits>

namespace eng {

namespace {

int32_t nextSlot(int32_t slot) {
  return (slot + 1) % EventQueue::kSlots;
}

int32_t previousSlot(int32_t slot) {
  return (slot + EventQueue::kSlots - 1) % EventQueue::kSlots;
}

// Motion sums saturate: a stuck queue must not turn a long drag into signed overflow.
int32_t saturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + int64_t{b};
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool isWheel(int32_t kind) {
  return kind == EventKind::Wheel || kind == EventKind::HorizontalWheel;
}

}  // namespace

InputEvent& EventQueue::newest() {
  return slots_[previousSlot(tail_)];
}

// With at most one CloseRequest waiting, the oldest other event is the head or the one
// after it; a close at the head moves up into the dropped event's slot, keeping its place
// as the oldest.
void EventQueue::dropOldestButClose() {
  if (slots_[head_].kind == EventKind::CloseRequest) {
    slots_[nextSlot(head_)] = slots_[head_];
  }
  head_ = nextSlot(head_);
}

void EventQueue::append(const InputEvent& event) {
  if (nextSlot(tail_) == head_) {
    dropOldestButClose();
  }
  slots_[tail_] = event;
  tail_ = nextSlot(tail_);
}

void EventQueue::post(const InputEvent& event) {
  std::lock_guard lock(mutex_);
  if (event.kind == EventKind::CloseRequest) {
    if (!closeWaiting_) {
      append(event);
      closeWaiting_ = true;
    }
    return;
  }
  if (!empty() && newest().kind == event.kind) {
    InputEvent& waiting = newest();
    if (event.kind == EventKind::MouseMove) {
      const int32_t dx = saturatingAdd(waiting.dx(), event.dx());
      const int32_t dy = saturatingAdd(waiting.dy(), event.dy());
      if (dx == 0 && dy == 0) {
        tail_ = previousSlot(tail_);
        return;
      }
      waiting = {EventKind::MouseMove, {event.x(), event.y(), dx, dy}};
      return;
    }
    if (isWheel(event.kind)) {
      waiting = event;
      return;
    }
    if (event.kind == EventKind::PadAxisMotion && waiting.pad() == event.pad() &&
        waiting.padAxis() == event.padAxis()) {
      waiting = event;
      return;
    }
  }
  append(event);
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
}

int32_t EventQueue::size() const {
  std::lock_guard lock(mutex_);
  return (tail_ - head_ + kSlots) % kSlots;
}

}  // namespace eng
