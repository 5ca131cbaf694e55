// The page's raw DOM input records to InputEvents: pointer motion with enter and leave,
// focus, buttons and double clicks, wheel positions, keys, and the page's close button.
//
// Thread rule: the browser's main thread only (the driver's window side, which owns the
// translator). It posts nothing itself: events wait in pending() until the window side holds
// the frame's lock, since the main thread may not wait for it. No browser calls, so it can
// be driven from hand-made records.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <engine/gfx.h>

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
  KeyDown = 13,  // keys come through translateKey
  KeyUp = 14,
  KeyRepeat = 15,
};
}  // namespace DomRecord

class DomInputTranslator {
 public:
  // Events translated but not yet posted, beyond which the oldest go: a full queue's worth,
  // which is all the front end would keep of them anyway.
  static constexpr size_t kMaxPending = 127;

  DomInputTranslator() = default;
  DomInputTranslator(const DomInputTranslator&) = delete;
  DomInputTranslator& operator=(const DomInputTranslator&) = delete;

  // One pointer, focus, button, wheel or close record; unused words are 0.
  void translate(int32_t record, int32_t a, int32_t b, int32_t c, int32_t d);
  // One key record with KeyboardEvent.code and .key ("" when a modifier kept it from typing).
  void translateKey(int32_t record, std::string_view code, std::string_view key);

  // Events waiting to be posted, oldest first; the caller posts them and clears the list.
  std::vector<InputEvent>& pending() { return pending_; }

 private:
  void post(int32_t kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0);
  void move(int32_t x, int32_t y, int32_t screenX, int32_t screenY);
  void button(bool down, int32_t bit, int32_t clicks);
  void focus(bool gained);
  void enter(int32_t dx, int32_t dy);
  void leave();

  std::vector<InputEvent> pending_;

  bool active_ = false;          // the page has the keyboard focus
  bool pointerInside_ = false;   // the pointer is over the canvas
  bool reportedInside_ = false;  // a MouseEnter was posted and no MouseLeave since
  int32_t buttonsHeld_ = 0;      // MouseButton bits pressed over the canvas

  bool seenPointer_ = false;  // no move yet: the first one has no motion
  int32_t pointerX_ = 0;      // drawing-area position of the last move
  int32_t pointerY_ = 0;
  int32_t screenX_ = 0;  // screen position of the last move
  int32_t screenY_ = 0;

  int32_t wheel_ = 0;
  int32_t horizontalWheel_ = 0;
};
