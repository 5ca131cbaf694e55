#include "platform/draw/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace eng {

namespace {

// Frame pixels carry no alpha.
constexpr uint32_t kColourBits = 0x00FFFFFF;
constexpr uint32_t kAlphaShift = 24;

// A half-open span [begin, end) along one axis, in int64 so that sums of int32 values
// cannot overflow.
struct Span {
  int64_t begin = 0;
  int64_t end = 0;
  bool empty() const { return begin >= end; }
};

// Intersects [start, start + length) with [0, limit). With limit 10, start -3 and length 5 give
// [0, 2), while start 12 gives [12, 10), which counts as empty, so test empty() before using the
// ends.
Span cut(int64_t start, int64_t length, int64_t limit) {
  return {std::max<int64_t>(start, 0), std::min<int64_t>(start + length, limit)};
}

// Precondition: y lies in 0 to height - 1. The width doubles as the stride.
uint32_t* row(const Canvas& canvas, int64_t y) {
  return canvas.pixels + static_cast<size_t>(y) * static_cast<size_t>(canvas.width);
}

bool usable(const Canvas& canvas) {
  return canvas.pixels != nullptr && canvas.width > 0 && canvas.height > 0;
}

// Turns the half-open span into an inclusive last row: [2, 5) becomes rows 2 to 4.
PixelRows rowsOf(Span ys) {
  if (ys.empty()) return {};
  return {static_cast<int32_t>(ys.begin), static_cast<int32_t>(ys.end - 1)};
}

// Both spans must already be cut to the canvas; only emptiness is tested here.
PixelRows fill(const Canvas& canvas, Span xs, Span ys, uint32_t colour) {
  if (xs.empty() || ys.empty()) return {};
  for (int64_t y = ys.begin; y < ys.end; ++y) {
    std::fill(row(canvas, y) + xs.begin, row(canvas, y) + xs.end, colour & kColourBits);
  }
  return rowsOf(ys);
}

// step * rise / run rounded to the nearest integer, halves away from zero, for
// 0 <= step <= run and |rise| <= run < 2^32 (a line's walk along its longer axis). The
// product's magnitude is below 2^64 but may pass 2^63, so it is formed unsigned.
int64_t offsetAlong(int64_t step, int64_t rise, int64_t run) {
  const uint64_t magnitude =
      static_cast<uint64_t>(step) * static_cast<uint64_t>(rise < 0 ? -rise : rise);
  const auto rounded = static_cast<int64_t>((magnitude + static_cast<uint64_t>(run / 2)) /
                                            static_cast<uint64_t>(run));
  return rise < 0 ? -rounded : rounded;
}

}  // namespace

namespace canvas {

PixelRows clear(const Canvas& canvas, uint32_t colour) {
  if (!usable(canvas)) return {};
  return fill(canvas, {0, canvas.width}, {0, canvas.height}, colour);
}

PixelRows pixel(const Canvas& canvas, int32_t x, int32_t y, uint32_t colour) {
  if (!usable(canvas)) return {};
  return fill(canvas, cut(x, 1, canvas.width), cut(y, 1, canvas.height), colour);
}

PixelRows line(const Canvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
               uint32_t colour) {
  if (!usable(canvas)) return {};
  // Walk the longer axis, one pixel per step, and only over the steps inside the canvas: a
  // line from far outside costs no more than one across it.
  const bool steep = std::llabs(int64_t{y1} - y0) > std::llabs(int64_t{x1} - x0);
  int64_t a0 = steep ? y0 : x0, b0 = steep ? x0 : y0;
  int64_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const int64_t aLimit = steep ? canvas.height : canvas.width;
  const int64_t bLimit = steep ? canvas.width : canvas.height;
  const int64_t run = a1 - a0;
  const int64_t rise = b1 - b0;
  PixelRows drawn;
  for (int64_t a = std::max<int64_t>(a0, 0); a <= std::min(a1, aLimit - 1); ++a) {
    const int64_t b = run == 0 ? b0 : b0 + offsetAlong(a - a0, rise, run);
    if (b < 0 || b >= bLimit) continue;
    const int64_t x = steep ? b : a;
    const int64_t y = steep ? a : b;
    row(canvas, y)[x] = colour & kColourBits;
    drawn = drawn.merged({static_cast<int32_t>(y), static_cast<int32_t>(y)});
  }
  return drawn;
}

PixelRows rectangle(const Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t colour) {
  if (!usable(canvas) || width <= 0 || height <= 0) return {};
  // Inclusive edge: x 5 and width 3 give 7.
  const int64_t right = int64_t{x} + width - 1;
  const int64_t bottom = int64_t{y} + height - 1;
  PixelRows drawn;
  const Span xs = cut(x, width, canvas.width);
  const Span ys = cut(y, height, canvas.height);
  // Each edge is cut by itself, so one lying outside is left out, not moved to the border. Corners
  // are simply written twice.
  drawn = drawn.merged(fill(canvas, xs, cut(y, 1, canvas.height), colour));
  drawn = drawn.merged(fill(canvas, xs, cut(bottom, 1, canvas.height), colour));
  drawn = drawn.merged(fill(canvas, cut(x, 1, canvas.width), ys, colour));
  drawn = drawn.merged(fill(canvas, cut(right, 1, canvas.width), ys, colour));
  return drawn;
}

PixelRows filledRectangle(const Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height,
                          uint32_t colour) {
  if (!usable(canvas) || width <= 0 || height <= 0) return {};
  return fill(canvas, cut(x, width, canvas.width), cut(y, height, canvas.height), colour);
}

PixelRows image(const Canvas& canvas, const Image& source, int32_t sourceX, int32_t sourceY,
                int32_t width, int32_t height, int32_t x, int32_t y, const BlitOptions& options) {
  if (!usable(canvas) || source.empty() || width <= 0 || height <= 0) return {};
  // In 64 bits: a 32-bit size_t (the browser's) would let a product of two large sides wrap
  // to a small pixel count.
  if (source.width <= 0 || source.height <= 0 ||
      source.pixels.size() !=
          uint64_t{static_cast<uint32_t>(source.width)} * static_cast<uint32_t>(source.height)) {
    return {};  // a record whose sizes do not fit its pixels: nothing to trust
  }
  // The part, cut to the image; then its place, cut to the canvas, and back to the image.
  const Span partXs = cut(sourceX, width, source.width);
  const Span partYs = cut(sourceY, height, source.height);
  if (partXs.empty() || partYs.empty()) return {};
  const int64_t offsetX = int64_t{x} + (partXs.begin - sourceX);
  const int64_t offsetY = int64_t{y} + (partYs.begin - sourceY);
  const Span xs = cut(offsetX, partXs.end - partXs.begin, canvas.width);
  const Span ys = cut(offsetY, partYs.end - partYs.begin, canvas.height);
  if (xs.empty() || ys.empty()) return {};
  const uint32_t key = options.key & kColourBits;
  for (int64_t frameY = ys.begin; frameY < ys.end; ++frameY) {
    const int64_t imageY = partYs.begin + (frameY - offsetY);
    const uint32_t* from = source.pixels.data() +
                           static_cast<size_t>(imageY) * static_cast<size_t>(source.width) +
                           static_cast<size_t>(partXs.begin + (xs.begin - offsetX));
    uint32_t* to = row(canvas, frameY) + xs.begin;
    const int64_t count = xs.end - xs.begin;
    for (int64_t i = 0; i < count; ++i) {
      const uint32_t pixel = from[i];
      switch (options.transparency) {
        case Transparency::None:
          break;
        case Transparency::ColourKey:
          if ((pixel & kColourBits) == key) continue;
          break;
        case Transparency::AlphaTest:
          if ((pixel >> kAlphaShift) < options.alphaThreshold) continue;
          break;
      }
      to[i] = pixel & kColourBits;
    }
  }
  return rowsOf(ys);
}

}  // namespace canvas

}  // namespace eng
