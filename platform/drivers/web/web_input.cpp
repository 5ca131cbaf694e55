#include "platform/drivers/web/web_input.h"

#include "platform/drivers/web/web_keys.h"

#include <algorithm>
#include <cmath>

namespace eng::web {

namespace {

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

int32_t eventKindOfKey(int32_t record) {
  switch (record) {
    case DomRecord::KeyDown:
      return EventKind::KeyDown;
    case DomRecord::KeyUp:
      return EventKind::KeyUp;
    case DomRecord::KeyRepeat:
      return EventKind::KeyRepeat;
    default:
      return 0;
  }
}

// The standard mapping's buttons in its order; the triggers (6 and 7) are the engine's axes.
constexpr int32_t kStandardButtons[] = {
    PadButton::A,
    PadButton::B,
    PadButton::X,
    PadButton::Y,
    PadButton::LeftShoulder,
    PadButton::RightShoulder,
    0,
    0,
    PadButton::Back,
    PadButton::Start,
    PadButton::LeftStick,
    PadButton::RightStick,
    PadButton::DPadUp,
    PadButton::DPadDown,
    PadButton::DPadLeft,
    PadButton::DPadRight,
    PadButton::Guide,
};
constexpr int32_t kStandardButtonCount =
    static_cast<int32_t>(sizeof(kStandardButtons) / sizeof(kStandardButtons[0]));

}  // namespace

int32_t padButtonOf(int32_t standardIndex) {
  return standardIndex >= 0 && standardIndex < kStandardButtonCount
             ? kStandardButtons[standardIndex]
             : 0;
}

int32_t padAxisValue(int32_t axis, double value) {
  // NaN (a browser's broken pad) reads as the middle.
  const double v = std::isnan(value) ? 0.0 : std::clamp(value, -1.0, 1.0);
  if (axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger) {
    return static_cast<int32_t>(std::lround(std::max(v, 0.0) * kPadAxisMax));
  }
  return static_cast<int32_t>(std::lround(v * (v < 0 ? -kPadAxisMin : kPadAxisMax)));
}

void DomInput::keep(const Record& record) {
  const auto isClose = [](const Record& r) { return r.kind == DomRecord::Close; };
  // As in the queue: one close waiting absorbs another, and a close is never the one to go.
  if (isClose(record) && std::any_of(pending_.begin(), pending_.end(), isClose)) {
    return;
  }
  if (pending_.size() >= kMaxPending) {
    // At most one close waits, so a full buffer holds something else to drop.
    pending_.erase(std::find_if_not(pending_.begin(), pending_.end(), isClose));
  }
  pending_.push_back(record);
}

void DomInput::add(int32_t record, int32_t a, int32_t b, int32_t c, int32_t d) {
  keep({record, {a, b, c, d}, {}});
}

void DomInput::addKey(int32_t record, std::string_view code, std::string_view key,
                      int32_t modifiers) {
  const int32_t kind = eventKindOfKey(record);
  if (kind == 0 || isSilentDomKey(code)) {
    return;
  }
  // A release types nothing.
  const int32_t character = kind == EventKind::KeyUp ? 0 : domKeyCharacter(key);
  keep({record, {domScancode(code), character, modifiers, 0}, {}});
}

void DomInput::addPad(int32_t record, int32_t index, int32_t a, double value, std::string_view id) {
  switch (record) {
    case DomRecord::PadConnect:
      keep({record, {index, 0, 0, 0}, std::string(id)});
      break;
    case DomRecord::PadDisconnect:
      keep({record, {index, 0, 0, 0}, {}});
      break;
    case DomRecord::PadButton:
      if (padButtonOf(a) != 0) keep({record, {index, padButtonOf(a), value != 0 ? 1 : 0, 0}, {}});
      break;
    case DomRecord::PadAxis:
      if (a >= 0 && a < kPadAxes) keep({record, {index, a, padAxisValue(a, value), 0}, {}});
      break;
    default:
      break;
  }
}

void DomInput::deliver(InputState& input) {
  for (const Record& r : pending_) {
    switch (r.kind) {
      case DomRecord::Move:
        input.pointerAt(r.data[0], r.data[1], r.data[2], r.data[3]);
        break;
      case DomRecord::Enter:
      case DomRecord::Leave:
        input.pointerCrossed(r.kind == DomRecord::Enter);
        break;
      case DomRecord::Focus:
      case DomRecord::Blur:
        input.focusChanged(r.kind == DomRecord::Focus);
        break;
      case DomRecord::ButtonDown:
        if (isButtonBit(r.data[0])) {
          // The page counts clicks in a row; every second one completes a double click.
          input.buttonPressed(r.data[0], r.data[1] % 2 == 0);
        }
        break;
      case DomRecord::ButtonUp:
        // A release whose press the canvas never saw (made elsewhere on the page) is not its.
        if (isButtonBit(r.data[0]) && (input.buttonsHeld() & r.data[0]) != 0) {
          input.buttonReleased(r.data[0]);
        }
        break;
      case DomRecord::WheelUp:
      case DomRecord::WheelDown:
        input.wheelTurned(r.kind == DomRecord::WheelUp ? 1 : -1, 0);
        break;
      case DomRecord::WheelRight:
      case DomRecord::WheelLeft:
        input.wheelTurned(0, r.kind == DomRecord::WheelRight ? 1 : -1);
        break;
      case DomRecord::Close:
        input.closeRequested();
        break;
      case DomRecord::KeyDown:
      case DomRecord::KeyUp:
      case DomRecord::KeyRepeat:
        input.key(eventKindOfKey(r.kind), r.data[0], r.data[1], r.data[2]);
        break;
      case DomRecord::PadConnect:
        // The id tells the same pad again: browsers give it no serial.
        input.pads().connected(r.data[0], r.text, r.text);
        break;
      case DomRecord::PadDisconnect:
        input.pads().disconnected(r.data[0]);
        break;
      case DomRecord::PadButton:
        input.pads().button(r.data[0], r.data[1], r.data[2] != 0);
        break;
      case DomRecord::PadAxis:
        input.pads().axis(r.data[0], r.data[1], r.data[2]);
        break;
      default:
        break;
    }
  }
  pending_.clear();
}

}  // namespace eng::web
