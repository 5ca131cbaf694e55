/*
 * Turns the page's pointer, focus, wheel and key records into InputEvents queued in pending_. For
 * pointer and focus records, translate() keeps position, focus and held buttons, which decide
 * whether an event is posted; translateKey() uses none of that state. Being over the canvas
 * (pointerInside_) is kept apart from having been reported there (reportedInside_), so that
 * MouseEnter and MouseLeave alternate.
 */
#include "dom_input.h"

#include "dom_keys.h"

namespace {

// Matches whole values, so buttonsHeld_ never takes in a bit outside these constants.
bool isButtonBit(int32_t bit) {
  switch (bit) {
    case MouseButton::Left:
    case MouseButton::Right:
    case MouseButton::Middle:
    case MouseButton::Extra1:
    case MouseButton::Extra2:
      return true;
    default:
      return false;
  }
}

}  // namespace

void DomInputTranslator::post(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d) {
  // When the queue is full the oldest event makes room, so a slow reader loses the earliest input,
  // not the latest.
  if (pending_.size() >= kMaxPending) {
    pending_.erase(pending_.begin());
  }
  pending_.push_back(InputEvent{kind, {a, b, c, d}});
}

void DomInputTranslator::translate(int32_t record, int32_t a, int32_t b, int32_t c, int32_t d) {
  switch (record) {
    case DomRecord::Move:
      move(a, b, c, d);
      break;
    case DomRecord::Enter:
      // The move that comes with the crossing posts the MouseEnter, with its position.
      pointerInside_ = true;
      break;
    case DomRecord::Leave:
      pointerInside_ = false;
      leave();
      break;
    case DomRecord::Focus:
    case DomRecord::Blur:
      focus(record == DomRecord::Focus);
      break;
    case DomRecord::ButtonDown:
    case DomRecord::ButtonUp:
      button(record == DomRecord::ButtonDown, a, b);
      break;
    case DomRecord::WheelUp:
    case DomRecord::WheelDown:
      // The event carries the running total, not the step: two WheelUp records from 0 post 1, then
      // 2.
      wheel_ += record == DomRecord::WheelUp ? 1 : -1;
      post(EventKind::Wheel, wheel_);
      break;
    case DomRecord::WheelRight:
    case DomRecord::WheelLeft:
      horizontalWheel_ += record == DomRecord::WheelRight ? 1 : -1;
      post(EventKind::HorizontalWheel, horizontalWheel_);
      break;
    case DomRecord::Close:
      post(EventKind::CloseRequest);
      break;
    default:
      break;
  }
}

void DomInputTranslator::translateKey(int32_t record, std::string_view code, std::string_view key) {
  if (isSilentDomKey(code)) {
    return;
  }
  const int32_t scancode = domScancode(code);
  switch (record) {
    case DomRecord::KeyDown:
      post(EventKind::KeyDown, scancode, domKeyCharacter(key));
      break;
    case DomRecord::KeyRepeat:
      post(EventKind::KeyRepeat, scancode, domKeyCharacter(key));
      break;
    case DomRecord::KeyUp:
      post(EventKind::KeyUp, scancode, 0);
      break;
    default:
      break;
  }
}

void DomInputTranslator::enter(int32_t dx, int32_t dy) {
  reportedInside_ = true;
  post(EventKind::MouseEnter, pointerX_, pointerY_, dx, dy);
}

void DomInputTranslator::leave() {
  if (reportedInside_) {
    reportedInside_ = false;
    post(EventKind::MouseLeave);
  }
}

void DomInputTranslator::focus(bool gained) {
  if (gained == active_) {
    return;
  }
  if (gained) {
    active_ = true;
    post(EventKind::FocusGained);
    // The pointer may have come in without focus, when move() only stores its position; the enter
    // is posted from that position, with no motion.
    if (pointerInside_ && seenPointer_ && !reportedInside_) {
      enter(0, 0);
    }
    return;
  }
  // pointerInside_ stays as it is, so regaining focus can report the enter again.
  leave();
  active_ = false;
  post(EventKind::FocusLost);
}

void DomInputTranslator::move(int32_t x, int32_t y, int32_t screenX, int32_t screenY) {
  const bool first = !seenPointer_;
  // Motion is taken from screen coordinates: screenX 500, then 507, gives dx 7. Positions are
  // stored even without focus, so the first move after regaining it does not jump.
  const int32_t dx = first ? 0 : screenX - screenX_;
  const int32_t dy = first ? 0 : screenY - screenY_;
  seenPointer_ = true;
  screenX_ = screenX;
  screenY_ = screenY;
  pointerX_ = x;
  pointerY_ = y;
  if (!active_) {
    return;
  }
  if (pointerInside_ && !reportedInside_) {
    enter(dx, dy);
    return;
  }
  // Outside the canvas, moves count only during a drag.
  if (!pointerInside_ && buttonsHeld_ == 0) {
    return;
  }
  // A move needs motion; the first position seen (a drag from outside) has none yet.
  if (dx == 0 && dy == 0) {
    return;
  }
  post(EventKind::MouseMove, x, y, dx, dy);
}

void DomInputTranslator::button(bool down, int32_t bit, int32_t clicks) {
  if (!isButtonBit(bit)) {
    return;
  }
  if (down) {
    buttonsHeld_ |= bit;
    // The page counts clicks in a row; every second one completes a double click.
    post(clicks % 2 == 0 ? EventKind::DoubleClick : EventKind::ButtonDown, bit);
    return;
  }
  // A release whose press the canvas never saw (pressed elsewhere on the page) is not its.
  if ((buttonsHeld_ & bit) == 0) {
    return;
  }
  buttonsHeld_ &= ~bit;
  post(EventKind::ButtonUp, bit);
}
