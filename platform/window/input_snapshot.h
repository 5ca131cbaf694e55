// What input is held now, kept from the events every driver posts through the front end
// (WindowHost::post), so it reads the same on every driver: keys by scancode, mouse
// buttons, and where the pointer is. Events a full queue later folds or drops still count.
//
// Thread rule: note() on the driver's window side as it posts (or the engine's thread for a
// driver without one); placed() and the reads on the engine's thread; a small mutex of its
// own makes them safe against each other whether or not the frame lock is held.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include <engine/gfx.h>
#include <engine/input.h>

namespace eng {

class InputSnapshot {
 public:
  InputSnapshot() = default;
  InputSnapshot(const InputSnapshot&) = delete;
  InputSnapshot& operator=(const InputSnapshot&) = delete;

  // Nothing held, pointer unknown: as for a new window.
  void reset();
  // One event as it is posted: KeyDown and KeyUp hold and release a scancode, ButtonDown
  // and ButtonUp a button, MouseMove and MouseEnter give the position, MouseLeave takes the
  // pointer away, FocusLost releases every key (no key-up reaches a window without focus).
  void note(const InputEvent& event);
  // gfxSetPointer moved the pointer to frame pixel (x, y): no event says so.
  void placed(int32_t x, int32_t y);

  bool keyHeld(int32_t scancode) const;
  bool buttonHeld(int32_t buttons) const;
  int32_t buttonsHeld() const;
  PointerState pointer() const;

 private:
  // Set 1 make codes are below 0x80; the table covers a byte so no driver's code is lost.
  static constexpr int32_t kScancodes = 256;

  mutable std::mutex mutex_;
  // How many keys with each scancode are down: keys that share a code (an arrow and its
  // keypad twin) are held until the last is released.
  std::array<uint8_t, kScancodes> keysDown_{};
  int32_t buttons_ = 0;
  PointerState pointer_;
};

}  // namespace eng
