// The text layer's font: code page 437, 256 glyphs of 8 x 8 pixels.
#pragma once

#include <cstdint>

namespace eng {

inline constexpr int32_t kGlyphCount = 256;
// Cells are square: one byte per pixel row, one bit per pixel.
inline constexpr int32_t kGlyphSize = 8;

// kGlyphsCp437[code][row]: bit 7 is the leftmost pixel. Read-only, so any thread may use it.
extern const uint8_t kGlyphsCp437[kGlyphCount][kGlyphSize];

}  // namespace eng
