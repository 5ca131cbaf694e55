#include "platform/text/text_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text_decode.h"

namespace eng {

namespace {

// A pixel value no text ever paints, to see what the layer leaves alone.
constexpr uint32_t kSentinel = 0x00123456;

// A frame buffer with its layer; width and height in cells plus optional remainder pixels.
struct Screen {
  Screen(int32_t columns, int32_t rows, int32_t extraX = 0, int32_t extraY = 0)
      : width(columns * 8 + extraX),
        height(rows * 8 + extraY),
        pixels(static_cast<size_t>(width) * height, kTextPaper),
        layer(pixels.data(), width, height) {}

  std::vector<std::string> text() const { return decodeText(pixels.data(), width, height); }
  uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }

  int32_t width;
  int32_t height;
  std::vector<uint32_t> pixels;
  TextLayer layer;
};

using Rows = std::vector<std::string>;

TEST(TextLayer, LineFeedEndingTheSixtiethLineScrollsTheFirstAway) {
  Screen screen(80, 60);
  ASSERT_EQ(screen.layer.columns(), 80);
  ASSERT_EQ(screen.layer.rows(), 60);
  for (int line = 1; line <= 59; ++line) {
    screen.layer.write("line " + std::to_string(line) + "\r\n");
  }
  screen.layer.write("line 60\r");
  EXPECT_EQ(screen.text()[0], "line 1");

  const PixelRows changed = screen.layer.write("\n");
  const Rows text = screen.text();
  EXPECT_EQ(text[0], "line 2");
  EXPECT_EQ(text[58], "line 60");
  EXPECT_EQ(text[59], "");
  EXPECT_EQ(screen.layer.cursorRow(), 59);
  EXPECT_EQ(screen.layer.cursorColumn(), 0);
  EXPECT_FALSE(screen.layer.scrollWaiting());
  EXPECT_EQ(changed.first, 0);
  EXPECT_EQ(changed.last, 479);
}

TEST(TextLayer, WrapsAfterTheLastColumn) {
  Screen screen(4, 3);
  screen.layer.write("abcdef");
  EXPECT_EQ(screen.text(), (Rows{"abcd", "ef", ""}));
  EXPECT_EQ(screen.layer.cursorRow(), 1);
  EXPECT_EQ(screen.layer.cursorColumn(), 2);

  // A row filled exactly has already wrapped: CR stays on the new row, LF leaves it blank.
  Screen cr(4, 3);
  cr.layer.write("abcd\rX");
  EXPECT_EQ(cr.text(), (Rows{"abcd", "X", ""}));
  Screen lf(4, 3);
  lf.layer.write("abcd\nX");
  EXPECT_EQ(lf.text(), (Rows{"abcd", "", "X"}));
}

TEST(TextLayer, FillingTheLastRowDefersTheScrollToTheNextByte) {
  struct Case {
    const char* next;
    Rows text;
    int32_t column;
  };
  const Case cases[] = {
      {"X", {"efgh", "ijkl", "X"}, 1},
      {"\r", {"efgh", "ijkl", ""}, 0},
      {"\n", {"ijkl", "", ""}, 0},
      {"\r\n", {"ijkl", "", ""}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.next)));
    Screen screen(4, 3);
    screen.layer.write("abcdefghijkl");
    EXPECT_EQ(screen.text(), (Rows{"abcd", "efgh", "ijkl"}));
    EXPECT_TRUE(screen.layer.scrollWaiting());
    EXPECT_TRUE(screen.layer.write("").empty());
    EXPECT_EQ(screen.text(), (Rows{"abcd", "efgh", "ijkl"}));

    const PixelRows changed = screen.layer.write(c.next);
    EXPECT_EQ(screen.text(), c.text);
    EXPECT_EQ(screen.layer.cursorRow(), 2);
    EXPECT_EQ(screen.layer.cursorColumn(), c.column);
    EXPECT_EQ(changed.first, 0);
    EXPECT_EQ(changed.last, 23);
  }
}

TEST(TextLayer, DrawsGlyphPixelExactAndPaintsTheWholeCell) {
  Screen screen(3, 2);
  std::fill(screen.pixels.begin(), screen.pixels.end(), kSentinel);
  // 0xB0 checks that bytes above 0x7F are not taken as negative.
  const uint8_t codes[] = {'A', 0xB0};
  screen.layer.write("\n?");
  for (const uint8_t code : codes) {
    const int32_t column = screen.layer.cursorColumn();
    screen.layer.write(std::string(1, static_cast<char>(code)));
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 8; ++x) {
        const bool ink = (kGlyphsCp437[code][y] & (0x80 >> x)) != 0;
        EXPECT_EQ(screen.at(column * 8 + x, 8 + y), ink ? kTextInk : kTextPaper)
            << "code " << int{code} << " x " << x << " y " << y;
      }
    }
  }
  // The untouched top row keeps whatever was there.
  for (int32_t x = 0; x < screen.width; ++x) {
    EXPECT_EQ(screen.at(x, 0), kSentinel);
  }
}

TEST(TextLayer, ReportsThePixelRowsItChanged) {
  struct Case {
    const char* before;
    const char* bytes;
    int32_t first;
    int32_t last;
  };
  const Case cases[] = {
      {"", "a", 0, 7},           {"\n", "a", 8, 15},
      {"", "abcde", 0, 15},       // wraps onto the second row
      {"", "\r\n\r\n", 0, -1},    // moving the cursor draws nothing
      {"\n\n", "\n", 0, 23},      // scroll: every cell row, not the remainder strip
      {"\n\nabc", "d", 16, 23},   // fills the last row; the scroll waits
      {"\n\nabcd", "\r", 0, 23},  // the waiting scroll
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.before) + "|" + c.bytes));
    Screen screen(4, 3, 5, 6);
    screen.layer.write(c.before);
    const PixelRows changed = screen.layer.write(c.bytes);
    EXPECT_EQ(changed.first, c.first);
    EXPECT_EQ(changed.last, c.last);
  }
}

TEST(TextLayer, ScrollingLeavesTheRemainderStripAlone) {
  Screen screen(4, 3, 5, 6);
  std::fill(screen.pixels.begin(), screen.pixels.end(), kSentinel);
  screen.layer.write("abcdefghijklmnop\nq");
  EXPECT_EQ(screen.text(), (Rows{"mnop", "", "q"}));
  for (int32_t y = 0; y < screen.height; ++y) {
    for (int32_t x = 0; x < screen.width; ++x) {
      if (x >= 32 || y >= 24) {
        ASSERT_EQ(screen.at(x, y), kSentinel) << x << "," << y;
      }
    }
  }
}

TEST(TextLayer, BufferWithoutAWholeCellTakesNoText) {
  std::vector<uint32_t> pixels(7 * 20, kSentinel);
  TextLayer layer(pixels.data(), 7, 20);
  EXPECT_EQ(layer.columns(), 0);
  EXPECT_EQ(layer.rows(), 0);
  EXPECT_TRUE(layer.write("abc\r\nabc").empty());
  for (const uint32_t pixel : pixels) {
    ASSERT_EQ(pixel, kSentinel);
  }
}

// One write that scrolls many rows against the same bytes written one at a time (each
// single byte scrolls at most once): pixels, cursor, waiting scroll and reported rows agree.
struct ScrollCase {
  const char* name;
  int32_t columns, rows;
  int32_t extraX, extraY;
  std::string before;  // written first, byte by byte, on both screens
  std::string text;
};

std::string lines(int count, const char* ending) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + ending;
  return text;
}

TEST(TextLayer, AWriteScrollingManyRowsEndsAsRowByRowScrolling) {
  const ScrollCase cases[] = {
      {"64 lines on 60 rows", 80, 60, 0, 0, "", lines(64, "\r\n")},
      {"exactly one screenful", 10, 4, 0, 0, "", lines(4, "\n")},
      {"many screenfuls, more than the rows", 10, 4, 3, 5, "", lines(23, "\n")},
      {"long line wrapping past the bottom", 5, 3, 0, 0, "ab\n", std::string(37, 'x')},
      {"from a waiting scroll", 4, 2, 0, 0, "abcdefgh", "ij\nkl\r\nmn"},
      {"ending with a waiting scroll", 4, 2, 0, 0, "q\n", "abcdefghijkl"},
      {"carriage returns overwrite before the scroll", 6, 2, 0, 0, "", "aaaaaa\rbb\ncc\n\ndd\r\n"},
      {"line feeds only", 3, 3, 0, 0, "xyz", "\n\n\n\n\n\n\n"},
      {"no scroll at all", 8, 3, 0, 0, "", "ab\ncd"},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen once(c.columns, c.rows, c.extraX, c.extraY);
    Screen byByte(c.columns, c.rows, c.extraX, c.extraY);
    std::fill(once.pixels.begin(), once.pixels.end(), kSentinel);
    std::fill(byByte.pixels.begin(), byByte.pixels.end(), kSentinel);
    for (Screen* screen : {&once, &byByte}) {
      screen->layer.setColours(0x00FFFF00, 0x00000080);
      for (const char byte : c.before) screen->layer.write(std::string_view(&byte, 1));
    }
    const PixelRows onceRows = once.layer.write(c.text);
    PixelRows byteRows;
    for (const char byte : c.text) {
      byteRows = byteRows.merged(byByte.layer.write(std::string_view(&byte, 1)));
    }
    EXPECT_TRUE(once.pixels == byByte.pixels);
    EXPECT_EQ(once.layer.cursorRow(), byByte.layer.cursorRow());
    EXPECT_EQ(once.layer.cursorColumn(), byByte.layer.cursorColumn());
    EXPECT_EQ(once.layer.scrollWaiting(), byByte.layer.scrollWaiting());
    EXPECT_EQ(onceRows.first, byteRows.first);
    EXPECT_EQ(onceRows.last, byteRows.last);
  }
}

TEST(TextLayer, CursorColoursAndClearingForAHud) {
  constexpr uint32_t kInk = 0x00FFFF00;
  constexpr uint32_t kPaper = 0x00000080;
  Screen screen(6, 4, 3, 2);
  // The strip right of and below the cells must never change.
  for (int32_t y = 0; y < screen.height; ++y) {
    for (int32_t x = 0; x < screen.width; ++x) {
      if (x >= 48 || y >= 32) screen.pixels[static_cast<size_t>(y * screen.width + x)] = kSentinel;
    }
  }
  screen.layer.write("top\n");

  // Placed writes go where they are put; clamped into the grid.
  screen.layer.moveCursor(2, 3);
  screen.layer.write("ab");
  screen.layer.moveCursor(99, -5);
  EXPECT_EQ(screen.layer.cursorRow(), 3);
  EXPECT_EQ(screen.layer.cursorColumn(), 0);
  screen.layer.write("z");
  EXPECT_EQ(screen.text(), (Rows{"top", "", "   ab", "z"}));

  // Colours: a glyph's ink and background are the set colours, the default is unchanged
  // before.
  screen.layer.moveCursor(1, 0);
  screen.layer.setColours(kInk | 0xFF000000u, kPaper);
  screen.layer.write("A");
  const uint8_t* glyph = kGlyphsCp437[static_cast<uint8_t>('A')];
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      ASSERT_EQ(screen.at(x, 8 + y), (glyph[y] & (0x80u >> x)) != 0 ? kInk : kPaper);
    }
  }
  EXPECT_EQ(screen.at(0, 0), kTextPaper) << "earlier text keeps its colours";
  EXPECT_EQ(
      decodeTextRow(screen.pixels.data(), screen.width, screen.height, screen.width, 1, '?', kPaper)
          .substr(0, 1),
      "A");

  // Clearing rows paints cells only, in the paper colour, and leaves the cursor.
  const PixelRows cleared = screen.layer.clearRows(2, 9);
  EXPECT_EQ(cleared.first, 16);
  EXPECT_EQ(cleared.last, 31);
  for (int32_t y = 16; y < screen.height; ++y) {
    for (int32_t x = 0; x < screen.width; ++x) {
      const bool cell = x < 48 && y < 32;
      ASSERT_EQ(screen.at(x, y), cell ? kPaper : kSentinel) << x << "," << y;
    }
  }
  EXPECT_EQ(screen.layer.cursorRow(), 1);
  EXPECT_EQ(screen.layer.cursorColumn(), 1);
  EXPECT_EQ(screen.text()[0], "top");
  EXPECT_TRUE(screen.layer.clearRows(3, 2).empty());
  EXPECT_TRUE(screen.layer.clearRows(-9, -1).empty());

  // Scrolling frees rows in the paper colour set at the time.
  screen.layer.moveCursor(3, 0);
  screen.layer.write("\n");
  for (int32_t x = 0; x < 48; ++x) ASSERT_EQ(screen.at(x, 31), kPaper);
}

}  // namespace

}  // namespace eng
