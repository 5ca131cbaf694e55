// Drawing and the HUD text controls through the front end, on the scripted driver: what a
// game sees, and the rows each call marks changed (read as the window side would take them),
// so that a game drawing only through these keeps exact change tracking.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <engine/draw.h>
#include <engine/gfx.h>
#include <engine/rt.h>
#include <engine/scripted.h>
#include <engine/text.h>

#include "platform/window/front_end_access.h"

namespace eng {

namespace {

class Drawing : public testing::Test {
 protected:
  void SetUp() override {
    scripted::reset();
    ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, WindowFlags::NoSwitch, 0), GfxResult::Ok);
    takeChangedRows();  // the open marks the whole frame
  }
  void TearDown() override { scripted::reset(); }

  // What the window side would copy at its next refresh.
  static PixelRows takeChangedRows() { return window_services::host().frame().takeChangedRows(); }
};

struct RowsCase {
  const char* name;
  std::function<void()> call;
  int32_t first, last;  // first > last: nothing marked
};

TEST_F(Drawing, EachCallMarksExactlyTheRowsItDrewOn) {
  const Image image{2, 3, std::vector<uint32_t>(6, 0xFF00FF00u)};
  const RowsCase cases[] = {
      {"pixel", [] { drawPixel(5, 7, 0xFF); }, 7, 7},
      {"pixel outside", [] { drawPixel(5, 48, 0xFF); }, 0, -1},
      {"line", [] { drawLine(0, 40, 63, 10, 0xFF); }, 10, 40},
      {"outline", [] { drawRectangle(3, 20, 10, 5, 0xFF); }, 20, 24},
      {"filled, clipped at the bottom", [] { drawFilledRectangle(3, 45, 10, 50, 0xFF); }, 45, 47},
      {"image", [&] { drawImage(image, 60, 30); }, 30, 32},
      {"image part", [&] { drawImagePart(image, 0, 1, 2, 1, 1, 1); }, 1, 1},
      {"clear", [] { drawClear(0x00102030); }, 0, 47},
      {"text rows cleared", [] { textClearRows(2, 3); }, 8, 23},
      {"cursor and colours mark nothing",
       [] {
         textSetCursor(4, 4);
         textSetColours(1, 2);
       },
       0, -1},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Outside a lock the call takes one of its own; inside, its rows wait for gfxUnlock,
    // which adds none of its own while the buffer was never handed out.
    c.call();
    PixelRows rows = takeChangedRows();
    EXPECT_EQ(rows.first, c.first);
    EXPECT_EQ(rows.last, c.last);
    gfxLock();
    c.call();
    EXPECT_TRUE(scripted::isLocked());
    gfxUnlock(-1, -1);
    rows = takeChangedRows();
    EXPECT_EQ(rows.first, c.first);
    EXPECT_EQ(rows.last, c.last);
  }
  EXPECT_EQ(scripted::pixel(5, 7), 0x00102030u) << "the clear came after the pixel";
}

TEST_F(Drawing, WhatIsDrawnIsWhatTheFrameHolds) {
  drawFilledRectangle(10, 10, 4, 2, 0xFFABCDEFu);
  EXPECT_EQ(scripted::pixel(10, 10), 0x00ABCDEFu);
  EXPECT_EQ(scripted::pixel(13, 11), 0x00ABCDEFu);
  EXPECT_EQ(scripted::pixel(14, 11), 0u);
  EXPECT_EQ(scripted::pixel(13, 12), 0u);
  const Image keyed{2, 1, {0xFF112233u, 0xFF00FF00u}};
  drawImage(keyed, 10, 10, {Transparency::ColourKey, 0x00FF00});
  EXPECT_EQ(scripted::pixel(10, 10), 0x00112233u);
  EXPECT_EQ(scripted::pixel(11, 10), 0x00ABCDEFu);
}

TEST_F(Drawing, HudTextGoesWhereAndInTheColoursItIsPut) {
  // 80 columns, so that print zones are in use.
  scripted::reset();
  ASSERT_EQ(gfxOpenWindow(640, 48, 32, 1, WindowFlags::NoSwitch, 0), GfxResult::Ok);
  rtPrintText(0, "score", PrintMask::Newline);
  textSetCursor(3, 5);
  textSetColours(0x00FFFF00, 0x00000080);
  rtPrintText(0, "hi", 0);
  EXPECT_EQ(scripted::textRow(0), "score");
  // Read against its background, the cells around it (black) read as full blocks.
  EXPECT_EQ(scripted::textRow(2, 0x00000080).substr(0, 8), "\xDB\xDB\xDB\xDBhi\xDB\xDB");
  EXPECT_EQ(scripted::textRow(2), "    \xDB\xDB") << "yellow on blue is all ink on black";
  EXPECT_EQ(scripted::pixel(4 * 8 + 7, 2 * 8), 0x00000080u);
  // Print zones count from the column the cursor was put on: column 5 pads to 15.
  textSetColours(kDefaultTextInk, kDefaultTextPaper);
  textSetCursor(4, 5);
  rtPrintText(0, "a", PrintMask::Pad);
  rtPrintText(0, "b", 0);
  EXPECT_EQ(scripted::textRow(3), "    a         b");
  EXPECT_EQ(textRowCount(), 6);

  // Clearing: cells in the background colour, cursor home, zones from column 1 again.
  textSetColours(kDefaultTextInk, 0x00200000);
  textClear();
  EXPECT_EQ(scripted::pixel(0, 0), 0x00200000u);
  EXPECT_EQ(scripted::pixel(639, 47), 0x00200000u);
  rtPrintText(0, "x", PrintMask::Pad);
  rtPrintText(0, "y", 0);
  EXPECT_EQ(scripted::textRow(0, 0x00200000), "x             y");
  // Rows to clear are clamped; the cursor stays.
  textClearRows(-5, 1);
  EXPECT_EQ(scripted::textRow(0, 0x00200000), "");
  rtPrintText(0, "z", 0);
  EXPECT_EQ(scripted::textRow(0, 0x00200000), "               z");
}

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Pixels of the 64 x 48 frame that are not black.
int32_t paintedPixels() {
  int32_t painted = 0;
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 64; ++x) painted += scripted::pixel(x, y) != 0 ? 1 : 0;
  }
  return painted;
}

struct ExtremeCase {
  const char* name;
  std::function<void()> call;
  int32_t painted;      // pixels drawn in the 64 x 48 frame
  int32_t first, last;  // rows marked changed; first > last: none
};

// Every int32 a game can pass draws exactly the frame's share of the ideal shape.
TEST_F(Drawing, ExtremeArgumentsDrawExactlyWhatFallsInsideTheFrame) {
  const Image image{2, 3, std::vector<uint32_t>(6, 0xFF00FF00u)};
  const Image mismatched{-1, -1, {0xFF00FF00u}};  // sizes whose product wraps to its count
  const ExtremeCase cases[] = {
      {"pixel at int32's ends", [] { drawPixel(kMin, kMax, ~0u); }, 0, 0, -1},
      {"pixel at -1", [] { drawPixel(-1, -1, ~0u); }, 0, 0, -1},
      {"pixel at 0 in every colour bit", [] { drawPixel(0, 0, ~0u); }, 1, 0, 0},
      {"diagonal between int32's ends", [] { drawLine(kMin, kMin, kMax, kMax, 0xFF); }, 48, 0, 47},
      {"diagonal the other way, outside", [] { drawLine(kMax, kMin, kMin, kMax, 0xFF); }, 0, 0, -1},
      {"vertical between int32's ends", [] { drawLine(5, kMin, 5, kMax, 0xFF); }, 48, 0, 47},
      {"horizontal between int32's ends", [] { drawLine(kMax, 7, kMin, 7, 0xFF); }, 64, 7, 7},
      {"line between the far corners of int32", [] { drawLine(kMin, kMax, kMin, kMax, 0xFF); }, 0,
       0, -1},
      {"outline from int32's start", [] { drawRectangle(kMin, kMin, kMax, kMax, 0xFF); }, 0, 0, -1},
      {"outline around the frame", [] { drawRectangle(-1, -1, kMax, kMax, 0xFF); }, 0, 0, -1},
      {"outline of int32's widest width", [] { drawRectangle(0, 0, kMax, 1, 0xFF); }, 64, 0, 0},
      {"outline of negative size", [] { drawRectangle(0, 0, kMin, kMin, 0xFF); }, 0, 0, -1},
      {"filled from int32's start", [] { drawFilledRectangle(kMin, kMin, kMax, kMax, 0xFF); }, 0, 0,
       -1},
      {"filled over the whole frame", [] { drawFilledRectangle(-1, -1, kMax, kMax, 0xFF); },
       64 * 48, 0, 47},
      {"filled of no size", [] { drawFilledRectangle(3, 3, 0, -1, 0xFF); }, 0, 0, -1},
      {"image part from int32's start",
       [&] { drawImagePart(image, kMin, kMin, kMax, kMax, kMin, kMin); }, 0, 0, -1},
      {"image part larger than the image, cut to it",
       [&] { drawImagePart(image, -1, -1, kMax, kMax, 0, 0); }, 6, 1, 3},
      {"image at int32's end", [&] { drawImage(image, kMax, kMax); }, 0, 0, -1},
      {"image of negative size", [&] { drawImagePart(image, 0, 0, kMin, kMin, 0, 0); }, 0, 0, -1},
      {"image whose sizes do not match its pixels", [&] { drawImage(mismatched, 0, 0); }, 0, 0, -1},
      {"transparency that names no kind draws every pixel",
       [&] { drawImage(image, 0, 0, {static_cast<Transparency>(kMin)}); }, 6, 0, 2},
      // The rows the image covers count as drawn on, whatever its transparency leaves out.
      {"alpha threshold above any alpha",
       [&] {
         drawImage(image, 0, 0, {Transparency::AlphaTest, 0, ~0u});
       },
       0, 0, 2},
      {"alpha threshold 0",
       [&] {
         drawImage(image, 0, 0, {Transparency::AlphaTest, 0, 0});
       },
       6, 0, 2},
  };
  for (const ExtremeCase& c : cases) {
    SCOPED_TRACE(c.name);
    drawClear(0);
    takeChangedRows();
    c.call();
    EXPECT_EQ(paintedPixels(), c.painted);
    const PixelRows rows = takeChangedRows();
    EXPECT_EQ(rows.empty(), c.first > c.last);
    if (!rows.empty()) {
      EXPECT_EQ(rows.first, c.first);
      EXPECT_EQ(rows.last, c.last);
    }
  }
}

// Where the next printed byte lands, as (row, column) from 1; (0, 0) when it is nowhere.
std::pair<int32_t, int32_t> printedAt() {
  rtPrintText(0, "@", 0);
  const std::vector<std::string> rows = scripted::textRows();
  for (size_t row = 0; row < rows.size(); ++row) {
    const size_t column = rows[row].find('@');
    if (column != std::string::npos) {
      return {static_cast<int32_t>(row + 1), static_cast<int32_t>(column + 1)};
    }
  }
  return {0, 0};
}

struct CursorCase {
  int32_t row, column;
  int32_t atRow, atColumn;  // where it lands in the 8 x 6 grid
};

struct ClearCase {
  int32_t first, last;
  const char* cleared;  // per text row 1 to 6: 'x' cleared, '.' kept
};

// Positions from 1 are taken down to the layer's from 0 without overflowing: int32's lowest
// value clamps as the one above it does.
TEST_F(Drawing, ExtremeTextPositionsClampIntoTheGrid) {
  const CursorCase cursors[] = {
      {kMin, kMin, 1, 1},     {kMin + 1, kMin + 1, 1, 1}, {0, -1, 1, 1},
      {kMax, kMax, 6, 8},     {-1, kMax, 1, 8},           {kMin, 3, 1, 3},
      {kMax - 1, kMin, 6, 1},
  };
  for (const CursorCase& c : cursors) {
    SCOPED_TRACE(testing::Message() << "cursor " << c.row << ", " << c.column);
    textClear();
    textSetCursor(c.row, c.column);
    EXPECT_EQ(printedAt(), std::make_pair(c.atRow, c.atColumn));
  }

  const ClearCase clears[] = {
      {kMin, 1, "x....."},    {kMin + 1, 1, "x....."}, {kMin, kMax, "xxxxxx"},
      {kMax, kMin, "......"}, {0, 0, "......"},        {6, kMax, ".....x"},
      {7, 7, "......"},       {kMax, kMax, "......"},  {kMin, kMin, "......"},
      {-1, 2, "xx...."},
  };
  for (const ClearCase& c : clears) {
    SCOPED_TRACE(testing::Message() << "rows " << c.first << " to " << c.last);
    for (int32_t row = 1; row <= 6; ++row) {
      textSetCursor(row, 1);
      rtPrintText(0, "AAAAAAA", 0);
    }
    textClearRows(c.first, c.last);
    std::string cleared;
    for (int32_t row = 0; row < 6; ++row) cleared += scripted::textRow(row).empty() ? 'x' : '.';
    EXPECT_EQ(cleared, c.cleared);
  }
}

TEST_F(Drawing, CellsNoTextWroteReadAsTheirPixelsLook) {
  drawFilledRectangle(0, 0, 16, 8, 0x00FF0000);
  EXPECT_EQ(scripted::textRow(0), "\xDB\xDB");
  EXPECT_EQ(scripted::textRow(0, 0x00FF0000), "  \xDB\xDB\xDB\xDB\xDB\xDB");
}

TEST(DrawingWithoutWindow, DrawsNothingAndNeedsNoLock) {
  scripted::reset();
  drawClear(1);
  drawLine(0, 0, 10, 10, 1);
  textSetCursor(2, 2);
  textClear();
  EXPECT_EQ(textRowCount(), 0);
  EXPECT_EQ(scripted::lockCalls(), 0);
  EXPECT_FALSE(scripted::isLocked());
  // A new window starts white on black with the cursor home.
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
  textSetColours(0x00FF0000, 0x0000FF00);
  scripted::reset();
  ASSERT_EQ(gfxOpenWindow(64, 48, 32, 1, 0, 0), GfxResult::Ok);
  rtPrintText(0, "w", 0);
  EXPECT_EQ(scripted::textRow(0), "w");
  scripted::reset();
}

}  // namespace

}  // namespace eng
