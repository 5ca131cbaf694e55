// Reads the text layer back out of a frame buffer by matching each 8 x 8 cell against the
// glyph table: for tests, screenshots and the scripted driver's textRow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Stands for a cell whose pixels match no glyph.
inline constexpr char kUnmatchedCell = '?';

// The code whose glyph has exactly these eight pixel rows (bit 7 leftmost), or -1 when none.
// Where glyphs look the same, printable ASCII wins (space over 0x00 and 0xFF), then the
// lowest code. Thread-safe.
int32_t matchGlyph(const uint8_t rows[8]);

// One text row (counted from 0) of a width x height frame buffer whose rows start pitch
// pixels apart (pitch >= width). Any pixel whose low 24 bits differ from paper's counts as
// ink.
// Characters are code page 437 bytes; cells matching no glyph read as `unmatched`; trailing
// spaces are removed. A row outside the buffer reads as "". Thread-safe; the caller keeps
// the buffer still while it reads.
std::string decodeTextRow(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch,
                          int32_t row, char unmatched = kUnmatchedCell, uint32_t paper = 0);

// Every text row (height / 8 of them), each as decodeTextRow reads it; none for a null buffer.
std::vector<std::string> decodeText(const uint32_t* pixels, int32_t width, int32_t height,
                                    int32_t pitch, char unmatched = kUnmatchedCell,
                                    uint32_t paper = 0);

// As above for a buffer without row padding (pitch = width).
inline std::vector<std::string> decodeText(const uint32_t* pixels, int32_t width, int32_t height) {
  return decodeText(pixels, width, height, width);
}

}  // namespace eng
