/// @file
/// Input as it stands now, for games that ask "is this key held, where is the pointer"
/// instead of keeping their own table from the events. The window services keep it from the
/// same events every driver posts, so it reads alike on every driver, and it counts events
/// that a full queue folded or dropped, or that the game has not polled yet.
///
/// Thread rule: the engine's thread, with or without gfxLock held. Without a window nothing
/// is held and the pointer is unknown.
#pragma once

#include <cstdint>

/// Whether a key with this PC set 1 scancode (keys.h) is down. Keys that share a code (an
/// arrow and its keypad twin) count as one held while either is down.
bool inputKeyHeld(int32_t scancode);

/// Whether every MouseButton bit in buttons is down (Left | Right: both); other bits are not
/// looked at, and buttons without a MouseButton bit are never held.
bool inputButtonHeld(int32_t buttons);
/// The MouseButton bits down now. Only those: a button word with other bits (which no driver
/// posts, though scripted::postEvent takes it) holds just its MouseButton bits.
int32_t inputButtonsHeld();

/// Where the pointer is, in drawing-area pixels as MouseMove gives them.
struct PointerState {
  bool known = false;   ///< a position has been seen since the window opened
  bool inside = false;  ///< it is over the drawing area (MouseEnter without MouseLeave since)
  int32_t x = 0;        ///< last position seen (negative left of or above the area)
  int32_t y = 0;        ///< with x
};
/// The pointer as the events so far place it.
PointerState inputPointer();
