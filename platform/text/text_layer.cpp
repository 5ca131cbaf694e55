#include "platform/text/text_layer.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

int32_t cellsAlong(int32_t pixels) {
  return pixels > 0 ? pixels / kGlyphSize : 0;
}

}  // namespace

TextLayer::TextLayer(uint32_t* pixels, int32_t width, int32_t height)
    : pixels_(pixels),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      columns_(pixels != nullptr ? cellsAlong(width) : 0),
      rows_(pixels != nullptr ? cellsAlong(height) : 0) {
  // A layer with no whole cell has nothing to draw into; every write is then a no-op.
  if (columns_ == 0 || rows_ == 0) {
    columns_ = 0;
    rows_ = 0;
  }
}

// Follows the cursor over bytes as write draws them, in rows counted from the top row before
// the write: a scroll moves the view one row down rather than moving the text up. Calls
// onGlyph(row, column, code) for each glyph in that count, and counts the scrolls.
template <typename OnGlyph>
void TextLayer::walk(std::string_view bytes, int64_t& row, int32_t& column, int64_t& scrolls,
                     OnGlyph onGlyph) const {
  for (const char byte : bytes) {
    if (row - scrolls == rows_) {
      ++scrolls;
      column = 0;
    }
    if (byte == kCarriageReturn) {
      column = 0;
    } else if (byte == kLineFeed) {
      column = 0;
      ++row;
    } else {
      onGlyph(row, column, static_cast<uint8_t>(byte));
      if (++column == columns_) {
        column = 0;
        ++row;
      }
      // Text that just filled the last row leaves the cursor below it: the scroll waits.
      continue;
    }
    if (row - scrolls == rows_) {
      ++scrolls;
      column = 0;
    }
  }
}

PixelRows TextLayer::write(std::string_view bytes) {
  if (rows_ == 0) {
    return {};
  }
  // First where the text ends and how far it scrolls, then one scroll and the glyphs that
  // stay on view, each where the row-by-row scrolling would have left it.
  int64_t endRow = row_;
  int32_t endColumn = column_;
  int64_t scrolls = 0;
  walk(bytes, endRow, endColumn, scrolls, [](int64_t, int32_t, uint8_t) {});

  PixelRows changed;
  if (scrolls > 0) {
    scrollBy(scrolls);
    changed = allCellRows();
  }
  int64_t row = row_;
  int32_t column = column_;
  int64_t replayed = 0;
  walk(bytes, row, column, replayed, [&](int64_t glyphRow, int32_t glyphColumn, uint8_t code) {
    if (glyphRow < scrolls) return;  // scrolled off by a later line
    const auto onView = static_cast<int32_t>(glyphRow - scrolls);
    drawGlyph(onView, glyphColumn, code);
    changed = changed.merged(cellRows(onView));
  });
  row_ = static_cast<int32_t>(endRow - scrolls);
  column_ = endColumn;
  return changed;
}

void TextLayer::moveCursor(int32_t row, int32_t column) {
  if (rows_ == 0) {
    return;
  }
  row_ = std::clamp(row, 0, rows_ - 1);
  column_ = std::clamp(column, 0, columns_ - 1);
}

void TextLayer::setColours(uint32_t ink, uint32_t paper) {
  ink_ = ink & kTextInk;
  paper_ = paper & kTextInk;
}

PixelRows TextLayer::clearRows(int32_t first, int32_t last) {
  if (rows_ == 0) {
    return {};
  }
  first = std::max(first, 0);
  last = std::min(last, rows_ - 1);
  if (first > last) {
    return {};
  }
  const size_t cellPixels = static_cast<size_t>(columns_) * kGlyphSize;
  for (int32_t y = first * kGlyphSize; y < (last + 1) * kGlyphSize; ++y) {
    std::fill_n(pixels_ + static_cast<size_t>(y) * width_, cellPixels, paper_);
  }
  return {first * kGlyphSize, (last + 1) * kGlyphSize - 1};
}

void TextLayer::drawGlyph(int32_t row, int32_t column, uint8_t code) {
  const uint8_t* glyph = kGlyphsCp437[code];
  uint32_t* cell = pixels_ + static_cast<size_t>(row) * kGlyphSize * width_ +
                   static_cast<size_t>(column) * kGlyphSize;
  for (int32_t y = 0; y < kGlyphSize; ++y) {
    uint32_t* pixel = cell + static_cast<size_t>(y) * width_;
    for (int32_t x = 0; x < kGlyphSize; ++x) {
      pixel[x] = (glyph[y] & (0x80u >> x)) != 0 ? ink_ : paper_;
    }
  }
}

void TextLayer::scrollBy(int64_t rows) {
  const size_t cellPixels = static_cast<size_t>(columns_) * kGlyphSize;
  const int32_t textPixelRows = rows_ * kGlyphSize;
  const int32_t moved = rows >= rows_ ? textPixelRows : static_cast<int32_t>(rows) * kGlyphSize;
  // Only the cell area moves, pixel row by pixel row: a remainder strip keeps its drawing.
  for (int32_t y = 0; y + moved < textPixelRows; ++y) {
    std::memcpy(pixels_ + static_cast<size_t>(y) * width_,
                pixels_ + static_cast<size_t>(y + moved) * width_, cellPixels * sizeof(uint32_t));
  }
  for (int32_t y = textPixelRows - moved; y < textPixelRows; ++y) {
    std::fill_n(pixels_ + static_cast<size_t>(y) * width_, cellPixels, paper_);
  }
}

}  // namespace eng
