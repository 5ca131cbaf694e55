// The window title as the platform takes it: UTF-8. The title is the program file's name,
// which is whatever bytes the file system holds; a window system's conversion of bytes that
// are not UTF-8 may fail or leak, so every driver gets valid UTF-8.
//
// Thread rule: any thread; no state.
#pragma once

#include <string>
#include <string_view>

namespace eng {

// text with every byte that does not belong to a well-formed UTF-8 sequence (a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate, a code point past
// U+10FFFF) replaced by U+FFFD; valid text comes back unchanged.
std::string validUtf8(std::string_view text);

}  // namespace eng
