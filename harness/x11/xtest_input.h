// Input injected through the XTEST extension, as if a user moved the mouse or typed.
//
//   x11::XConnection x;
//   x11::XTestInput input(x);
//   input.moveTo(400, 300);        // screen pixels
//   input.click(1);                // X button 1 is the left button
//   input.tap(XK_a);
//
// Every call is flushed to the server before it returns. X buttons: 1 left, 2 middle,
// 3 right, 4/5 wheel forward/back, 6/7 wheel left/right, 8/9 extra buttons.
// Thread rule: that of the connection it uses, which must outlive it.
#pragma once

#include <X11/X.h>

#include <cstdint>

#include "harness/x11/x_connection.h"

namespace x11 {

class XTestInput {
 public:
  explicit XTestInput(XConnection& connection);
  XTestInput(const XTestInput&) = delete;
  XTestInput& operator=(const XTestInput&) = delete;

  // False when the server lacks XTEST.
  bool available() const { return available_; }

  // Absolute motion on the screen.
  void moveTo(int32_t x, int32_t y);
  void press(uint32_t button);
  void release(uint32_t button);
  void click(uint32_t button);
  // One notch: forward (+1) or back (-1); right (+1) or left (-1).
  void wheel(int32_t notches);
  void horizontalWheel(int32_t notches);
  // Keys by keysym (XK_a, XK_F10, XK_Shift_L, ...), through the server's key map.
  void keyDown(KeySym key);
  void keyUp(KeySym key);
  void tap(KeySym key);
  // Keys by keycode: the physical key, whatever the layout types there (evdev keycodes,
  // as Xvfb's: a PC set 1 scancode + 8 for the main block).
  void keyCodeDown(uint32_t keycode);
  void keyCodeUp(uint32_t keycode);
  // Key autorepeat of the whole server off (or on again), so that a key held for a while
  // gives one press and one release.
  void setAutoRepeat(bool on);

 private:
  void flush();

  XConnection& connection_;
  bool available_ = false;
};

}  // namespace x11
