// The print column count kept by rtPrintText and rtPrintInt, as the window services see it.
//
// Thread rule: the engine's thread, as the printing itself.
#pragma once

#include <cstdint>

namespace eng {

// A new window starts its text at column 1: the count of columns written since the last CR
// or LF starts at 0 again. Called by the window services when a window opens.
void rtResetPrintColumn();

// The cursor was put on column (from 0): padding counts the columns from there.
void rtSetPrintColumn(int32_t column);

}  // namespace eng
