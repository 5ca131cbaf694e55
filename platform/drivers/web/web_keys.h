// Key translation for the browser: KeyboardEvent.code to PC set 1 make codes, and
// KeyboardEvent.key to the code page 437 character a key typed. Pure functions over tables:
// any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace eng::web {

// The PC set 1 make code of a physical key named by KeyboardEvent.code ("KeyA", "ArrowUp"),
// 0 for keys that have none. Keys that set 1 sends with an E0 prefix report the code after
// the prefix, as on the desktop, so ArrowUp reads as Numpad8.
int32_t domScancode(std::string_view code);

// Keys that post no key events: F10 and both Alt keys, as on the desktop.
bool isSilentDomKey(std::string_view code);

// The character a key press typed, from KeyboardEvent.key: a single character as its code
// page 437 byte (0 when it has none), Enter 13, Backspace 8, Tab 9, Escape 27, every other
// named key ("Shift", "ArrowUp", "Dead") 0. The page passes "" when Ctrl, Alt or Meta held
// the key from typing.
int32_t domKeyCharacter(std::string_view key);

}  // namespace eng::web
