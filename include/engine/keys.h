/// @file
/// Names for the keys games test: the PC set 1 scancodes that InputEvent::scancode() carries
/// with KeyDown, KeyUp and KeyRepeat.
///
/// @code
///   if (kind == EventKind::KeyDown && event->scancode() == Key::Escape) requestQuit(0);
/// @endcode
///
/// Keys that set 1 sends with an E0 prefix (the arrows, the block above them, right Ctrl and
/// Alt) carry the code after the prefix, so each shares its value with a keypad key (Up is
/// keypad 8) or with its left-hand twin (right Ctrl is left Ctrl). Plain constants: any thread.
#pragma once

#include <cstdint>

namespace Key {
enum : int32_t {
  Escape = 0x01,
  Digit1 = 0x02,
  Digit2 = 0x03,
  Digit3 = 0x04,
  Digit4 = 0x05,
  Digit5 = 0x06,
  Digit6 = 0x07,
  Digit7 = 0x08,
  Digit8 = 0x09,
  Digit9 = 0x0A,
  Digit0 = 0x0B,
  Backspace = 0x0E,
  Tab = 0x0F,
  Q = 0x10,
  W = 0x11,
  E = 0x12,
  R = 0x13,
  T = 0x14,
  Y = 0x15,
  U = 0x16,
  I = 0x17,
  O = 0x18,
  P = 0x19,
  Enter = 0x1C,  ///< also keypad Enter
  Ctrl = 0x1D,   ///< left and right
  A = 0x1E,
  S = 0x1F,
  D = 0x20,
  F = 0x21,
  G = 0x22,
  H = 0x23,
  J = 0x24,
  K = 0x25,
  L = 0x26,
  LeftShift = 0x2A,
  Z = 0x2C,
  X = 0x2D,
  C = 0x2E,
  V = 0x2F,
  B = 0x30,
  N = 0x31,
  M = 0x32,
  RightShift = 0x36,
  Alt = 0x38,  ///< left and right; the SDL driver posts nothing for Alt (it opens the window menu)
  Space = 0x39,
  F1 = 0x3B,
  F2 = 0x3C,
  F3 = 0x3D,
  F4 = 0x3E,
  F5 = 0x3F,
  F6 = 0x40,
  F7 = 0x41,
  F8 = 0x42,
  F9 = 0x43,
  F10 = 0x44,  ///< the SDL driver posts nothing for F10 (it opens the window menu)
  Home = 0x47,
  Up = 0x48,
  PageUp = 0x49,
  Left = 0x4B,
  Right = 0x4D,
  End = 0x4F,
  Down = 0x50,
  PageDown = 0x51,
  Insert = 0x52,
  Delete = 0x53,
  F11 = 0x57,
  F12 = 0x58,
};
}  // namespace Key
