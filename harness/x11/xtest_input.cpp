/*
 * Turns calls into synthetic pointer, button and key events that the X server handles like input
 * from real devices. Clicks, wheel notches and key taps are built from a press followed by a
 * release, and each event is synced on its own, so the server has processed one before the next is
 * sent. Key events also wait first, to keep their timestamps apart.
 */
#include "harness/x11/xtest_input.h"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace x11 {
namespace {

// Key events closer together than the server's millisecond clock share a timestamp, and
// SDL's X11 input then takes some of them for duplicates and drops them; no typist is that
// fast, so the driver is not either.
constexpr auto kKeyGap = std::chrono::milliseconds(2);

constexpr uint32_t kWheelForward = 4;
constexpr uint32_t kWheelBack = 5;
constexpr uint32_t kWheelLeft = 6;
constexpr uint32_t kWheelRight = 7;

}  // namespace

XTestInput::XTestInput(XConnection& connection) : connection_(connection) {
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  // The connection test comes first so that a display that never opened is not queried. No other
  // method looks at this flag, so callers check it before sending input.
  available_ = connection_.connected() &&
               XTestQueryExtension(connection_.display(), &event, &error, &major, &minor) != 0;
}

void XTestInput::flush() {
  // XSync waits for the server to process the requests, where XFlush would only send them; False
  // keeps events already queued for the program.
  XSync(connection_.display(), False);
}

void XTestInput::moveTo(int32_t x, int32_t y) {
  // Screen -1 means the one the pointer is on. CurrentTime is 0, here a delay of no milliseconds.
  XTestFakeMotionEvent(connection_.display(), -1, x, y, CurrentTime);
  flush();
}

void XTestInput::press(uint32_t button) {
  XTestFakeButtonEvent(connection_.display(), button, True, CurrentTime);
  flush();
}

void XTestInput::release(uint32_t button) {
  XTestFakeButtonEvent(connection_.display(), button, False, CurrentTime);
  flush();
}

void XTestInput::click(uint32_t button) {
  press(button);
  release(button);
}

void XTestInput::wheel(int32_t notches) {
  // The sign picks the button and the size the count: -3 clicks button 5 three times, 0 sends
  // nothing.
  for (int32_t i = 0; i < (notches < 0 ? -notches : notches); ++i) {
    click(notches > 0 ? kWheelForward : kWheelBack);
  }
}

void XTestInput::horizontalWheel(int32_t notches) {
  for (int32_t i = 0; i < (notches < 0 ? -notches : notches); ++i) {
    click(notches > 0 ? kWheelRight : kWheelLeft);
  }
}

void XTestInput::keyCodeDown(uint32_t keycode) {
  // Sleeping before the event spaces it from the previous one, whichever key method sent that, so
  // a tap takes at least 4 ms.
  std::this_thread::sleep_for(kKeyGap);
  XTestFakeKeyEvent(connection_.display(), keycode, True, CurrentTime);
  flush();
}

void XTestInput::keyCodeUp(uint32_t keycode) {
  std::this_thread::sleep_for(kKeyGap);
  XTestFakeKeyEvent(connection_.display(), keycode, False, CurrentTime);
  flush();
}

void XTestInput::setAutoRepeat(bool on) {
  if (on) {
    // This is server state, not the connection's: it outlasts this object, so a test that turns
    // repeat off has to turn it on again.
    XAutoRepeatOn(connection_.display());
  } else {
    XAutoRepeatOff(connection_.display());
  }
  flush();
}

void XTestInput::keyDown(KeySym key) {
  std::this_thread::sleep_for(kKeyGap);
  // The lookup drops the shift level: XK_A and XK_a usually give the same keycode, so a capital
  // needs XK_Shift_L held down around it. A keysym missing from the key map gives keycode 0.
  XTestFakeKeyEvent(connection_.display(), XKeysymToKeycode(connection_.display(), key), True,
                    CurrentTime);
  flush();
}

void XTestInput::keyUp(KeySym key) {
  std::this_thread::sleep_for(kKeyGap);
  XTestFakeKeyEvent(connection_.display(), XKeysymToKeycode(connection_.display(), key), False,
                    CurrentTime);
  flush();
}

void XTestInput::tap(KeySym key) {
  keyDown(key);
  keyUp(key);
}

}  // namespace x11
