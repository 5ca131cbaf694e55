// The page's raw DOM input records, kept until they can be told to the front end's input
// rules (input_state.h) as facts: where the pointer is, crossings of the canvas, the page's
// focus, buttons and double clicks, wheel steps, keys, the page's close button.
//
// Thread rule: the browser's main thread only (the driver's window side, which owns it). The
// main thread may not wait for the frame's lock, and the rules may be told only while it is
// held, so records wait here until a try-lock succeeds. No browser calls, so it can be driven
// from hand-made records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  WheelDown = 8,   // one wheel step back (towards the user)
  WheelUp = 9,     // one step forward
  WheelRight = 10,
  WheelLeft = 11,
  Close = 12,    // the page's close button
  KeyDown = 13,  // keys come through addKey
  KeyUp = 14,
  KeyRepeat = 15,
  PadConnect = 16,     // pads come through addPad: the browser's index, its id
  PadDisconnect = 17,  // the browser's index
  PadButton = 18,      // index, standard-mapping button index, 1 down or 0 up
  PadAxis = 19,        // index, PadAxis, the browser's value (-1 to 1, triggers 0 to 1)
};
}  // namespace DomRecord

// The browser's axis values as the engine's: -1 to 1 onto -32768 to 32767 (0 stays 0, each
// end its end), and a trigger's 0 to 1 onto 0 to 32767; rounded to the nearest.
int32_t padAxisValue(int32_t axis, double value);
// A standard-mapping button index as a PadButton bit; 0 for the triggers (which are axes
// here) and for indexes beyond the mapping.
int32_t padButtonOf(int32_t standardIndex);

class DomInput {
 public:
  // Records kept while the frame stays busy, beyond which the oldest go (but a close): a
  // full queue's worth of events, as much as the front end would keep of them.
  static constexpr size_t kMaxPending = 127;

  DomInput() = default;
  DomInput(const DomInput&) = delete;
  DomInput& operator=(const DomInput&) = delete;

  // One pointer, focus, button, wheel or close record; unused words are 0.
  void add(int32_t record, int32_t a, int32_t b, int32_t c, int32_t d);
  // One key record with KeyboardEvent.code and .key, and the KeyModifier bits held with it
  // (Ctrl, and Alt but not AltGr); the input rules decide what a modified key types. F10 and
  // Alt are dropped here, as on the desktop.
  void addKey(int32_t record, std::string_view code, std::string_view key, int32_t modifiers);
  // One gamepad record (DomRecord::PadConnect to PadAxis) with the browser's index of the pad,
  // a (a button's standard index or a PadAxis), value (1 or 0 for a button, the browser's
  // value for an axis) and, for a connection, the pad's id, which names it and tells it again
  // when it comes back.
  void addPad(int32_t record, int32_t index, int32_t a, double value, std::string_view id);

  bool empty() const { return pending_.empty(); }
  // Forgets every waiting record: the window closed.
  void clear() { pending_.clear(); }

  // Holding the frame's window lock: tells the rules every waiting record, oldest first, and
  // forgets them.
  void deliver(InputState& input);

 private:
  struct Record {
    int32_t kind = 0;
    int32_t data[4] = {};  // keys: scancode, character, modifiers
    std::string text;      // a pad's id
  };

  void keep(const Record& record);

  std::vector<Record> pending_;
};

}  // namespace eng::web
