#include "platform/text/text_layer.h"

#include <algorithm>
#include <cstring>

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

PixelRows TextLayer::write(std::string_view bytes) {
  PixelRows changed;
  if (rows_ == 0) {
    return changed;
  }
  for (const char byte : bytes) {
    if (row_ == rows_) {
      scrollUp();
      changed = changed.merged(allCellRows());
    }
    if (byte == kCarriageReturn) {
      column_ = 0;
    } else if (byte == kLineFeed) {
      column_ = 0;
      ++row_;
    } else {
      drawGlyph(static_cast<uint8_t>(byte));
      changed = changed.merged(cellRows(row_));
      if (++column_ == columns_) {
        column_ = 0;
        ++row_;
      }
      // Text that just filled the last row leaves row_ == rows_: the scroll waits.
      continue;
    }
    if (row_ == rows_) {
      scrollUp();
      changed = changed.merged(allCellRows());
    }
  }
  return changed;
}

void TextLayer::drawGlyph(uint8_t code) {
  const uint8_t* glyph = kGlyphsCp437[code];
  uint32_t* cell = pixels_ + static_cast<size_t>(row_) * kGlyphSize * width_ +
                   static_cast<size_t>(column_) * kGlyphSize;
  for (int32_t y = 0; y < kGlyphSize; ++y) {
    uint32_t* pixel = cell + static_cast<size_t>(y) * width_;
    for (int32_t x = 0; x < kGlyphSize; ++x) {
      pixel[x] = (glyph[y] & (0x80u >> x)) != 0 ? kTextInk : kTextPaper;
    }
  }
}

void TextLayer::scrollUp() {
  const size_t cellPixels = static_cast<size_t>(columns_) * kGlyphSize;
  const int32_t textPixelRows = rows_ * kGlyphSize;
  // Only the cell area moves, pixel row by pixel row: a remainder strip keeps its drawing.
  for (int32_t y = 0; y + kGlyphSize < textPixelRows; ++y) {
    std::memcpy(pixels_ + static_cast<size_t>(y) * width_,
                pixels_ + static_cast<size_t>(y + kGlyphSize) * width_,
                cellPixels * sizeof(uint32_t));
  }
  for (int32_t y = textPixelRows - kGlyphSize; y < textPixelRows; ++y) {
    std::fill_n(pixels_ + static_cast<size_t>(y) * width_, cellPixels, kTextPaper);
  }
  row_ = rows_ - 1;
  column_ = 0;
}
