// The text layer: 8 x 8 character cells drawn into a 32-bit frame buffer, shared by every
// driver. Plain code over memory: it knows nothing of windows, locks or threads.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text/glyphs_cp437.h"
#include "platform/window/pixel_rows.h"

namespace eng {

// The default colours of every cell: glyphs are painted whole, ink and background alike.
inline constexpr uint32_t kTextInk = 0x00FFFFFF;
inline constexpr uint32_t kTextPaper = 0x00000000;

// Thread rule: none of its own. The caller serialises every call and holds whatever lock
// guards the frame buffer (gfxLock's lock in the front end) for the whole call.
class TextLayer {
 public:
  // pixels holds width x height pixels, 0x00RRGGBB, rows with no padding, and outlives the
  // layer. Cells cover width / 8 columns by height / 8 rows from the top left; a remainder
  // strip at the right or bottom is never touched by text. The buffer is not cleared here.
  TextLayer(uint32_t* pixels, int32_t width, int32_t height);

  // One cursor over one buffer: a copy would let two cursors fight over the same cells.
  TextLayer(const TextLayer&) = delete;
  TextLayer& operator=(const TextLayer&) = delete;

  // Writes bytes at the cursor. CR moves to column 1, LF to column 1 of the next row, every
  // other byte is drawn as its code page 437 glyph and advances the cursor, wrapping after
  // the last column. Moving below the last row scrolls the text up one row (freed row in
  // the paper colour). When text exactly fills the last row the scroll waits for the next
  // byte, so a full screen stays on view; that byte then acts as if the scroll had happened
  // at once. A write that scrolls K rows moves the buffer once, by K rows, and draws only
  // the glyphs that stay on view: the result is the same as scrolling row by row.
  // Returns the pixel rows it changed.
  PixelRows write(std::string_view bytes);

  // Puts the cursor on cell (row, column), counted from 0 and clamped into the grid; a
  // waiting scroll is dropped.
  void moveCursor(int32_t row, int32_t column);
  // Colours of the glyphs that later writes draw, and of rows that scrolling or clearing
  // frees; 0x00RRGGBB (the top byte is ignored).
  void setColours(uint32_t ink, uint32_t paper);
  // Paints text rows first..last (from 0, clamped into the grid) in the paper colour, cells
  // only. The cursor stays. Returns the pixel rows it painted.
  PixelRows clearRows(int32_t first, int32_t last);

  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }
  // Cursor cell, counted from 0. While a scroll waits, cursorRow() is rows() (one below the
  // last row) and cursorColumn() is 0.
  int32_t cursorRow() const { return row_; }
  int32_t cursorColumn() const { return column_; }
  bool scrollWaiting() const { return rows_ > 0 && row_ == rows_; }

 private:
  template <typename OnGlyph>
  void walk(std::string_view bytes, int64_t& row, int32_t& column, int64_t& scrolls,
            OnGlyph onGlyph) const;
  void drawGlyph(int32_t row, int32_t column, uint8_t code);
  void scrollBy(int64_t rows);
  PixelRows cellRows(int32_t row) const { return {row * kGlyphSize, (row + 1) * kGlyphSize - 1}; }
  PixelRows allCellRows() const { return {0, rows_ * kGlyphSize - 1}; }

  uint32_t* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t row_ = 0;
  int32_t column_ = 0;
  uint32_t ink_ = kTextInk;
  uint32_t paper_ = kTextPaper;
};

}  // namespace eng
