// Keys as the window messages give them: the PC set 1 scancode from the message's own scan
// code, the keys that post nothing, and characters to code page 437.
//
// Thread rule: plain functions; any thread.
#pragma once

#include <windows.h>

#include <cstdint>

namespace eng::win32 {

// The virtual key Wine gives X's AltGr (ISO_Level3_Shift) on German and French layouts, a
// key Windows has none for (it sends AltGr as Ctrl with right Alt).
inline constexpr WPARAM kWineLevel3Shift = 0xE4;
// What a key message carries when an input method typed a character without a key of its
// own (Wine's composed dead keys).
inline constexpr WPARAM kNoNameKey = VK_NONAME;

// The set 1 code of a key message's lParam (bits 16-23). Keys sent with an E0 prefix (the
// extended bit 24) carry the code after it, as Key:: names them; Pause, whose code Windows
// shares with Num Lock, has none (0). A digit whose code Wine made up (0x60 on) gets its
// digit key's code.
int32_t scancodeOf(WPARAM virtualKey, LPARAM lParam);
// F10 and Alt post nothing: on a desktop they belong to the window's menu. AltGr under Wine
// posts nothing either, as it posts nothing on every other driver.
bool isSilentKey(WPARAM virtualKey);
// A WM_CHAR's UTF-16 unit as code page 437, 0 when it has none there. Control characters
// but Backspace, Tab, Enter and Escape type nothing (Ctrl+letter), as on the other drivers.
int32_t characterOf(WPARAM utf16);

}  // namespace eng::win32
