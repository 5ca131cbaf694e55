// Key translation: SDL's scancodes to PC set 1 make codes, and the characters keys type
// (cp437_unicode.h turns typed text into code page 437).
// Pure functions over tables: any thread.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>

namespace eng::sdl {

// The PC set 1 make code of a key, 0 for keys that have none. Keys that set 1 sends with an
// E0 prefix (arrows, the block above them, right Ctrl and Alt, keypad Enter and /, the
// Windows and menu keys) report the code after the prefix, so the arrows read as the keypad
// keys they share it with, as in the classic key tables games index.
int32_t pcScancode(SDL_Scancode scancode);

// Keys that post no key events: F10 and both Alt keys (they belong to the window menu).
bool isSilentKey(SDL_Scancode scancode);

// The character a key types by itself when no text input comes with it: 13 for Enter, 8 for
// Backspace, 9 for Tab, 27 for Escape; 0 for every other key.
int32_t controlCharacter(SDL_Keycode key);

}  // namespace eng::sdl
