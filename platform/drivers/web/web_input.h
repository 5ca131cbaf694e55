// The page's raw DOM input records told to the front end's input rules (input_state.h) as
// facts: where the pointer is, crossings of the canvas, the page's focus, buttons and double
// clicks, wheel deltas collected into steps, keys, the page's close button, and gamepads.
//
// Thread rule: the browser's main thread only (the driver's window side, which owns it). The
// main thread may not wait for the frame's lock, so the host keeps what the rules make of
// the records (WindowHost::keepPosts, under the queue's own policy) until a try-lock lets
// it post them. No browser calls, so it can be driven from hand-made records.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/window/driver.h"

namespace eng::web {

// Record kinds, numbered as the page numbers them (page/engine_page.js, Record).
namespace DomRecord {
enum : int32_t {
  Move = 1,        // drawing-area x, y; screen x, y
  Enter = 2,       // the pointer came over the canvas
  Leave = 3,       // ... and left it
  Focus = 4,       // the page got the keyboard focus
  Blur = 5,        // ... and lost it
  ButtonDown = 6,  // MouseButton bit, clicks in a row (MouseEvent.detail)
  ButtonUp = 7,    // MouseButton bit
  Wheel = 8,       // WheelEvent.deltaMode, deltaX and deltaY in thousandths
  Close = 9,       // the page's close button
  KeyDown = 10,    // keys come through addKey
  KeyUp = 11,
  KeyRepeat = 12,
  PadConnect = 13,     // pads come through addPad: the browser's index, its id
  PadDisconnect = 14,  // the browser's index
  PadButton = 15,      // index, standard-mapping button index, 1 down or 0 up
  PadAxis = 16,        // index, PadAxis, the browser's value (-1 to 1, triggers 0 to 1)
};
}  // namespace DomRecord

// WheelEvent.deltaMode.
namespace DomDeltaMode {
enum : int32_t { Pixel = 0, Line = 1, Page = 2 };
}

// The browser's axis values as the engine's: -1 to 1 onto -32768 to 32767 (0 stays 0, each
// end its end), and a trigger's 0 to 1 onto 0 to 32767; rounded to the nearest.
int32_t padAxisValue(int32_t axis, double value);
// A standard-mapping button index as a PadButton bit; 0 for the triggers (which are axes
// here) and for indexes beyond the mapping.
int32_t padButtonOf(int32_t standardIndex);

class DomInput {
 public:
  // Wheel motion of one step, as the desktop's: 120 units (a Windows notch's), the units
  // being pixels of a wheel that reports pixels (a touchpad's, and most mice in browsers),
  // or one line, or one page.
  static constexpr int32_t kPixelsPerStep = 120;

  DomInput() = default;
  DomInput(const DomInput&) = delete;
  DomInput& operator=(const DomInput&) = delete;

  // One pointer, focus, button, wheel or close record; unused words are 0.
  void add(InputState& rules, int32_t record, int32_t a, int32_t b, int32_t c, int32_t d);
  // One key record with KeyboardEvent.code and .key, and the KeyModifier bits held with it
  // (Ctrl, and the left Alt but not AltGr nor the right Alt); the input rules decide what a
  // modified key types. F10 and Alt are dropped here, as on the desktop.
  void addKey(InputState& rules, int32_t record, std::string_view code, std::string_view key,
              int32_t modifiers);
  // One gamepad record (DomRecord::PadConnect to PadAxis) with the browser's index of the pad,
  // a (a button's standard index or a PadAxis), value (1 or 0 for a button, the browser's
  // value for an axis) and, for a connection, the pad's id, which names it and tells it again
  // when it comes back.
  void addPad(InputState& rules, int32_t record, int32_t index, int32_t a, double value,
              std::string_view id);
  // Forgets the wheels' parts of a step: a new window.
  void reset();

 private:
  // Wheel motion in thousandths of a pixel-step unit (120 000 a step), per axis, forward and
  // right positive, of which whole steps have gone to the rules.
  void wheel(InputState& rules, int32_t mode, int32_t milliX, int32_t milliY);
  int64_t rest_[2] = {0, 0};  // horizontal, vertical
};

}  // namespace eng::web
