#include "platform/drivers/web/web_input.h"

#include "platform/drivers/web/web_keys.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace eng::web {

namespace {

// The page sends wheel deltas in thousandths, so that a touchpad's fractions of a pixel
// add up.
constexpr int64_t kMilli = 1000;
constexpr int64_t kStep = int64_t{DomInput::kPixelsPerStep} * kMilli;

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

void DomInput::reset() {
  rest_[0] = rest_[1] = 0;
}

void DomInput::wheel(InputState& rules, int32_t mode, int32_t milliX, int32_t milliY) {
  // A line or a page is a step; pixels count by the step's 120.
  const int64_t scale = mode == DomDeltaMode::Pixel ? 1 : DomInput::kPixelsPerStep;
  // The DOM's deltaY grows downwards, away from the forward turn.
  rest_[0] += int64_t{milliX} * scale;
  rest_[1] -= int64_t{milliY} * scale;
  int32_t steps[2] = {0, 0};
  for (int axis = 0; axis < 2; ++axis) {
    // Whole steps go on, towards zero; the rest waits for the next delta.
    steps[axis] = static_cast<int32_t>(rest_[axis] / kStep);
    rest_[axis] -= int64_t{steps[axis]} * kStep;
  }
  rules.wheelTurned(steps[1], steps[0]);
}

void DomInput::add(InputState& rules, int32_t record, int32_t a, int32_t b, int32_t c, int32_t d) {
  switch (record) {
    case DomRecord::Move:
      rules.pointerAt(a, b, c, d);
      break;
    case DomRecord::Enter:
    case DomRecord::Leave:
      rules.pointerCrossed(record == DomRecord::Enter);
      break;
    case DomRecord::Focus:
    case DomRecord::Blur:
      rules.focusChanged(record == DomRecord::Focus);
      break;
    case DomRecord::ButtonDown:
      if (isButtonBit(a)) {
        // The page counts clicks in a row; every second one completes a double click.
        rules.buttonPressed(a, b % 2 == 0);
      }
      break;
    case DomRecord::ButtonUp:
      // A release whose press the canvas never saw (made elsewhere on the page) is not its:
      // the rules post releases only of what is held.
      if (isButtonBit(a)) {
        rules.buttonReleased(a);
      }
      break;
    case DomRecord::Wheel:
      wheel(rules, a, b, c);
      break;
    case DomRecord::Close:
      rules.closeRequested();
      break;
    default:
      break;
  }
}

void DomInput::addKey(InputState& rules, int32_t record, std::string_view code,
                      std::string_view key, int32_t modifiers) {
  const int32_t kind = eventKindOfKey(record);
  if (kind == 0 || isSilentDomKey(code)) {
    return;
  }
  // A release types nothing.
  const int32_t character = kind == EventKind::KeyUp ? 0 : domKeyCharacter(key);
  rules.key(kind, domScancode(code), character, modifiers);
}

void DomInput::addPad(InputState& rules, int32_t record, int32_t index, int32_t a, double value,
                      std::string_view id) {
  PadInput& pads = rules.pads();
  switch (record) {
    case DomRecord::PadConnect:
      // The id tells the same pad again: browsers give it no serial.
      pads.connected(index, std::string(id), std::string(id));
      break;
    case DomRecord::PadDisconnect:
      pads.disconnected(index);
      break;
    case DomRecord::PadButton:
      if (padButtonOf(a) != 0) {
        pads.button(index, padButtonOf(a), value != 0);
      }
      break;
    case DomRecord::PadAxis:
      if (a >= 0 && a < kPadAxes) {
        pads.axis(index, a, padAxisValue(a, value));
      }
      break;
    default:
      break;
  }
}

}  // namespace eng::web
