// The picture the drawing benchmark's two programs draw for frame number `frame`: every
// pixel written, a background and a 32 x 32 square moving kStep pixels per frame across the
// middle rows, wrapping. Returns the square's left edge.
//
// Thread rule: none of its own; the caller owns the pixels.
#pragma once

#include <algorithm>
#include <cstdint>

namespace bench {

constexpr int32_t kSquareSide = 32;
constexpr int32_t kSquareStep = 4;  // pixels per frame: a constant speed per frame shown
constexpr uint32_t kBackground = 0x00203040;
constexpr uint32_t kSquare = 0x00FFFFFF;

// The rows the square crosses: the only ones that change from frame to frame.
inline int32_t squareTop(int32_t height) {
  return std::max(0, height / 2 - kSquareSide / 2);
}

inline int32_t drawScene(uint32_t* pixels, int32_t width, int32_t height, uint32_t frame) {
  const int32_t span = std::max(1, width - kSquareSide);
  const int32_t x = static_cast<int32_t>((static_cast<uint64_t>(frame) * kSquareStep) %
                                         static_cast<uint64_t>(span));
  std::fill_n(pixels, static_cast<size_t>(width) * static_cast<size_t>(height), kBackground);
  const int32_t top = squareTop(height);
  for (int32_t y = top; y < std::min(height, top + kSquareSide); ++y) {
    std::fill_n(pixels + static_cast<size_t>(y) * width + x, std::min(kSquareSide, width - x),
                kSquare);
  }
  return x;
}

// drawScene's picture for `frame` over one drawn before: only the rows the square crosses
// are written (its band, background and square). Returns the square's left edge.
inline int32_t drawSquareBand(uint32_t* pixels, int32_t width, int32_t height, uint32_t frame) {
  const int32_t span = std::max(1, width - kSquareSide);
  const int32_t x = static_cast<int32_t>((static_cast<uint64_t>(frame) * kSquareStep) %
                                         static_cast<uint64_t>(span));
  const int32_t top = squareTop(height);
  for (int32_t y = top; y < std::min(height, top + kSquareSide); ++y) {
    uint32_t* row = pixels + static_cast<size_t>(y) * width;
    std::fill_n(row, width, kBackground);
    std::fill_n(row + x, std::min(kSquareSide, width - x), kSquare);
  }
  return x;
}

}  // namespace bench
