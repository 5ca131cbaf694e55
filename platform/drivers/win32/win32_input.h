// Window messages turned into facts for the front end's input rules (input_state.h): where
// the pointer is, crossings, focus, buttons and double clicks, wheel steps, keys with their
// PC set 1 scancode and code page 437 character, the close button.
//
// Messages come while the window thread pumps its queue, whether or not it holds the frame's
// window lock, and the rules may be told only while it does: facts wait here until then.
//
// Thread rule: the window thread only. No platform calls (the caller tracks the pointer and
// captures it), so tests drive it with made-up messages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/window/driver.h"

namespace eng::win32 {

class MessageInput {
 public:
  // Facts kept while the frame stays busy; past this many the oldest go (a close request
  // excepted): far more than the front end's queue would keep of them.
  static constexpr size_t kMaxPending = 1024;

  struct FramePoint {
    int32_t x = 0;
    int32_t y = 0;
  };

  MessageInput() = default;
  MessageInput(const MessageInput&) = delete;
  MessageInput& operator=(const MessageInput&) = delete;

  // Where the frame shows in the client area, and where the client area's top left is on
  // the screen: positions that come later map through these.
  void setPlacement(const FramePlacement& placement) { placement_ = placement; }
  void setClientOrigin(int32_t x, int32_t y) {
    originX_ = x;
    originY_ = y;
  }

  // One message of the window's; true when it was an input message and is answered (0 for
  // most; the caller returns TRUE for WM_XBUTTON*). Keys: WM_KEYDOWN and WM_SYSKEYDOWN wait
  // for the WM_CHAR (WM_SYSCHAR with Alt) that TranslateMessage posts right behind them;
  // endOfBatch() ends that wait once the queue is empty.
  // modifiers: the KeyModifier bits held as the message was sent (GetKeyState); Ctrl with Alt
  // is AltGr, which types, and counts as neither.
  bool take(UINT message, WPARAM wParam, LPARAM lParam, bool inside, int32_t modifiers = 0);
  void endOfBatch();

  // The platform put the pointer at client pixel (x, y), over the window or not.
  void pointerPlaced(int32_t x, int32_t y, bool inside);
  // The pointer was at screen pixel (x, y) as the window opened (InputState::pointerRestsAt).
  void pointerRestsAt(int32_t x, int32_t y);
  // The engine is moving the pointer to frame pixel (x, y) (gfxSetPointer), in order with
  // the messages around it.
  void pointerPlacedByEngine(int32_t x, int32_t y);
  // ... and found it there already, at screen pixel (screenX, screenY): nothing will report it.
  void pointerPlacedByEngineWhereItIs(int32_t x, int32_t y, int32_t screenX, int32_t screenY);
  // The pointer came over the client area, or left it (WM_MOUSELEAVE).
  void pointerCrossed(bool inside);

  // The frame pixel last seen under the pointer, when it is over the window.
  std::optional<FramePoint> pointerInFrame() const { return inside_ ? lastSeen_ : std::nullopt; }

  bool empty() const { return pending_.empty(); }
  // Holding the frame's window lock: tells the rules every waiting fact, oldest first.
  void deliver(InputState& input);
  void clear() { pending_.clear(); }

 private:
  enum class Kind {
    At,
    Rests,
    Placed,
    PlacedByEngine,
    PlacedWhereItIs,
    Crossed,
    Focus,
    Press,
    Release,
    Wheel,
    Key,
    Close
  };
  struct Fact {
    Kind kind = Kind::At;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;
    bool flag = false;
  };
  struct PendingKey {
    int32_t kind = 0;
    int32_t scancode = 0;
    int32_t modifiers = 0;
    bool keyless = false;  // an input method's character (kNoNameKey): released at once
  };

  void keep(const Fact& fact);
  void flushKey(int32_t character);
  void pointerAt(int32_t x, int32_t y);
  void wheel(int32_t delta, bool horizontal);

  std::vector<Fact> pending_;
  std::optional<PendingKey> pendingKey_;
  FramePlacement placement_;
  int32_t originX_ = 0;
  int32_t originY_ = 0;
  bool inside_ = false;
  std::optional<FramePoint> lastSeen_;
  int32_t wheelRest_ = 0;  // wheel delta short of a whole step, carried to the next message
  int32_t horizontalWheelRest_ = 0;
};

}  // namespace eng::win32
