#include "platform/drivers/web/web_input.h"

#include "platform/drivers/web/web_keys.h"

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

}  // namespace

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

}  // namespace eng::web
