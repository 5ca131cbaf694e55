#include "platform/drivers/win32/win32_input.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/drivers/win32/win32_keys.h"

namespace eng::win32 {

namespace {

// Bit 30 of a key message: the key was already down, so this one repeats it.
constexpr LPARAM kWasDownBit = LPARAM{1} << 30;

}  // namespace

void MessageInput::keep(const Fact& fact) {
  // Every position waits, as every move waits in the queue: a game drawing with the pointer
  // gets each point. Positions are absolute, so one dropped from a full list loses no motion.
  if (pending_.size() >= kMaxPending) {
    const auto oldest = std::find_if(pending_.begin(), pending_.end(),
                                     [](const Fact& f) { return f.kind != Kind::Close; });
    if (oldest != pending_.end()) pending_.erase(oldest);
  }
  pending_.push_back(fact);
}

void MessageInput::flushKey(int32_t character) {
  if (!pendingKey_) return;
  keep({Kind::Key, pendingKey_->kind, pendingKey_->scancode, character, pendingKey_->modifiers});
  // A character without a key (an input method's) is a press and release at once: its key's
  // own release, if any comes, is a key that was never down.
  if (pendingKey_->keyless) {
    keep({Kind::Key, EventKind::KeyUp, pendingKey_->scancode, 0, pendingKey_->modifiers});
  }
  pendingKey_.reset();
}

void MessageInput::endOfBatch() {
  flushKey(0);
}

void MessageInput::pointerAt(int32_t x, int32_t y) {
  lastSeen_ = FramePoint{placement_.frameX(x), placement_.frameY(y)};
  keep({Kind::At, lastSeen_->x, lastSeen_->y, originX_ + x, originY_ + y});
}

void MessageInput::pointerPlaced(int32_t x, int32_t y, bool inside) {
  inside_ = inside;
  lastSeen_ = FramePoint{placement_.frameX(x), placement_.frameY(y)};
  keep({Kind::Placed, lastSeen_->x, lastSeen_->y, originX_ + x, originY_ + y, inside});
}

void MessageInput::pointerRestsAt(int32_t x, int32_t y) {
  keep({Kind::Rests, x, y});
}

void MessageInput::pointerPlacedByEngine(int32_t x, int32_t y) {
  keep({Kind::PlacedByEngine, x, y});
}

void MessageInput::pointerPlacedByEngineWhereItIs(int32_t x, int32_t y, int32_t screenX,
                                                  int32_t screenY) {
  inside_ = true;
  lastSeen_ = FramePoint{x, y};
  keep({Kind::PlacedWhereItIs, x, y, screenX, screenY});
}

void MessageInput::pointerCrossed(bool inside) {
  inside_ = inside;
  keep({Kind::Crossed, 0, 0, 0, 0, inside});
}

void MessageInput::wheel(int32_t delta, bool horizontal) {
  int32_t& rest = horizontal ? horizontalWheelRest_ : wheelRest_;
  rest += delta;
  // Fine-grained wheels send parts of a step; whole steps go on, the rest waits.
  const int32_t steps = rest / WHEEL_DELTA;
  if (steps == 0) return;
  rest -= steps * WHEEL_DELTA;
  keep({Kind::Wheel, horizontal ? 0 : steps, horizontal ? steps : 0});
}

bool MessageInput::take(UINT message, WPARAM wParam, LPARAM lParam, bool inside,
                        int32_t modifiers) {
  const int32_t both = KeyModifier::Ctrl | KeyModifier::Alt;
  if ((modifiers & both) == both) modifiers &= ~both;
  // With Alt held the character comes as WM_SYSCHAR: typed by right Alt alone, a command's
  // (none) with left Alt, as the rules say from the modifiers.
  if (message == WM_CHAR || message == WM_SYSCHAR) {
    if (pendingKey_) flushKey(characterOf(wParam));
    return true;
  }
  // The key waits for its character only up to the next message.
  flushKey(0);
  switch (message) {
    case WM_MOUSEMOVE:
      if (inside && !inside_) pointerCrossed(true);
      pointerAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return true;
    case WM_MOUSELEAVE:
      pointerCrossed(false);
      return true;
    case WM_SETFOCUS:
      keep({Kind::Focus, 0, 0, 0, 0, true});
      return true;
    case WM_KILLFOCUS:
      keep({Kind::Focus, 0, 0, 0, 0, false});
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      keep({Kind::Press, MouseButton::Left, 0, 0, 0, message == WM_LBUTTONDBLCLK});
      return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      keep({Kind::Press, MouseButton::Right, 0, 0, 0, message == WM_RBUTTONDBLCLK});
      return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      keep({Kind::Press, MouseButton::Middle, 0, 0, 0, message == WM_MBUTTONDBLCLK});
      return true;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK: {
      const int32_t bit =
          GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? MouseButton::Extra1 : MouseButton::Extra2;
      keep({Kind::Press, bit, 0, 0, 0, message == WM_XBUTTONDBLCLK});
      return true;
    }
    case WM_LBUTTONUP:
      keep({Kind::Release, MouseButton::Left});
      return true;
    case WM_RBUTTONUP:
      keep({Kind::Release, MouseButton::Right});
      return true;
    case WM_MBUTTONUP:
      keep({Kind::Release, MouseButton::Middle});
      return true;
    case WM_XBUTTONUP:
      keep({Kind::Release,
            GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? MouseButton::Extra1 : MouseButton::Extra2});
      return true;
    case WM_MOUSEWHEEL:
      wheel(GET_WHEEL_DELTA_WPARAM(wParam), false);
      return true;
    case WM_MOUSEHWHEEL:
      wheel(GET_WHEEL_DELTA_WPARAM(wParam), true);
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (isSilentKey(wParam)) return true;
      pendingKey_ =
          PendingKey{(lParam & kWasDownBit) != 0 ? EventKind::KeyRepeat : EventKind::KeyDown,
                     scancodeOf(wParam, lParam), modifiers, wParam == kNoNameKey};
      return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (isSilentKey(wParam)) return true;
      keep({Kind::Key, EventKind::KeyUp, scancodeOf(wParam, lParam), 0, modifiers});
      return true;
    case WM_CLOSE:
      keep({Kind::Close});
      return true;
    default:
      return false;
  }
}

void MessageInput::deliver(InputState& input) {
  for (const Fact& f : pending_) {
    switch (f.kind) {
      case Kind::At:
        input.pointerAt(f.a, f.b, f.c, f.d);
        break;
      case Kind::Placed:
        input.pointerPlaced(f.a, f.b, f.c, f.d, f.flag);
        break;
      case Kind::Rests:
        input.pointerRestsAt(f.a, f.b);
        break;
      case Kind::PlacedByEngine:
        input.pointerPlacedByEngine(f.a, f.b);
        break;
      case Kind::PlacedWhereItIs:
        input.pointerPlacedByEngineWhereItIs(f.a, f.b, f.c, f.d);
        break;
      case Kind::Crossed:
        input.pointerCrossed(f.flag);
        break;
      case Kind::Focus:
        input.focusChanged(f.flag);
        break;
      case Kind::Press:
        input.buttonPressed(f.a, f.flag);
        break;
      case Kind::Release:
        input.buttonReleased(f.a);
        break;
      case Kind::Wheel:
        input.wheelTurned(f.a, f.b);
        break;
      case Kind::Key:
        input.key(f.a, f.b, f.c, f.d);
        break;
      case Kind::Close:
        input.closeRequested();
        break;
    }
  }
  pending_.clear();
}

}  // namespace eng::win32
