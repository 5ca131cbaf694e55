/*
 * Runs print calls through the runtime and compares the exact text that reaches a fake text layer.
 * The main test is a table: each case resets the layer and the column count, sends its items in
 * order and compares the text once at the end. That count lives in the runtime and carries over
 * from one print call to the next, so padding depends on what was printed before. The two smaller
 * tests check when the count stays put and when it restarts.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <engine/rt.h>

#include "platform/runtime/print_column.h"
#include "tests/platform/runtime/fake_text_layer.h"

namespace eng {

namespace {

// isNumber picks the print call, and with it which of text and number is used; the other holds a
// filler value.
struct Item {
  bool isNumber;
  std::string text;
  int32_t number;
  int32_t mask;
};

Item text(std::string t, int32_t mask = 0) {
  return {false, std::move(t), 0, mask};
}
Item number(int32_t n, int32_t mask = 0) {
  return {true, "", n, mask};
}
// Moves the column by n, so a case can place the next pad exactly: 55 in 80 columns pads by 1, 56
// breaks the line.
std::string xs(std::size_t n) {
  return std::string(n, 'x');
}
std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}

struct PrintCase {
  const char* name;
  int32_t columns;
  std::vector<Item> items;
  std::string expected;
};

// The bits combine, and padding comes before the line end.
constexpr int32_t kPad = PrintMask::Pad;
constexpr int32_t kNewline = PrintMask::Newline;

TEST(Print, WritesItemsToTheTextLayer) {
  const std::vector<PrintCase> cases = {
      {"positive", 80, {number(5)}, " 5"},
      {"zero", 80, {number(0)}, " 0"},
      {"negative", 80, {number(-5)}, "-5"},
      {"extremes", 80, {number(INT_MIN), number(INT_MAX)}, "-2147483648 2147483647"},
      {"newline", 80, {text("ab", kNewline)}, "ab\r\n"},
      {"pad to next zone", 80, {text("ab", kPad)}, "ab" + spaces(12)},
      {"pad on a zone start moves on", 80, {text(xs(14), kPad)}, xs(14) + spaces(14)},
      {"pad at line start", 80, {text("", kPad)}, spaces(14)},
      {"padding counts",
       80,
       {text("ab", kPad), text("cd", kPad)},
       "ab" + spaces(12) + "cd" + spaces(12)},
      {"numbers in zones",
       80,
       {number(7, kPad), number(-3, kNewline)},
       " 7" + spaces(12) + "-3\r\n"},
      {"last zone of 80 starts at 57", 80, {text(xs(55), kPad)}, xs(55) + " "},
      {"zone 71 of 80 breaks the line",
       80,
       {text(xs(56), kPad), text("y", kPad)},
       xs(56) + "\r\ny" + spaces(13)},
      {"zone 71 is beyond 84 - 14", 84, {text(xs(60), kPad)}, xs(60) + "\r\n"},
      {"zone 71 is within 85 - 14", 85, {text(xs(60), kPad)}, xs(60) + spaces(10)},
      {"counts from CR", 80, {text("abc\rde", kPad)}, "abc\rde" + spaces(12)},
      {"counts from LF", 80, {text("abc\nde", kPad)}, "abc\nde" + spaces(12)},
      {"counts from the newline bit",
       80,
       {text("abc", kNewline), text("de", kPad)},
       "abc\r\nde" + spaces(12)},
      {"column modulo width", 40, {text(xs(45), kPad)}, xs(45) + spaces(9)},
      {"pad then newline", 80, {text("ab", kPad | kNewline)}, "ab" + spaces(12) + "\r\n"},
      {"no window", 0, {text("abc", kPad | kNewline), number(1, kPad)}, ""},
      // Masks at int32's ends: -1 holds both bits, the sign bit alone neither.
      {"mask -1 pads, then ends the line", 80, {text("ab", -1)}, "ab" + spaces(12) + "\r\n"},
      {"mask of int32's lowest",
       80,
       {text("ab", INT_MIN), number(INT_MIN, INT_MIN)},
       "ab-2147483648"},
      {"int32's lowest padded",
       80,
       {number(INT_MIN, kPad), number(INT_MAX, kPad)},
       "-2147483648" + spaces(3) + " 2147483647" + spaces(3)},
  };
  for (const PrintCase& c : cases) {
    fake_text::reset(c.columns);
    // Without this a case would start where the last one stopped: "ab" from column 2 would pad by
    // 10, not 12.
    rtResetPrintColumn();
    for (const Item& item : c.items) {
      if (item.isNumber) {
        // A number of 0 or more gets a space in the sign's place, so 7 takes two columns and pads
        // by 12.
        rtPrintInt(0, item.number, item.mask);
      } else {
        rtPrintText(0, item.text, item.mask);
      }
    }
    EXPECT_EQ(fake_text::written(), c.expected) << c.name;
  }
}

TEST(Print, OtherFilesPrintNothingAndLeaveTheColumn) {
  fake_text::reset(80);
  rtPrintText(1, "abc", kPad);
  rtPrintInt(2, 5, kNewline);
  rtPrintText(INT_MIN, "abc", -1);
  rtPrintInt(INT_MAX, INT_MIN, -1);
  rtPrintText(-1, "abc", kNewline);
  EXPECT_EQ(fake_text::written(), "");
  // An empty text prints only its padding, so it shows the column: a full 14 spaces means the
  // count stood on a zone start.
  rtPrintText(0, "", kPad);
  EXPECT_EQ(fake_text::written(), spaces(14));
}

TEST(Print, ResetStartsTheColumnCountAgain) {
  fake_text::reset(80);
  rtPrintText(0, "abc", 0);
  // Without the reset, the three columns of "abc" would leave a pad of 11 instead of 14.
  rtResetPrintColumn();
  rtPrintText(0, "", kPad);
  EXPECT_EQ(fake_text::written(), "abc" + spaces(14));
}

}  // namespace

}  // namespace eng
