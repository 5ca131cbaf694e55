// A range of the frame buffer's pixel rows: what a write to the frame changed, and what the
// window side copies. Plain value; any thread.
#pragma once

#include <cstdint>

namespace eng {

// Frame-buffer pixel rows first..last, inclusive; empty when first > last.
struct PixelRows {
  int32_t first = 0;
  int32_t last = -1;

  constexpr bool empty() const { return first > last; }
  // The smallest range covering both.
  constexpr PixelRows merged(PixelRows other) const {
    if (empty()) return other;
    if (other.empty()) return *this;
    return {first < other.first ? first : other.first, last > other.last ? last : other.last};
  }
};

}  // namespace eng
