// What input is held now, kept from the events every driver posts through the front end
// (WindowHost::post), so it reads the same on every driver: keys by scancode, mouse
// buttons, where the pointer is, and each pad's connection, buttons and axes. Events a full
// queue later folds or drops still count.
//
// Thread rule: note() on the driver's window side as it posts (or the engine's thread for a
// driver without one); placed() and the reads on the engine's thread; a small mutex of its
// own makes them safe against each other whether or not the frame lock is held.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include <engine/gamepad.h>
#include <engine/gfx.h>
#include <engine/input.h>

#include "platform/window/pad_input.h"

namespace eng {

class InputSnapshot {
 public:
  // Set 1 make codes are below 0x80; the table covers a byte so no driver's code is lost.
  static constexpr int32_t kScancodes = 256;

  // Keys, mouse buttons and the pointer, whole: what a recording keeps and a replay puts back.
  struct Held {
    // How many keys with each scancode are down.
    std::array<uint8_t, kScancodes> keysDown{};
    int32_t buttons = 0;
    PointerState pointer;
    bool operator==(const Held& other) const {
      return keysDown == other.keysDown && buttons == other.buttons &&
             pointer.known == other.pointer.known && pointer.inside == other.pointer.inside &&
             pointer.x == other.pointer.x && pointer.y == other.pointer.y;
    }
  };

  InputSnapshot() = default;
  InputSnapshot(const InputSnapshot&) = delete;
  InputSnapshot& operator=(const InputSnapshot&) = delete;

  // Nothing held, pointer unknown: as for a new window.
  void reset();
  // One event as it is posted: KeyDown and KeyUp hold and release a scancode, ButtonDown
  // and ButtonUp a button, MouseMove and MouseEnter give the position, MouseLeave takes the
  // pointer away, FocusLost releases every key (no key-up reaches a window without focus);
  // PadConnected and PadDisconnected start and end a pad (its name and handle from what was
  // announced), PadButtonDown, PadButtonUp and PadAxisMotion change a connected one's state.
  void note(const InputEvent& event);
  // gfxSetPointer moved the pointer to frame pixel (x, y): no event says so.
  void placed(int32_t x, int32_t y);
  // The pad rules (pad_input.h), on the window side: the next PadConnected of pad is who.
  // Kept in order until that event is noted, as posts may be kept and come later.
  void announced(int32_t pad, const PadIdentity& who);

  bool keyHeld(int32_t scancode) const;
  bool buttonHeld(int32_t buttons) const;
  int32_t buttonsHeld() const;
  PointerState pointer() const;

  // A copy of the keys, buttons and pointer held, and putting one back (a replay's input,
  // pass by pass); pads are not in it.
  Held held() const;
  void restore(const Held& held);

  bool padConnected(int32_t pad) const;
  int32_t padButtons(int32_t pad) const;
  int32_t padAxis(int32_t pad, int32_t axis) const;
  // Empty name and handle -1 for a pad that is not connected.
  PadIdentity padIdentity(int32_t pad) const;

 private:
  struct Pad {
    bool connected = false;
    int32_t buttons = 0;
    std::array<int32_t, kPadAxes> axes{};
    PadIdentity who;
    std::deque<PadIdentity> coming;  // announced, their PadConnected not noted yet
  };
  // The pad of an event's pad word, null for a number outside the table.
  Pad* padOf(int32_t pad);
  const Pad* padOf(int32_t pad) const;
  void notePad(const InputEvent& event);
  static void forget(Pad& pad);

  mutable std::mutex mutex_;
  // How many keys with each scancode are down: keys that share a code (an arrow and its
  // keypad twin) are held until the last is released.
  std::array<uint8_t, kScancodes> keysDown_{};
  int32_t buttons_ = 0;
  PointerState pointer_;
  std::array<Pad, kMaxPads> pads_{};
};

}  // namespace eng
