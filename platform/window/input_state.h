// The rules that turn a platform's raw input into InputEvents, the same for every driver:
// MouseMove only while the window is active and the pointer moved, over the window or with
// a button held; MouseEnter for the move that brings the pointer over the active window (and
// for activation with it inside), MouseLeave for leaving or deactivation with it inside; the
// first position seen carries no motion; motion in screen pixels from screen positions, so a
// moving window is no pointer motion; wheel positions as running counts from 0.
//
// A driver tells it facts (where the pointer is, focus, crossings, buttons, wheel steps,
// keys, the close button) and it posts through the front end's posting policy.
//
// Thread rule: the driver's window side only, holding the frame's window lock (posting is
// only allowed then) or with its posts kept for later (WindowHost::keepPosts). It makes no platform calls, so tests can drive it with made-up facts.
#pragma once

#include <cstdint>
#include <functional>

#include <engine/gfx.h>

class InputState {
 public:
  // post queues one event under the front end's policy.
  explicit InputState(std::function<void(const InputEvent&)> post) : post_(std::move(post)) {}
  InputState(const InputState&) = delete;
  InputState& operator=(const InputState&) = delete;

  // Forgets everything, as for a new window.
  void reset();

  // The pointer is at frame pixel (x, y) (negative left of or above the frame), which is
  // screen pixel (screenX, screenY).
  void pointerAt(int32_t x, int32_t y, int32_t screenX, int32_t screenY);
  // The window system put the pointer at frame pixel (x, y), screen pixel (screenX,
  // screenY), over the window or not: the player did not move it (the window changed under
  // it), so no move is posted and later motion counts from there. Ending up outside is a
  // MouseLeave; ending up inside enters with the next move.
  void pointerPlaced(int32_t x, int32_t y, int32_t screenX, int32_t screenY, bool inside);
  // The platform says the pointer crossed into (true) or out of the window.
  void pointerCrossed(bool inside);
  // The window gained (true) or lost the keyboard focus.
  void focusChanged(bool active);
  // A MouseButton bit went down; doubleClick when it completes a double click.
  void buttonPressed(int32_t button, bool doubleClick);
  void buttonReleased(int32_t button);
  // Wheel steps, forward and right positive.
  void wheelTurned(int32_t vertical, int32_t horizontal);
  // KeyDown, KeyUp or KeyRepeat with its PC set 1 scancode and code page 437 character.
  void key(int32_t kind, int32_t scancode, int32_t character);
  // The close button or the window menu's close.
  void closeRequested();

  bool active() const { return active_; }
  int32_t buttonsHeld() const { return buttonsHeld_; }

 private:
  void post(int32_t kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0);
  void enter(int32_t dx, int32_t dy);
  void leave();

  std::function<void(const InputEvent&)> post_;

  bool active_ = false;          // the window has the keyboard focus
  bool pointerInside_ = false;   // the platform says the pointer is over the window
  bool reportedInside_ = false;  // a MouseEnter was posted and no MouseLeave since
  int32_t buttonsHeld_ = 0;      // MouseButton bits

  bool seenPointer_ = false;  // no position yet: the first one has no motion
  int32_t pointerX_ = 0;      // frame position of the last position seen
  int32_t pointerY_ = 0;
  int32_t screenX_ = 0;  // screen position of the last position seen
  int32_t screenY_ = 0;

  int32_t wheel_ = 0;
  int32_t horizontalWheel_ = 0;
};
