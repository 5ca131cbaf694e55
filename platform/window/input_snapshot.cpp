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
  held_.keysDown = {};
  held_.buttons = 0;
  held_.pointer = {};
}

void InputSnapshot::note(const InputEvent& event) {
  std::lock_guard lock(mutex_);
  const int32_t code = event.scancode();
  const bool tableCode = code > 0 && code < kScancodes;
  switch (event.kind) {
    case EventKind::KeyDown:
      if (tableCode && held_.keysDown[code] < kMostKeysPerCode) ++held_.keysDown[code];
      break;
    case EventKind::KeyUp:
      if (tableCode && held_.keysDown[code] > 0) --held_.keysDown[code];
      break;
    case EventKind::FocusLost:
      held_.keysDown = {};
      break;
    case EventKind::ButtonDown:
      held_.buttons |= event.button() & kMouseButtons;
      break;
    case EventKind::ButtonUp:
      held_.buttons &= ~(event.button() & kMouseButtons);
      break;
    case EventKind::MouseEnter:
      held_.pointer.inside = true;
      [[fallthrough]];
    case EventKind::MouseMove:
      held_.pointer.known = true;
      held_.pointer.x = event.x();
      held_.pointer.y = event.y();
      break;
    case EventKind::MouseLeave:
      held_.pointer.inside = false;
      break;
    default:
      break;
  }
}

void InputSnapshot::placed(int32_t x, int32_t y) {
  std::lock_guard lock(mutex_);
  held_.pointer.known = true;
  held_.pointer.x = x;
  held_.pointer.y = y;
}

bool InputSnapshot::keyHeld(int32_t scancode) const {
  std::lock_guard lock(mutex_);
  return scancode > 0 && scancode < kScancodes && held_.keysDown[scancode] > 0;
}

bool InputSnapshot::buttonHeld(int32_t buttons) const {
  std::lock_guard lock(mutex_);
  const int32_t wanted = buttons & kMouseButtons;
  return wanted != 0 && (held_.buttons & wanted) == wanted;
}

int32_t InputSnapshot::buttonsHeld() const {
  std::lock_guard lock(mutex_);
  return held_.buttons;
}

PointerState InputSnapshot::pointer() const {
  std::lock_guard lock(mutex_);
  return held_.pointer;
}

InputSnapshot::Held InputSnapshot::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

void InputSnapshot::restore(const Held& held) {
  std::lock_guard lock(mutex_);
  held_ = held;
}

}  // namespace eng
