#include "input_translation.h"

#include "scancodes.h"

namespace {

int32_t buttonBit(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
      return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::Middle;
    case SDL_BUTTON_X1:
      return MouseButton::Extra1;
    case SDL_BUTTON_X2:
      return MouseButton::Extra2;
    default:
      return 0;
  }
}

}  // namespace

void InputTranslator::setWindowPosition(int32_t x, int32_t y) {
  windowX_ = x;
  windowY_ = y;
}

void InputTranslator::post(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d) {
  host_.post(InputEvent{kind, {a, b, c, d}});
}

void InputTranslator::translate(const SDL_Event& event) {
  if (pendingKey_) {
    const PendingKey key = *pendingKey_;
    pendingKey_.reset();
    if (event.type == SDL_TEXTINPUT) {
      post(key.kind, key.scancode, cp437FromUtf8(event.text.text));
      return;
    }
    post(key.kind, key.scancode, controlCharacter(key.key));
  }
  switch (event.type) {
    case SDL_WINDOWEVENT:
      onWindowEvent(event.window);
      break;
    case SDL_MOUSEMOTION:
      onMotion(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      onButton(event.button);
      break;
    case SDL_MOUSEWHEEL:
      onWheel(event.wheel);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      onKey(event.key);
      break;
    default:
      // Text that follows no key press (an input method's commit) has no key to go with.
      break;
  }
}

void InputTranslator::flush() {
  if (pendingKey_) {
    post(pendingKey_->kind, pendingKey_->scancode, controlCharacter(pendingKey_->key));
    pendingKey_.reset();
  }
}

void InputTranslator::enter(int32_t dx, int32_t dy) {
  reportedInside_ = true;
  post(EventKind::MouseEnter, pointerX_, pointerY_, dx, dy);
}

void InputTranslator::leave() {
  if (reportedInside_) {
    reportedInside_ = false;
    post(EventKind::MouseLeave);
  }
}

void InputTranslator::onWindowEvent(const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_MOVED:
      setWindowPosition(window.data1, window.data2);
      break;
    case SDL_WINDOWEVENT_ENTER:
      // The move that comes with the crossing posts the MouseEnter, with its position.
      pointerInside_ = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      pointerInside_ = false;
      leave();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (active_) {
        break;
      }
      active_ = true;
      post(EventKind::FocusGained);
      if (pointerInside_ && seenPointer_ && !reportedInside_) {
        enter(0, 0);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (!active_) {
        break;
      }
      leave();
      active_ = false;
      post(EventKind::FocusLost);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      post(EventKind::CloseRequest);
      break;
    default:
      break;
  }
}

void InputTranslator::onMotion(const SDL_MouseMotionEvent& motion) {
  const int32_t screenX = windowX_ + motion.x;
  const int32_t screenY = windowY_ + motion.y;
  const bool first = !seenPointer_;
  const int32_t dx = first ? 0 : screenX - screenX_;
  const int32_t dy = first ? 0 : screenY - screenY_;
  seenPointer_ = true;
  screenX_ = screenX;
  screenY_ = screenY;
  pointerX_ = motion.x;
  pointerY_ = motion.y;
  if (!active_) {
    return;
  }
  if (pointerInside_ && !reportedInside_) {
    enter(dx, dy);
    return;
  }
  if (!pointerInside_ && buttonsHeld_ == 0) {
    return;
  }
  // A move needs motion; the first position seen (a drag from outside) has none yet.
  if (dx == 0 && dy == 0) {
    return;
  }
  host_.post(InputEvent{EventKind::MouseMove, {motion.x, motion.y, dx, dy}});
}

void InputTranslator::onButton(const SDL_MouseButtonEvent& button) {
  const int32_t bit = buttonBit(button.button);
  if (bit == 0) {
    return;
  }
  if (button.type == SDL_MOUSEBUTTONDOWN) {
    buttonsHeld_ |= bit;
    // SDL counts clicks in a row; every second one completes a double click.
    post(button.clicks % 2 == 0 ? EventKind::DoubleClick : EventKind::ButtonDown, bit);
  } else {
    buttonsHeld_ &= ~bit;
    post(EventKind::ButtonUp, bit);
  }
}

void InputTranslator::onWheel(const SDL_MouseWheelEvent& wheel) {
  const int32_t sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
  if (wheel.y != 0) {
    wheel_ += sign * wheel.y;
    post(EventKind::Wheel, wheel_);
  }
  if (wheel.x != 0) {
    horizontalWheel_ += sign * wheel.x;
    post(EventKind::HorizontalWheel, horizontalWheel_);
  }
}

void InputTranslator::onKey(const SDL_KeyboardEvent& key) {
  if (isSilentKey(key.keysym.scancode)) {
    return;
  }
  const int32_t scancode = pcScancode(key.keysym.scancode);
  if (key.type == SDL_KEYUP) {
    post(EventKind::KeyUp, scancode, 0);
    return;
  }
  pendingKey_ = PendingKey{key.repeat != 0 ? EventKind::KeyRepeat : EventKind::KeyDown, scancode,
                           key.keysym.sym};
}
