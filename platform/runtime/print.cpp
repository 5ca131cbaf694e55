// Printing to the window's text layer, with 14-column print zones.
//
// Pad boundary, in the zones' own 1-based column numbers (zones start at 1, 15, 29, ...):
// the next zone, starting at column Z, is used when Z <= width - 14; when Z > width - 14
// ("beyond the width minus 14") Pad writes "\r\n" instead of spaces. In 0-based terms the
// zone start z = Z - 1 is used when z <= width - 15. For 80 columns that allows the zones
// at 1, 15, 29, 43 and 57; the one at 71 gives a line break.
//
// "Next" is strictly after the current column: an item that ends exactly on a zone start
// is padded to the zone after it, so padded items never run into each other.
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include <engine/gfx.h>
#include <engine/rt.h>

#include "platform/runtime/print_column.h"

namespace {

constexpr int32_t kScreenFile = 0;
constexpr std::string_view kLineEnd = "\r\n";
// Padding never exceeds one zone.
constexpr std::string_view kSpaces = "              ";
static_assert(kSpaces.size() == kPrintZoneWidth);
// "-2147483648" plus the sign position: the longest int32 in "% d" form.
constexpr std::size_t kIntTextCapacity = 12;

// Bytes written since the last CR or LF, counted even without a window. 64 bits: a program
// that never ends a line cannot overflow it.
constinit int64_t sinceLineStart = 0;

// Without a window (width 0) nothing is written, but the column count goes on.
void emit(std::string_view bytes, int32_t width) {
  if (bytes.empty()) return;
  if (width > 0) gfxWriteText(bytes);
  const std::size_t lineBreak = bytes.find_last_of(kLineEnd);
  if (lineBreak == std::string_view::npos) {
    sinceLineStart += static_cast<int64_t>(bytes.size());
  } else {
    sinceLineStart = static_cast<int64_t>(bytes.size() - lineBreak - 1);
  }
}

void pad(int32_t width) {
  const int64_t column = width > 0 ? sinceLineStart % width : sinceLineStart;
  const int64_t zone = (column / kPrintZoneWidth + 1) * kPrintZoneWidth;  // 0-based
  if (width > 0 && zone + 1 > width - kPrintZoneWidth) {
    emit(kLineEnd, width);
    return;
  }
  emit(kSpaces.substr(0, static_cast<std::size_t>(zone - column)), width);
}

// With both bits the padding comes first, then the line end.
void printItem(int32_t file, std::string_view text, int32_t mask) {
  if (file != kScreenFile) return;
  const int32_t width = std::max(gfxTextColumns(), 0);
  emit(text, width);
  if ((mask & PrintMask::Pad) != 0) pad(width);
  if ((mask & PrintMask::Newline) != 0) emit(kLineEnd, width);
}

}  // namespace

void rtPrintText(int32_t file, std::string_view text, int32_t mask) {
  printItem(file, text, mask);
}

void rtPrintInt(int32_t file, int32_t value, int32_t mask) {
  std::array<char, kIntTextCapacity> buffer{};
  char* first = buffer.data();
  if (value >= 0) *first++ = ' ';
  const auto result = std::to_chars(first, buffer.data() + buffer.size(), value);
  printItem(file,
            std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())),
            mask);
}

namespace eng {

void rtResetPrintColumn() {
  sinceLineStart = 0;
}

void rtSetPrintColumn(int32_t column) {
  sinceLineStart = column < 0 ? 0 : column;
}

}  // namespace eng
