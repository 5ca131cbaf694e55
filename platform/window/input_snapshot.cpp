#include "platform/window/input_snapshot.h"

namespace eng {

namespace {
// Keys down per scancode are counted in a byte; more than this many cannot share one code.
constexpr uint8_t kMostKeysPerCode = 255;
// Every MouseButton bit. A driver posts one of them per button event; other bits of a
// button word (a test's postEvent may hold any) name no button and are never held.
constexpr int32_t kMouseButtons = MouseButton::Left | MouseButton::Right | MouseButton::Middle |
                                  MouseButton::Extra1 | MouseButton::Extra2;
}  // namespace

void InputSnapshot::reset() {
  std::lock_guard lock(mutex_);
  keysDown_ = {};
  buttons_ = 0;
  pointer_ = {};
}

void InputSnapshot::note(const InputEvent& event) {
  std::lock_guard lock(mutex_);
  // The words by index, for whatever kind comes: scancode, button, x and y.
  const int32_t code = event.data[0];
  const bool tableCode = code > 0 && code < kScancodes;
  switch (event.kind) {
    case EventKind::KeyDown:
      if (tableCode && keysDown_[code] < kMostKeysPerCode) ++keysDown_[code];
      break;
    case EventKind::KeyUp:
      if (tableCode && keysDown_[code] > 0) --keysDown_[code];
      break;
    case EventKind::FocusLost:
      keysDown_ = {};
      break;
    case EventKind::ButtonDown:
    case EventKind::DoubleClick:  // the second press of a double click
      buttons_ |= event.data[0] & kMouseButtons;
      break;
    case EventKind::ButtonUp:
      buttons_ &= ~(event.data[0] & kMouseButtons);
      break;
    case EventKind::MouseEnter:
      pointer_.inside = true;
      [[fallthrough]];
    case EventKind::MouseMove:
      pointer_.known = true;
      pointer_.x = event.data[0];
      pointer_.y = event.data[1];
      break;
    case EventKind::MouseLeave:
      pointer_.inside = false;
      break;
    default:
      break;
  }
}

void InputSnapshot::placed(int32_t x, int32_t y) {
  std::lock_guard lock(mutex_);
  pointer_.known = true;
  pointer_.x = x;
  pointer_.y = y;
}

bool InputSnapshot::keyHeld(int32_t scancode) const {
  std::lock_guard lock(mutex_);
  return scancode > 0 && scancode < kScancodes && keysDown_[scancode] > 0;
}

bool InputSnapshot::buttonHeld(int32_t buttons) const {
  std::lock_guard lock(mutex_);
  const int32_t wanted = buttons & kMouseButtons;
  return wanted != 0 && (buttons_ & wanted) == wanted;
}

int32_t InputSnapshot::buttonsHeld() const {
  std::lock_guard lock(mutex_);
  return buttons_;
}

PointerState InputSnapshot::pointer() const {
  std::lock_guard lock(mutex_);
  return pointer_;
}

}  // namespace eng
