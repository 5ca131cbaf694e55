#include "platform/drivers/sdl/sdl_input.h"

#include "platform/drivers/sdl/sdl_keys.h"
#include "platform/window/driver.h"

namespace eng::sdl {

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

// Ctrl and Alt as the input rules count them. AltGr is neither: SDL reports it as the right
// Alt (on X11 with every layout that has one) or as Mode, and sends what it typed as text.
// So only the left Alt makes a command, as the right one alone types on every driver.
int32_t keyModifiers(Uint16 mod) {
  return ((mod & KMOD_CTRL) != 0 ? KeyModifier::Ctrl : 0) |
         ((mod & KMOD_LALT) != 0 ? KeyModifier::Alt : 0);
}

}  // namespace

void InputTranslator::setWindowPosition(int32_t x, int32_t y) {
  windowX_ = x;
  windowY_ = y;
}

void InputTranslator::setPlacement(const FramePlacement& placement) {
  placement_ = placement;
}

std::optional<InputTranslator::FramePoint> InputTranslator::pointerInFrame() const {
  if (pendingMotion_ && inside_) {
    return FramePoint{frameX(pendingMotion_->x), frameY(pendingMotion_->y)};
  }
  return inside_ ? lastSeen_ : std::nullopt;
}

void InputTranslator::passOnMotion(const SDL_MouseMotionEvent& motion) {
  // The game sees its frame's pixels; the motion stays in the screen's.
  lastSeen_ = FramePoint{frameX(motion.x), frameY(motion.y)};
  input_.pointerAt(lastSeen_->x, lastSeen_->y, windowX_ + motion.x, windowY_ + motion.y);
}

void InputTranslator::pointerPlaced(int32_t x, int32_t y, bool inside) {
  pendingMotion_.reset();  // measured before the window changed: superseded
  inside_ = inside;
  lastSeen_ = FramePoint{frameX(x), frameY(y)};
  input_.pointerPlaced(lastSeen_->x, lastSeen_->y, windowX_ + x, windowY_ + y, inside);
  if (inside) {
    // Seen there, without motion: a game told that the pointer left (the window was off it
    // for a moment as its manager moved it in steps) learns it is back, with no move.
    input_.pointerAt(lastSeen_->x, lastSeen_->y, windowX_ + x, windowY_ + y);
  }
}

void InputTranslator::translate(const SDL_Event& event) {
  // Releases wait while releases follow; the focus lost after them drops them.
  if (!pendingReleases_.empty() && event.type != SDL_KEYUP) {
    const bool focusLost =
        event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
    if (!focusLost) {
      passOnReleases();
    }
    pendingReleases_.clear();
  }
  if (pendingKey_) {
    const PendingKey key = *pendingKey_;
    pendingKey_.reset();
    if (event.type == SDL_TEXTINPUT) {
      input_.key(key.kind, key.scancode, cp437FromUtf8(event.text.text), key.modifiers);
      return;
    }
    input_.key(key.kind, key.scancode, controlCharacter(key.key), key.modifiers);
  }
  if (pendingMotion_) {
    const SDL_MouseMotionEvent motion = *pendingMotion_;
    pendingMotion_.reset();
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE) {
      // The motion of a leave. Without a button held, SDL clamps it to the window's edge: the
      // pointer did not go there, and outside no move is due. With one held it is true, and
      // comes after the leave, as the pointer is outside by then.
      onWindowEvent(event.window);
      if (motion.state != 0) {
        passOnMotion(motion);
      }
      return;
    }
    passOnMotion(motion);
  }
  switch (event.type) {
    case SDL_WINDOWEVENT:
      onWindowEvent(event.window);
      break;
    case SDL_MOUSEMOTION:
      pendingMotion_ = event.motion;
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

void InputTranslator::passOnReleases() {
  for (const int32_t scancode : pendingReleases_) {
    input_.key(EventKind::KeyUp, scancode, 0);
  }
  pendingReleases_.clear();
}

void InputTranslator::flush() {
  passOnReleases();
  if (pendingKey_) {
    input_.key(pendingKey_->kind, pendingKey_->scancode, controlCharacter(pendingKey_->key),
               pendingKey_->modifiers);
    pendingKey_.reset();
  }
  if (pendingMotion_) {
    passOnMotion(*pendingMotion_);
    pendingMotion_.reset();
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
  if (button.type == SDL_MOUSEBUTTONDOWN) {
    // SDL counts clicks in a row; every second one completes a double click.
    input_.buttonPressed(bit, button.clicks % 2 == 0);
  } else {
    input_.buttonReleased(bit);
  }
}

void InputTranslator::onWheel(const SDL_MouseWheelEvent& wheel) {
  const int32_t sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
  input_.wheelTurned(sign * wheel.y, sign * wheel.x);
}

void InputTranslator::onKey(const SDL_KeyboardEvent& key) {
  if (isSilentKey(key.keysym.scancode)) {
    return;
  }
  const int32_t scancode = pcScancode(key.keysym.scancode);
  if (key.type == SDL_KEYUP) {
    pendingReleases_.push_back(scancode);
    return;
  }
  pendingKey_ = PendingKey{key.repeat != 0 ? EventKind::KeyRepeat : EventKind::KeyDown, scancode,
                           key.keysym.sym, keyModifiers(key.keysym.mod)};
}

}  // namespace eng::sdl
