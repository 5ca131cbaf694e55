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
  pads_ = {};
}

InputSnapshot::Pad* InputSnapshot::padOf(int32_t pad) {
  return pad >= 0 && pad < kMaxPads ? &pads_[pad] : nullptr;
}

const InputSnapshot::Pad* InputSnapshot::padOf(int32_t pad) const {
  return pad >= 0 && pad < kMaxPads ? &pads_[pad] : nullptr;
}

void InputSnapshot::announced(int32_t pad, const PadIdentity& who) {
  std::lock_guard lock(mutex_);
  if (Pad* p = padOf(pad)) p->coming.push_back(who);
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
      notePad(event);
      break;
  }
}

// The caller holds mutex_. Back to no pad, the pads announced for its number kept.
void InputSnapshot::forget(Pad& pad) {
  pad.connected = false;
  pad.buttons = 0;
  pad.axes = {};
  pad.who.handle = -1;
  pad.who.name.clear();
}

// The caller holds mutex_. A pad's buttons and axes count only while it is connected.
void InputSnapshot::notePad(const InputEvent& event) {
  if (event.kind < EventKind::PadConnected || event.kind > EventKind::PadAxisMotion) return;
  Pad* pad = padOf(event.pad());
  if (pad == nullptr) return;
  switch (event.kind) {
    case EventKind::PadConnected:
      forget(*pad);
      pad->connected = true;
      if (!pad->coming.empty()) {
        pad->who = std::move(pad->coming.front());
        pad->coming.pop_front();
      }
      break;
    case EventKind::PadDisconnected:
      forget(*pad);
      break;
    case EventKind::PadButtonDown:
      if (pad->connected) pad->buttons |= event.padButton() & kPadButtons;
      break;
    case EventKind::PadButtonUp:
      if (pad->connected) pad->buttons &= ~(event.padButton() & kPadButtons);
      break;
    case EventKind::PadAxisMotion:
      if (pad->connected && event.padAxis() >= 0 && event.padAxis() < kPadAxes) {
        pad->axes[event.padAxis()] = PadInput::filtered(event.padAxis(), event.axisValue());
      }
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

namespace eng {

bool InputSnapshot::padConnected(int32_t pad) const {
  std::lock_guard lock(mutex_);
  const Pad* p = padOf(pad);
  return p != nullptr && p->connected;
}

int32_t InputSnapshot::padButtons(int32_t pad) const {
  std::lock_guard lock(mutex_);
  const Pad* p = padOf(pad);
  return p != nullptr ? p->buttons : 0;
}

int32_t InputSnapshot::padAxis(int32_t pad, int32_t axis) const {
  std::lock_guard lock(mutex_);
  const Pad* p = padOf(pad);
  return p != nullptr && axis >= 0 && axis < kPadAxes ? p->axes[axis] : 0;
}

PadIdentity InputSnapshot::padIdentity(int32_t pad) const {
  std::lock_guard lock(mutex_);
  const Pad* p = padOf(pad);
  return p != nullptr ? p->who : PadIdentity{};
}

InputSnapshot::Held InputSnapshot::held() const {
  std::lock_guard lock(mutex_);
  return {keysDown_, buttons_, pointer_};
}

void InputSnapshot::restore(const Held& held) {
  std::lock_guard lock(mutex_);
  keysDown_ = held.keysDown;
  buttons_ = held.buttons;
  pointer_ = held.pointer;
}

}  // namespace eng
