// The rules that turn a platform's raw input into InputEvents, the same for every driver:
// MouseMove only while the window is active and the pointer moved, over the window or with
// a button held; MouseEnter for the move that brings the pointer over the active window (and
// for activation with it inside, with no motion), MouseLeave for leaving or deactivation
// with it inside; while a button is held the pointer stays the window's (no MouseLeave or
// MouseEnter: a drag out and back is moves, and a release outside leaves); motion in screen
// pixels, counted from the position the game was last told (0 when it was told none yet),
// so moves outside the window that the game never saw, and a moving window, are no pointer
// motion; the pointer's first move after opening is a MouseEnter without motion, and the
// engine's own placement of the pointer is that move when it is the first (the window
// appearing under a resting pointer is none), and posts nothing later; buttons carry the
// pointer's position; a key held with Ctrl or (left) Alt types no character; losing the
// focus releases every key and button held, and a release of what is not held posts
// nothing; wheel positions as running counts from 0.
//
// A driver tells it facts (where the pointer is, focus, crossings, buttons, wheel steps,
// keys, the close button) and it posts through the front end's posting policy.
//
// Thread rule: the driver's window side only, holding the frame's window lock (posting is
// only allowed then) or with its posts kept for later (WindowHost::keepPosts). It makes no
// platform calls, so tests can drive it with made-up facts.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <engine/gfx.h>

#include "platform/window/pad_input.h"

namespace eng {

// Modifiers held with a key, as the platform reports them. AltGr is none of them: it types,
// and so does the right Alt key alone (it is AltGr on many layouts, and a driver cannot
// always tell which); on Windows Ctrl with Alt is AltGr where the layout has one.
namespace KeyModifier {
enum : int32_t {
  Ctrl = 1,
  Alt = 2,
};
}  // namespace KeyModifier

class InputState {
 public:
  // post queues one event under the front end's policy.
  explicit InputState(std::function<void(const InputEvent&)> post)
      : post_(std::move(post)), pads_(post_) {}
  InputState(const InputState&) = delete;
  InputState& operator=(const InputState&) = delete;

  // Forgets everything, as for a new window (pads included: off until enabled again).
  void reset();

  // Before the first report of the pointer, where the platform can tell: the pointer was at
  // screen pixel (screenX, screenY) when the window opened. Until it first moves, reports of
  // it there are the window appearing (or being activated) under a resting pointer, which
  // the game is not told; its first move, or the engine's placement, enters. A platform
  // that cannot tell (a browser) leaves it out: every report is then a move.
  void pointerRestsAt(int32_t screenX, int32_t screenY);

  // The gamepad rules (pad_input.h), which follow this window's focus.
  PadInput& pads() { return pads_; }

  // The pointer is at frame pixel (x, y) (negative left of or above the frame), which is
  // screen pixel (screenX, screenY). A driver reports it before a button or wheel event
  // where it differs from the last report, since buttons carry the position.
  void pointerAt(int32_t x, int32_t y, int32_t screenX, int32_t screenY);
  // The window system put the pointer at frame pixel (x, y), screen pixel (screenX,
  // screenY), over the window or not: the player did not move it (the window changed under
  // it), so no move is posted and later motion counts from there. Ending up outside is a
  // MouseLeave; ending up inside enters with the next move.
  void pointerPlaced(int32_t x, int32_t y, int32_t screenX, int32_t screenY, bool inside);
  // The engine moved the pointer to frame pixel (x, y) (gfxSetPointer). The position that
  // reports it arriving there is told without a move; motion then counts from there, and
  // reports before it (sent before the move) are not moves. A driver calls it only when a
  // report of the arrival will come: not where the pointer is there already (below), nor
  // where the platform cannot move it. Posts nothing, so the window side may call it
  // without the frame's window lock.
  void pointerPlacedByEngine(int32_t x, int32_t y);
  // The engine's placement found the pointer at frame pixel (x, y), screen pixel (screenX,
  // screenY), already: nothing moves and no report will come, so it has arrived. As the
  // pointer's first move since the window opened it enters there (once the window is
  // active); later it posts nothing.
  void pointerPlacedByEngineWhereItIs(int32_t x, int32_t y, int32_t screenX, int32_t screenY);
  // The platform says the pointer crossed into (true) or out of the window.
  void pointerCrossed(bool inside);
  // The window gained (true) or lost the keyboard focus. Losing it first releases what is
  // held: a KeyUp for each key down, in the order they went down, then a ButtonUp for each
  // button, in the order of their bits; then MouseLeave (with the pointer inside) and
  // FocusLost. No key or button can be released in a window without the focus, and a
  // platform's own releases at that moment (or none) vary.
  void focusChanged(bool active);
  // A MouseButton bit went down; doubleClick when it completes a double click. Posted with
  // the pointer's last position.
  void buttonPressed(int32_t button, bool doubleClick);
  // ... and came up: posted with the pointer's last position, or nothing when the button is
  // not held (released at a focus loss, or pressed where the window never saw it).
  void buttonReleased(int32_t button);
  // Wheel steps, forward and right positive.
  void wheelTurned(int32_t vertical, int32_t horizontal);
  // KeyDown, KeyUp or KeyRepeat with its PC set 1 scancode, the code page 437 character the
  // key types (0 for none) and the KeyModifier bits held with it. With Ctrl or Alt the key
  // is a command and types nothing: character 0, whatever the platform typed. A KeyUp of a
  // key that is not down posts nothing (it was released at a focus loss); a KeyRepeat of
  // one posts KeyDown (it was held across the focus coming back): the game's downs and ups
  // pair.
  void key(int32_t kind, int32_t scancode, int32_t character, int32_t modifiers = 0);
  // The close button or the window menu's close.
  void closeRequested();

  int32_t buttonsHeld() const { return buttonsHeld_; }

 private:
  void post(int32_t kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0);
  void enter(int32_t dx, int32_t dy);
  void leave();
  // The game now knows the pointer at the last position seen.
  void told();
  // The engine's placement has arrived at the last position seen.
  void placementArrived();
  void releaseHeld();

  std::function<void(const InputEvent&)> post_;

  bool active_ = false;          // the window has the keyboard focus
  bool pointerInside_ = false;   // the platform says the pointer is over the window
  bool reportedInside_ = false;  // a MouseEnter was posted and no MouseLeave since
  int32_t buttonsHeld_ = 0;      // MouseButton bits

  bool seenPointer_ = false;  // a position was seen since the reset
  int32_t pointerX_ = 0;      // frame position of the last position seen
  int32_t pointerY_ = 0;
  int32_t screenX_ = 0;  // screen position of the last position seen
  int32_t screenY_ = 0;

  bool toldPointer_ = false;  // the game was told a position: motion counts from it
  int32_t toldX_ = 0;         // screen position the game was last told
  int32_t toldY_ = 0;

  bool enginePlacing_ = false;  // the engine moved the pointer there; not reported yet
  int32_t placedX_ = 0;         // frame position it moved it to
  int32_t placedY_ = 0;

  bool resting_ = false;  // the pointer has not moved from where it was at the opening
  int32_t restX_ = 0;     // screen position it rests at
  int32_t restY_ = 0;

  // Scancodes of the keys down, in the order they went down, one entry a key (keys that
  // share a code each have theirs).
  std::vector<int32_t> keysDown_;

  int32_t wheel_ = 0;
  int32_t horizontalWheel_ = 0;

  PadInput pads_;  // after post_, which it posts through
};

}  // namespace eng
