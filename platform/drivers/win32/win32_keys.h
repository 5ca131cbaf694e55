// Keys as the window messages give them: the PC set 1 scancode from the message's own scan
// code, the keys that post nothing, and characters to code page 437.
//
// Thread rule: plain functions; any thread.
#pragma once

#include <windows.h>

#include <cstdint>

namespace eng::win32 {

// The set 1 code of a key message's lParam (bits 16-23). Keys sent with an E0 prefix (the
// extended bit 24) carry the code after it, as Key:: names them; Pause, whose code Windows
// shares with Num Lock, has none (0).
int32_t scancodeOf(WPARAM virtualKey, LPARAM lParam);
// F10 and Alt post nothing: on a desktop they belong to the window's menu.
bool isSilentKey(WPARAM virtualKey);
// A WM_CHAR's UTF-16 unit as code page 437, 0 when it has none there. Control characters
// but Backspace, Tab, Enter and Escape type nothing (Ctrl+letter), as on the other drivers.
int32_t characterOf(WPARAM utf16);

}  // namespace eng::win32
