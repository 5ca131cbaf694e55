// The built demo as a user meets it: a real window on a private X server, driven with
// XTest, its text read back from the server's pixels with the glyph table.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "demo_session.h"

namespace {

constexpr int32_t kTextRows = 480 / 8;
// Columns of a print zone: numbers start at columns 1, 15, 29 and 43.
constexpr size_t kZoneWidth = 14;
// Display numbers are searched downwards from here for one without a server; nothing on a
// test machine numbers its displays this high.
constexpr int kHighDisplayNumber = 59999;

// Appends to a string instead of prepending to a temporary: g++ 12 at -O2 warns falsely
// (-Wrestrict) about the insert that "literal" + std::string makes.
std::string numberText(int32_t n) {
  std::string text = n < 0 ? "" : " ";
  text += std::to_string(n);
  return text;
}

// A move's line: x, y, dx, dy starting at columns 1, 15, 29 and 43.
std::string moveLine(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  std::string row;
  const int32_t numbers[] = {x, y, dx, dy};
  for (size_t i = 0; i < 4; ++i) {
    row.resize(i * kZoneWidth, ' ');
    row += numberText(numbers[i]);
  }
  return row;
}

// One thing a user does: either a pointer move to an offset from the window's centre, which
// prints a line, or other input, which must print nothing.
struct Step {
  const char* name;
  std::optional<x11::Point> moveTo;
  std::function<void(x11::XTestInput&)> other;
};

std::vector<std::string> rowsUpTo(const std::vector<std::string>& rows, size_t count) {
  return std::vector<std::string>(rows.begin(), rows.begin() + static_cast<long>(count));
}

TEST(DemoEndToEndTest, PrintsEveryMoveAndNothingElseThenClosesWithStatusOne) {
  DemoSession session(DEMO_EXECUTABLE);
  ASSERT_TRUE(session.ready()) << session.error();
  const x11::Rect box = session.box();
  ASSERT_EQ(box.width, 640);
  ASSERT_EQ(box.height, 480);

  // The window opened under the parked pointer and took the focus: that arrival was the
  // demo's MouseEnter, so every move below is a MouseMove, its motion counted from the last.
  const x11::Point centre{box.x + box.width / 2, box.y + box.height / 2};
  const Step steps[] = {
      {"right", x11::Point{40, 0}, nullptr},
      {"keys", std::nullopt,
       [](x11::XTestInput& in) {
         in.tap(XK_a);
         in.tap(XK_Return);
         in.tap(XK_Escape);
         in.keyDown(XK_Shift_L);
         in.tap(XK_b);
         in.keyUp(XK_Shift_L);
       }},
      {"down", x11::Point{40, 31}, nullptr},
      {"buttons", std::nullopt,
       [](x11::XTestInput& in) {
         in.click(1);
         in.click(3);
         in.click(2);
         in.click(1);  // with the next one, a double click
         in.click(1);
       }},
      {"left", x11::Point{-57, 31}, nullptr},
      {"wheels", std::nullopt,
       [](x11::XTestInput& in) {
         in.wheel(1);
         in.wheel(-2);
         in.horizontalWheel(1);
         in.horizontalWheel(-1);
       }},
      {"up", x11::Point{-57, -44}, nullptr},
      {"left and up", x11::Point{-200, -150}, nullptr},
      {"right and down", x11::Point{250, 200}, nullptr},
  };

  std::vector<std::string> expected{"main screen shown"};
  x11::Point at = centre;
  for (const Step& step : steps) {
    if (!step.moveTo) {
      step.other(session.input());
      continue;
    }
    const x11::Point to{centre.x + step.moveTo->x, centre.y + step.moveTo->y};
    session.input().moveTo(to.x, to.y);
    expected.push_back(moveLine(to.x - box.x, to.y - box.y, to.x - at.x, to.y - at.y));
    at = to;
    // The line must show before the next move, or two moves could merge into one event.
    const auto shown = session.waitForText([&](const std::vector<std::string>& rows) {
      return rows.size() >= expected.size() && rowsUpTo(rows, expected.size()) == expected;
    });
    ASSERT_GE(shown.size(), expected.size()) << "after the move " << step.name;
    ASSERT_EQ(rowsUpTo(shown, expected.size()), expected) << "after the move " << step.name;
  }

  expected.resize(kTextRows);
  EXPECT_EQ(session.text(), expected) << "the whole window";

  session.x().sendDeleteWindow(session.window());
  const auto end = session.demo().waitForExit(kDemoWait);
  ASSERT_TRUE(end) << "the demo did not end after the close message";
  EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe();
  EXPECT_EQ(session.demo().standardError(), "");
  EXPECT_EQ(session.demo().standardOutput(), "");
}

// A display number that no server serves: no socket for it.
std::string unservedDisplay() {
  int n = kHighDisplayNumber;
  for (struct stat info{}; n > 0; --n) {
    if (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &info) != 0) {
      break;
    }
  }
  std::string name = ":";
  name += std::to_string(n);
  return name;
}

TEST(DemoEndToEndTest, WithoutADisplayEndsWithStatusOneAndOneDiagnosticLine) {
  setenv("DISPLAY", unservedDisplay().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  ChildProcess demo(DEMO_EXECUTABLE);
  ASSERT_TRUE(demo.started()) << demo.error();
  const auto end = demo.waitForExit(kDemoWait);
  ASSERT_TRUE(end) << "the demo kept running without a display";
  EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe();
  const std::string errors = demo.standardError();
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not exactly one line: " << errors;
  EXPECT_EQ(errors.rfind("demo: ", 0), 0u) << "does not name the program: " << errors;
  EXPECT_EQ(demo.standardOutput(), "");
}

}  // namespace
