/// @file
/// The text layer for a HUD: cursor placement, colours and clearing, beyond printing itself
/// (rtPrintText and rtPrintInt to file 0, gfxWriteText). Rows and columns count from 1, as
/// the cursor's start at row 1, column 1 does. Until a game calls these the layer behaves
/// as always: white on black, the cursor where printing left it.
///
/// Thread and lock rule, as for printing: the engine's thread only; outside gfxLock a call
/// takes the lock by itself, inside it the change shows after gfxUnlock. Without a window
/// nothing happens; each window starts white on black with the cursor on row 1, column 1.
#pragma once

#include <cstdint>

/// Default colours of the text layer, 0x00RRGGBB.
///@{
inline constexpr uint32_t kDefaultTextInk = 0x00FFFFFF;
inline constexpr uint32_t kDefaultTextPaper = 0x00000000;
///@}

/// Puts the cursor on row, column (clamped into the text grid); the next printed byte goes
/// there. A scroll waiting after a full last row is dropped. Print zones count from the new
/// column.
void textSetCursor(int32_t row, int32_t column);

/// Colours of the glyphs printed from now on, ink and background, and of rows that scrolling
/// and clearing free. The top byte is ignored. A new window starts with the defaults.
void textSetColours(uint32_t ink, uint32_t paper);

/// Paints every text cell in the background colour and puts the cursor on row 1, column 1
/// (print zones count from there). Pixels right of or below the last whole cell stay.
void textClear();

/// Paints text rows first to last (clamped into the grid) in the background colour; the
/// cursor stays where it is.
void textClearRows(int32_t first, int32_t last);

/// Rows of the text layer (height / 8), 0 when no window is open. Columns: gfxTextColumns.
int32_t textRowCount();
