#include "platform/window/input_state.h"

#include <algorithm>

namespace eng {

namespace {

// Keys held at once that a release at focus loss remembers: more than a keyboard reports
// (boards that report every key have about 110), so only a platform that never sends its
// releases reaches it, and then the oldest is forgotten.
constexpr size_t kMostKeysDown = 128;
// The MouseButton bits, in the order a focus loss releases them.
constexpr int32_t kButtons[] = {MouseButton::Left, MouseButton::Right, MouseButton::Middle,
                                MouseButton::Extra1, MouseButton::Extra2};

// Running counts wrap rather than overflow: only differences between positions mean anything.
int32_t advanced(int32_t position, int32_t steps) {
  return static_cast<int32_t>(static_cast<uint32_t>(position) + static_cast<uint32_t>(steps));
}

}  // namespace

void InputState::reset() {
  active_ = false;
  pointerInside_ = false;
  reportedInside_ = false;
  buttonsHeld_ = 0;
  seenPointer_ = false;
  pointerX_ = pointerY_ = screenX_ = screenY_ = 0;
  toldPointer_ = false;
  toldX_ = toldY_ = 0;
  enginePlacing_ = false;
  placedX_ = placedY_ = 0;
  resting_ = false;
  restX_ = restY_ = 0;
  keysDown_.clear();
  wheel_ = horizontalWheel_ = 0;
  pads_.reset();
}

void InputState::post(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d) {
  post_(InputEvent{kind, {a, b, c, d}});
}

void InputState::told() {
  toldPointer_ = true;
  toldX_ = screenX_;
  toldY_ = screenY_;
}

void InputState::enter(int32_t dx, int32_t dy) {
  reportedInside_ = true;
  told();
  post(EventKind::MouseEnter, pointerX_, pointerY_, dx, dy);
}

void InputState::leave() {
  if (reportedInside_) {
    reportedInside_ = false;
    post(EventKind::MouseLeave);
  }
}

void InputState::pointerRestsAt(int32_t screenX, int32_t screenY) {
  resting_ = true;
  restX_ = screenX;
  restY_ = screenY;
}

void InputState::placementArrived() {
  enginePlacing_ = false;
  if (resting_) {
    // The pointer's first move since the opening: it enters here, without motion, now or
    // when the window becomes active.
    resting_ = false;
    if (active_ && pointerInside_ && !reportedInside_) {
      enter(0, 0);
    }
    return;
  }
  // The game knows where it put the pointer. Before the game was told any position, the
  // first MouseEnter still has no motion.
  if (toldPointer_) {
    told();
  }
}

void InputState::pointerAt(int32_t x, int32_t y, int32_t screenX, int32_t screenY) {
  seenPointer_ = true;
  screenX_ = screenX;
  screenY_ = screenY;
  pointerX_ = x;
  pointerY_ = y;
  if (enginePlacing_ && x == placedX_ && y == placedY_) {
    placementArrived();
    return;
  }
  if (resting_) {
    // The window appearing or activated under the still pointer is no move, nor is a report
    // from before the engine's placement, which finds the pointer still there.
    if (screenX == restX_ && screenY == restY_) {
      return;
    }
    resting_ = false;
  }
  if (!active_) {
    return;
  }
  // Motion since the position the game was last told; none before the first.
  const int32_t dx = toldPointer_ ? screenX - toldX_ : 0;
  const int32_t dy = toldPointer_ ? screenY - toldY_ : 0;
  if (pointerInside_ && !reportedInside_) {
    enter(dx, dy);
    return;
  }
  if (!pointerInside_ && buttonsHeld_ == 0) {
    return;
  }
  if (!toldPointer_) {
    told();  // a drag whose first position this is: motion counts from here
    return;
  }
  if (dx == 0 && dy == 0) {
    return;
  }
  told();
  post(EventKind::MouseMove, x, y, dx, dy);
}

void InputState::pointerPlaced(int32_t x, int32_t y, int32_t screenX, int32_t screenY,
                               bool inside) {
  seenPointer_ = true;
  pointerX_ = x;
  pointerY_ = y;
  screenX_ = screenX;
  screenY_ = screenY;
  if (toldPointer_) {
    told();
  }
  // Put there by the window system, not moved by the player: a pointer resting since the
  // opening rests there now.
  if (resting_) {
    restX_ = screenX;
    restY_ = screenY;
  }
  pointerCrossed(inside);
}

void InputState::pointerPlacedByEngine(int32_t x, int32_t y) {
  enginePlacing_ = true;
  placedX_ = x;
  placedY_ = y;
}

void InputState::pointerPlacedByEngineWhereItIs(int32_t x, int32_t y, int32_t screenX,
                                                int32_t screenY) {
  seenPointer_ = true;
  pointerX_ = x;
  pointerY_ = y;
  screenX_ = screenX;
  screenY_ = screenY;
  // The engine places the pointer inside the frame: there it is, whatever the platform has
  // said of crossings so far.
  pointerInside_ = true;
  placementArrived();
}

void InputState::pointerCrossed(bool inside) {
  // Coming in, the move that comes with the crossing posts the MouseEnter, with its position.
  pointerInside_ = inside;
  // With a button held the pointer stays the window's until the last one is up: a drag
  // out and back is all moves, and a release outside leaves then.
  if (!inside && buttonsHeld_ == 0) {
    leave();
  }
}

void InputState::focusChanged(bool active) {
  if (active == active_) {
    return;
  }
  if (active) {
    active_ = true;
    post(EventKind::FocusGained);
    if (!resting_ && pointerInside_ && seenPointer_ && !reportedInside_) {
      // Activation is no motion: moves made while inactive were never the game's.
      enter(0, 0);
    }
    pads_.focusChanged(true);
    return;
  }
  releaseHeld();
  leave();
  active_ = false;
  pads_.focusChanged(false);
  post(EventKind::FocusLost);
}

void InputState::releaseHeld() {
  for (const int32_t scancode : keysDown_) {
    post(EventKind::KeyUp, scancode);
  }
  keysDown_.clear();
  for (const int32_t button : kButtons) {
    if ((buttonsHeld_ & button) != 0) {
      post(EventKind::ButtonUp, button, pointerX_, pointerY_);
    }
  }
  buttonsHeld_ = 0;
}

void InputState::buttonPressed(int32_t button, bool doubleClick) {
  buttonsHeld_ |= button;
  post(doubleClick ? EventKind::DoubleClick : EventKind::ButtonDown, button, pointerX_, pointerY_);
}

void InputState::buttonReleased(int32_t button) {
  if ((buttonsHeld_ & button) == 0) {
    return;
  }
  buttonsHeld_ &= ~button;
  post(EventKind::ButtonUp, button, pointerX_, pointerY_);
  if (buttonsHeld_ == 0 && !pointerInside_) {
    leave();
  }
}

void InputState::wheelTurned(int32_t vertical, int32_t horizontal) {
  if (vertical != 0) {
    wheel_ = advanced(wheel_, vertical);
    post(EventKind::Wheel, wheel_);
  }
  if (horizontal != 0) {
    horizontalWheel_ = advanced(horizontalWheel_, horizontal);
    post(EventKind::HorizontalWheel, horizontalWheel_);
  }
}

void InputState::key(int32_t kind, int32_t scancode, int32_t character, int32_t modifiers) {
  const auto down = std::find(keysDown_.begin(), keysDown_.end(), scancode);
  if (kind == EventKind::KeyUp) {
    if (down == keysDown_.end()) {
      return;
    }
    keysDown_.erase(down);
    post(kind, scancode);
    return;
  }
  if (kind == EventKind::KeyDown || (kind == EventKind::KeyRepeat && down == keysDown_.end())) {
    kind = EventKind::KeyDown;
    if (keysDown_.size() == kMostKeysDown) {
      keysDown_.erase(keysDown_.begin());
    }
    keysDown_.push_back(scancode);
  }
  const bool command = (modifiers & (KeyModifier::Ctrl | KeyModifier::Alt)) != 0;
  post(kind, scancode, command ? 0 : character);
}

void InputState::closeRequested() {
  post(EventKind::CloseRequest);
}

}  // namespace eng
