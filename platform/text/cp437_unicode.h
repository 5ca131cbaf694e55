// Code page 437 from Unicode text: what a typed character is in the text layer's code page.
// Pure functions over a table: any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace eng {

// The code page 437 byte of the first character of UTF-8 text, 0 when the text is empty,
// malformed or its first character has no code page 437 form.
int32_t cp437FromUtf8(std::string_view text);

}  // namespace eng
