/*
 * Turns SDL events into calls on input_, one event at a time. A key press is held in pendingKey_
 * until the next event shows whether it typed text, and translate() settles it before handling
 * that event, so calls keep the order of the events. The window's position, the frame's placement
 * and inside_ carry over between events. Pointer positions go out both as frame pixels and as
 * screen pixels.
 */
#include "platform/drivers/sdl/input_translation.h"

#include "platform/drivers/sdl/scancodes.h"
#include "platform/text/cp437_unicode.h"

namespace {

// Gives 0 for a button that has no bit, and onButton drops the event on it.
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

void InputTranslator::setPlacement(const FramePlacement& placement) {
  placement_ = placement;
}

// Leaving does not clear lastSeen_, so inside_ decides; right after an enter the old position is
// given until a new one comes.
std::optional<InputTranslator::FramePoint> InputTranslator::pointerInFrame() const {
  return inside_ ? lastSeen_ : std::nullopt;
}

// x and y are window pixels: with the window at (100, 50), the point (20, 10) is (120, 60) on the
// screen.
void InputTranslator::pointerPlaced(int32_t x, int32_t y, bool inside) {
  inside_ = inside;
  lastSeen_ = FramePoint{frameX(x), frameY(y)};
  input_.pointerPlaced(lastSeen_->x, lastSeen_->y, windowX_ + x, windowY_ + y, inside);
}

void InputTranslator::translate(const SDL_Event& event) {
  if (pendingKey_) {
    const PendingKey key = *pendingKey_;
    // Emptied before the dispatch below, where onKey may store the next press.
    pendingKey_.reset();
    if (event.type == SDL_TEXTINPUT) {
      input_.key(key.kind, key.scancode, cp437FromUtf8(event.text.text));
      return;
    }
    // No text followed, so the character comes from the key code alone; the new event is still
    // handled below.
    input_.key(key.kind, key.scancode, controlCharacter(key.key));
  }
  switch (event.type) {
    case SDL_WINDOWEVENT:
      onWindowEvent(event.window);
      break;
    case SDL_MOUSEMOTION:
      // The game sees its frame's pixels; the motion stays in the screen's.
      lastSeen_ = FramePoint{frameX(event.motion.x), frameY(event.motion.y)};
      input_.pointerAt(lastSeen_->x, lastSeen_->y, windowX_ + event.motion.x,
                       windowY_ + event.motion.y);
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
    input_.key(pendingKey_->kind, pendingKey_->scancode, controlCharacter(pendingKey_->key));
    pendingKey_.reset();
  }
}

void InputTranslator::onWindowEvent(const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_MOVED:
      setWindowPosition(window.data1, window.data2);
      break;
    case SDL_WINDOWEVENT_ENTER:
      inside_ = true;
      input_.pointerCrossed(true);
      break;
    case SDL_WINDOWEVENT_LEAVE:
      inside_ = false;
      input_.pointerCrossed(false);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      input_.focusChanged(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      input_.focusChanged(false);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      input_.closeRequested();
      break;
    default:
      break;
  }
}

void InputTranslator::onButton(const SDL_MouseButtonEvent& button) {
  const int32_t bit = buttonBit(button.button);
  if (bit == 0) {
    return;
  }
  // Clicks 1, 2, 3, 4 go out as single, double, single, double.
  if (button.type == SDL_MOUSEBUTTONDOWN) {
    // SDL counts clicks in a row; every second one completes a double click.
    input_.buttonPressed(bit, button.clicks % 2 == 0);
  } else {
    input_.buttonReleased(bit);
  }
}

void InputTranslator::onWheel(const SDL_MouseWheelEvent& wheel) {
  // A flipped wheel has both axes negated: y = 1 goes out as -1.
  const int32_t sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
  input_.wheelTurned(sign * wheel.y, sign * wheel.x);
}

void InputTranslator::onKey(const SDL_KeyboardEvent& key) {
  if (isSilentKey(key.keysym.scancode)) {
    return;
  }
  const int32_t scancode = pcScancode(key.keysym.scancode);
  // A release has no text to wait for, and translate() has already passed on any earlier press.
  if (key.type == SDL_KEYUP) {
    input_.key(EventKind::KeyUp, scancode, 0);
    return;
  }
  // The slot is empty here, so no waiting press is overwritten.
  pendingKey_ = PendingKey{key.repeat != 0 ? EventKind::KeyRepeat : EventKind::KeyDown, scancode,
                           key.keysym.sym};
}
