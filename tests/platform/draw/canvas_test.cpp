// Drawing over a buffer in memory: what each call paints, what it leaves alone at and beyond
// the edges, and the rows it reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"

namespace eng {

namespace {

// Both colours have a zero top byte, as pixels in the frame do. Pixels are compared whole, so
// alpha that leaked into the frame would show as '?'.
constexpr uint32_t kBackground = 0x00123456;
constexpr uint32_t kInk = 0x00FF8000;

// A small buffer in a known colour, drawn as text: '#' ink, '.' background, '?' other.
struct Buffer {
  Buffer(int32_t width, int32_t height)
      : width(width), height(height), pixels(static_cast<size_t>(width * height), kBackground) {}
  // A view of the pixels, not a copy: it is valid while this Buffer lives and its vector is not
  // resized.
  Canvas canvas() { return {pixels.data(), width, height}; }
  // Unchecked: x and y must be inside the buffer.
  uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  std::vector<std::string> picture() const {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < height; ++y) {
      std::string row;
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = at(x, y);
        row += p == kInk ? '#' : p == kBackground ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
  int32_t width;
  int32_t height;
  std::vector<uint32_t> pixels;
};

using Rows = std::vector<std::string>;
// The ends of int32, where sums such as x + width or differences between two ends overflow unless
// they are made in a wider type.
constexpr int32_t kFar = std::numeric_limits<int32_t>::max();
constexpr int32_t kFarNegative = std::numeric_limits<int32_t>::min();

// One call and its result on a 5 x 4 canvas: the picture, and the first and last row painted, both
// inclusive. An empty rows means that nothing was painted.
struct ShapeCase {
  const char* name;
  std::function<PixelRows(const Canvas&)> draw;
  Rows expected;
  PixelRows rows;
};

// Lines take one pixel for each step along their longer axis. From (0,0) to (4,2) the height grows
// by a half each step, and halves go onward: y is 0, 1, 1, 2, 2. Clipping must not turn a shape
// into another: the outline from x = -1 keeps its right side at column 1 and gets no new side at
// column 0. The rows reported are those left after clipping.
const ShapeCase kShapeCases[] = {
    {"pixel",
     [](const Canvas& c) { return canvas::pixel(c, 2, 1, kInk); },
     {".....", "..#..", ".....", "....."},
     {1, 1}},
    {"pixel off the left",
     [](const Canvas& c) { return canvas::pixel(c, -1, 1, kInk); },
     {".....", ".....", ".....", "....."},
     {}},
    {"pixel at int32's ends",
     [](const Canvas& c) { return canvas::pixel(c, kFar, kFarNegative, kInk); },
     {".....", ".....", ".....", "....."},
     {}},
    {"horizontal line, ends swapped",
     [](const Canvas& c) { return canvas::line(c, 3, 2, 1, 2, kInk); },
     {".....", ".....", ".###.", "....."},
     {2, 2}},
    {"shallow line, nearest pixels",
     [](const Canvas& c) { return canvas::line(c, 0, 0, 4, 2, kInk); },
     {"#....", ".##..", "...##", "....."},
     {0, 2}},
    {"steep line",
     [](const Canvas& c) { return canvas::line(c, 1, 0, 2, 3, kInk); },
     {".#...", ".#...", "..#..", "..#.."},
     {0, 3}},
    {"one-point line",
     [](const Canvas& c) { return canvas::line(c, 4, 3, 4, 3, kInk); },
     {".....", ".....", ".....", "....#"},
     {3, 3}},
    {"line from far outside, clipped",
     [](const Canvas& c) { return canvas::line(c, kFarNegative, 1, kFar, 1, kInk); },
     {".....", "#####", ".....", "....."},
     {1, 1}},
    // Walking 2^32 - 1 steps with a rise of as many: the products pass int64's range.
    {"diagonal between int32's ends",
     [](const Canvas& c) { return canvas::line(c, kFarNegative, kFarNegative, kFar, kFar, kInk); },
     {"#....", ".#...", "..#..", "...#."},
     {0, 3}},
    {"steep line between int32's ends, one pixel off the diagonal",
     [](const Canvas& c) {
       // The width is 2 less than the height, 2^32 - 3 against 2^32 - 1. Half way, near the
       // canvas, one of those 2 pixels has been used up, so x is y + 1: row 0 paints column 1.
       return canvas::line(c, kFarNegative + 2, kFarNegative, kFar, kFar, kInk);
     },
     {".#...", "..#..", "...#.", "....#"},
     {0, 3}},
    {"diagonal that passes the corner only",
     [](const Canvas& c) { return canvas::line(c, -3, 3, 3, -3, kInk); },
     {"#....", ".....", ".....", "....."},
     {0, 0}},
    {"outline",
     [](const Canvas& c) { return canvas::rectangle(c, 1, 0, 3, 3, kInk); },
     {".###.", ".#.#.", ".###.", "....."},
     {0, 2}},
    {"outline over the edge keeps its inner sides",
     [](const Canvas& c) { return canvas::rectangle(c, -1, 1, 3, 5, kInk); },
     {".....", "##...", ".#...", ".#..."},
     {1, 3}},
    {"outline one pixel high",
     [](const Canvas& c) { return canvas::rectangle(c, 0, 3, 2, 1, kInk); },
     {".....", ".....", ".....", "##..."},
     {3, 3}},
    {"filled, clipped",
     [](const Canvas& c) { return canvas::filledRectangle(c, 3, 2, 9, 9, kInk); },
     {".....", ".....", "...##", "...##"},
     {2, 3}},
    {"filled with no width",
     [](const Canvas& c) { return canvas::filledRectangle(c, 0, 0, 0, 4, kInk); },
     {".....", ".....", ".....", "....."},
     {}},
    {"filled past int32's end",
     [](const Canvas& c) { return canvas::filledRectangle(c, 4, 3, kFar, kFar, kInk); },
     {".....", ".....", ".....", "....#"},
     {3, 3}},
    {"clear",
     [](const Canvas& c) { return canvas::clear(c, kInk | 0xFF000000u); },
     {"#####", "#####", "#####", "#####"},
     {0, 3}},
};

TEST(Canvas, ShapesPaintTheirPixelsClipAndReportTheirRows) {
  for (const ShapeCase& c : kShapeCases) {
    SCOPED_TRACE(c.name);
    // A fresh buffer for each case, so that nothing painted by one is seen in the next.
    Buffer buffer(5, 4);
    const PixelRows rows = c.draw(buffer.canvas());
    EXPECT_EQ(buffer.picture(), c.expected);
    EXPECT_EQ(rows.empty(), c.rows.empty());
    // An empty range is judged by empty() alone; its first and last are not compared.
    if (!c.rows.empty()) {
      EXPECT_EQ(rows.first, c.rows.first);
      EXPECT_EQ(rows.last, c.rows.last);
    }
  }
}

// A 3 x 2 image: ink, key colour, half-transparent ink / ink, ink, transparent.
Image sprite() {
  // Pixels have alpha in the top byte, then red, green and blue. The half-transparent and the
  // fully transparent pixel both carry the ink colour, so whether they were drawn or skipped can
  // be read from the picture.
  Image image;
  image.width = 3;
  image.height = 2;
  image.pixels = {0xFF000000u | kInk, 0xFF00FF00u,        0x80000000u | kInk,
                  0xFF000000u | kInk, 0xFF000000u | kInk, 0x00000000u | kInk};
  return image;
}

// The part of the sprite to draw, where its top left corner goes, and the expected picture and
// rows. The key pixel's green shows as '?' when it is drawn.
struct BlitCase {
  const char* name;
  int32_t sourceX, sourceY, width, height, x, y;
  BlitOptions options;
  Rows expected;
  PixelRows rows;
};

// Cutting the source moves the destination with it: a part from (-1,-1) placed at (0,0) has its
// first real pixel at (1,1). The colour key is compared without alpha, so 0x0000FF00 matches the
// pixel 0xFF00FF00. The alpha test draws a pixel whose alpha reaches the threshold: 0x80 passes at
// the default and fails at 0x81.
const BlitCase kBlitCases[] = {
    {"whole, opaque", 0, 0, 3, 2, 1, 1, {}, {".....", ".#?#.", ".###.", "....."}, {1, 2}},
    {"colour key leaves its colour out",
     0,
     0,
     3,
     2,
     1,
     1,
     {Transparency::ColourKey, 0x0000FF00u},
     {".....", ".#.#.", ".###.", "....."},
     {1, 2}},
    {"alpha test at the default threshold",
     0,
     0,
     3,
     2,
     1,
     1,
     {Transparency::AlphaTest},
     {".....", ".#?#.", ".##..", "....."},
     {1, 2}},
    {"alpha test above half",
     0,
     0,
     3,
     2,
     1,
     1,
     {Transparency::AlphaTest, 0, 0x81},
     {".....", ".#?..", ".##..", "....."},
     {1, 2}},
    {"part of it", 1, 1, 2, 1, 0, 0, {}, {"##...", ".....", ".....", "....."}, {0, 0}},
    {"part larger than the image is cut to it",
     2,
     0,
     9,
     9,
     4,
     2,
     {},
     {".....", ".....", "....#", "....#"},
     {2, 3}},
    {"clipped at the top left",
     0,
     0,
     3,
     2,
     -2,
     -1,
     {},
     {"#....", ".....", ".....", "....."},
     {0, 0}},
    {"clipped at the bottom right",
     0,
     0,
     3,
     2,
     3,
     3,
     {},
     {".....", ".....", ".....", "...#?"},
     {3, 3}},
    {"entirely outside", 0, 0, 3, 2, 5, 0, {}, {".....", ".....", ".....", "....."}, {}},
    {"source from before the image",
     -1,
     -1,
     2,
     2,
     0,
     0,
     {},
     {".....", ".#...", ".....", "....."},
     {1, 1}},
    {"far coordinates",
     kFarNegative,
     kFarNegative,
     kFar,
     kFar,
     kFar,
     kFar,
     {},
     {".....", ".....", ".....", "....."},
     {}},
};

TEST(Canvas, ImagesBlitWithClippingColourKeyAndAlphaTest) {
  const Image image = sprite();
  for (const BlitCase& c : kBlitCases) {
    SCOPED_TRACE(c.name);
    Buffer buffer(5, 4);
    // The same sprite is drawn in each case; only the part, the place and the options change.
    const PixelRows rows = canvas::image(buffer.canvas(), image, c.sourceX, c.sourceY, c.width,
                                         c.height, c.x, c.y, c.options);
    EXPECT_EQ(buffer.picture(), c.expected);
    EXPECT_EQ(rows.empty(), c.rows.empty());
    if (!c.rows.empty()) {
      EXPECT_EQ(rows.first, c.rows.first);
      EXPECT_EQ(rows.last, c.rows.last);
    }
  }
  // The key pixel drawn opaque keeps its colour; no alpha reaches the frame.
  Buffer buffer(5, 4);
  canvas::image(buffer.canvas(), image, 0, 0, 3, 2, 0, 0, {});
  // 0xFF00FF00 in the image is stored without its top byte.
  EXPECT_EQ(buffer.at(1, 0), 0x0000FF00u);
  // The half-transparent pixel is written as full ink: without options nothing is blended with the
  // background.
  EXPECT_EQ(buffer.at(2, 0), kInk);
}

// Three by five would need 15 pixels where the image holds 6, so drawing it by its stated size
// would read past the vector. It is refused as a whole, rather than drawn as far as its pixels go.
TEST(Canvas, ImageWhoseSizesDoNotMatchItsPixelsDrawsNothing) {
  Image broken = sprite();
  broken.height = 5;
  Buffer buffer(5, 4);
  EXPECT_TRUE(canvas::image(buffer.canvas(), broken, 0, 0, 3, 5, 0, 0, {}).empty());
  EXPECT_EQ(buffer.picture(), (Rows{".....", ".....", ".....", "....."}));
}

}  // namespace

}  // namespace eng
