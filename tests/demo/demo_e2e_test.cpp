// The built demo as a user meets it: a real window on a private X server, driven with
// XTest, its text read back from the server's pixels with the glyph table.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "harness/wayland/weston.h"
#include "harness/x11/ewmh.h"
#include "harness/x11/wait_until.h"
#include "tools/demo_tour/demo_session.h"

namespace {

constexpr int32_t kTextRows = 480 / 8;
// Columns of a print zone: numbers start at columns 1, 15, 29 and 43.
constexpr size_t kZoneWidth = 14;
// Display numbers are searched downwards from here for one without a server; nothing on a
// test machine numbers its displays this high.
constexpr int kHighDisplayNumber = 59999;
// A start that takes longer has hung: a plain start takes well under a second, a
// ThreadSanitizer build's one or two.
constexpr std::chrono::milliseconds kStartLimit{5000};
// Taps one millisecond apart: 1000 taps a second, 2000 button events.
constexpr std::chrono::microseconds kTapInterval{1000};
// Long enough for the taps to fill the event queue before the close goes in.
constexpr std::chrono::milliseconds kFloodBeforeClose{1000};
// The taps go on this long after the close. On a quiet machine a close that gets through
// ends the demo in well under a tenth of this, under the taps.
constexpr std::chrono::milliseconds kTapsAfterClose{2000};
// The button whose click the close interrupts: X button 1, the left one.
constexpr uint32_t kHeldButton = 1;

// The demo's own options: a Windows build runs through its launcher (wine).
DemoSessionOptions demoOptions(DemoSessionOptions options = {}) {
#if defined(DEMO_LAUNCHER)
  options.launcher = DEMO_LAUNCHER;
#endif
  return options;
}

// A desktop's screen, larger than the tests' own. Wine learns the screen's size once per
// running prefix, and the Windows build's tests share one prefix, so there every test
// meets the same screen.
#if defined(DEMO_LAUNCHER)
constexpr x11::ScreenGeometry kLargeScreen = kDemoScreen;
#else
constexpr x11::ScreenGeometry kLargeScreen{1920, 1080};
#endif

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

// What a user does and sees: moves print their lines, other input prints nothing, and
// the close action ends the demo with status 1.
void printsEveryMoveAndNothingElseThenCloses(DemoSession& session,
                                             const std::function<void()>& close) {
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

  close();
  const auto end = session.demo().waitForExit(kDemoWait);
  ASSERT_TRUE(end) << "the demo did not end after the close action";
  EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe();
  EXPECT_EQ(session.demo().standardError(), "");
  EXPECT_EQ(session.demo().standardOutput(), "");
}

TEST(DemoEndToEndTest, PrintsEveryMoveAndNothingElseThenClosesWithStatusOne) {
  DemoSession session(DEMO_EXECUTABLE, demoOptions());
  ASSERT_TRUE(session.ready()) << session.error();
  printsEveryMoveAndNothingElseThenCloses(session,
                                          [&] { session.x().sendDeleteWindow(session.window()); });
}

// On a desktop with a window manager (label wm): framed, its inside centred on a large
// screen, the same lines, and the manager's own close action (as its close button sends).
TEST(DemoUnderWindowManagerTest, CentredFramedPrintsEveryMoveAndTheManagersCloseEndsIt) {
  DemoSession session(DEMO_EXECUTABLE,
                      demoOptions({.screen = kLargeScreen, .windowManager = true}));
  ASSERT_TRUE(session.ready()) << session.error();
  EXPECT_NE(x11::frameOf(session.x(), session.window()), session.window()) << "not framed";
  EXPECT_EQ(session.box().x, (kLargeScreen.width - 640) / 2);
  EXPECT_EQ(session.box().y, (kLargeScreen.height - 480) / 2);
  EXPECT_FALSE(x11::isAllowed(session.x(), session.window(), "_NET_WM_ACTION_MAXIMIZE_HORZ"))
      << "the demo has no maximise button";
  printsEveryMoveAndNothingElseThenCloses(
      session, [&] { x11::requestClose(session.x(), session.window()); });
}

#if !defined(DEMO_LAUNCHER)
// On a Wayland desktop, as an X client of the compositor's Xwayland: the window opens at
// its size, shows its first line, and the close ends it with status 1, nothing on its
// standard streams.
TEST(DemoUnderXwaylandTest, OpensShowsItsFirstLineAndClosesWithStatusOne) {
  x11::VirtualDisplay display({1024, 768});
  ASSERT_TRUE(display.ready()) << display.error();
  Weston weston({.width = 1024, .height = 768, .shell = WestonShell::Desktop, .xwayland = true});
  ASSERT_TRUE(weston.ready()) << weston.error();
  // The demo and the reads below go to Xwayland; Xvfb only holds weston's output.
  setenv("DISPLAY", weston.xwaylandDisplay().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  ChildProcess demo(DEMO_EXECUTABLE);
  ASSERT_TRUE(demo.started()) << demo.error();
  x11::XConnection x;
  ASSERT_TRUE(x.connected()) << "no Xwayland at " << weston.xwaylandDisplay();
  const auto window = x.waitForWindow("demo", kDemoWait);
  ASSERT_TRUE(window) << "no demo window; it said: " << demo.standardError();
  EXPECT_EQ(x.geometry(*window).width, kDemoFrameWidth);
  EXPECT_EQ(x.geometry(*window).height, kDemoFrameHeight);
  const std::vector<std::string> rows = waitForText(
      x, *window,
      [](const std::vector<std::string>& text) {
        return !text.empty() && text[0] == "main screen shown";
      },
      kDemoWait);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], "main screen shown");
  x.sendDeleteWindow(*window);
  const auto end = demo.waitForExit(kDemoWait);
  ASSERT_TRUE(end) << "the demo did not end after the close";
  EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe();
  EXPECT_EQ(demo.standardError(), "");
  EXPECT_EQ(demo.standardOutput(), "");
}
#endif

// The demo starting with the pointer over its future window, off its centre: the engine's
// own centring of the pointer is no move of the player's and prints nothing; the first move
// after it counts from the centre.
TEST(DemoUnderWindowManagerTest, StartingUnderThePointerOffCentrePrintsNoMoveForTheCentring) {
  const x11::ScreenGeometry screen{1024, 768};
  const x11::Point centre{screen.width / 2, screen.height / 2};
  DemoSession session(DEMO_EXECUTABLE,
                      demoOptions({.screen = screen,
                                   .windowManager = true,
                                   .pointerAt = x11::Point{centre.x - 260, centre.y - 140}}));
  ASSERT_TRUE(session.ready()) << session.error();
  const x11::Rect box = session.box();
  ASSERT_TRUE(x11::waitUntil([&] { return session.x().pointer() == centre; }))
      << "the demo did not centre the pointer";
  // Time for a stray line to show, if one were coming.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<std::string> expected{"main screen shown"};
  EXPECT_EQ(rowsUpTo(session.text(), 2), (std::vector<std::string>{expected[0], ""}));
  session.input().moveTo(centre.x + 10, centre.y + 5);
  expected.push_back(moveLine(centre.x + 10 - box.x, centre.y + 5 - box.y, 10, 5));
  const auto shown = session.waitForText(
      [&](const std::vector<std::string>& rows) { return rowsUpTo(rows, 2) == expected; });
  EXPECT_EQ(rowsUpTo(shown, 3), (std::vector<std::string>{expected[0], expected[1], ""}));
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

#if defined(DEMO_LAUNCHER)
// Under Wine with no X server to reach (the session's own serves another display): one line
// that says what failed, and which display could not be reached.
TEST(DemoWithoutWindowTest, UnderWineWithoutItsXServerSaysWhatFailedAndWhere) {
  const std::string unserved = unservedDisplay();
  setenv("DISPLAY", unserved.c_str(), 1);
  ChildProcess demo(DEMO_LAUNCHER, {.arguments = {DEMO_EXECUTABLE}});
  ASSERT_TRUE(demo.started()) << demo.error();
  const auto end = demo.waitForExit(kDemoWait);
  ASSERT_TRUE(end) << "the demo kept running without a window";
  EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe();
  // The system's own words (error 0 or "DLL initialization failed", by Wine's version and
  // how far its display driver got), then the cause they do not name.
  const std::string said = demo.standardError();
  const std::string opening =
      "demo: the window could not be opened: creating the window: CreateWindowEx failed";
  const std::string cause =
      ": the system has no display to show it on (Wine reaches no X server at DISPLAY=" + unserved +
      ")\r\n";  // a Windows program's text lines
  EXPECT_TRUE(said.rfind(opening, 0) == 0 && said.size() > opening.size() + cause.size() &&
              said.compare(said.size() - cause.size(), cause.size(), cause) == 0 &&
              said.find('\n') == said.size() - 1)
      << said;
  EXPECT_TRUE(said.find("(error ") != std::string::npos) << said;
}
#endif

// Ways of starting without a window, and X servers the SDL driver meets with care: the
// Linux build's own cases.
#if !defined(DEMO_LAUNCHER)

// Sets an environment variable for this process and the demo, or unsets it for nullptr.
void setVariable(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

// The launcher's status when this machine cannot refuse threads (tests/support).
constexpr int kCannotRefuseThreads = 125;

// Each way of meeting no window: the demo runs no game, ends with status 1, and says why in
// one line of its own, whatever the libraries underneath wrote by themselves.
struct NoWindow {
  const char* name;
  bool withServer;          // a server the demo could use, had it the means
  bool withoutThreads;      // run where no thread can be started
  const char* display;      // DISPLAY; nullptr unset, "" a display nobody serves
  const char* videoDriver;  // SDL_VIDEODRIVER, nullptr unset
  const char* reason;       // the line must name this
};

void PrintTo(const NoWindow& c, std::ostream* out) {
  *out << c.name;
}

class DemoWithoutWindowTest : public ::testing::TestWithParam<NoWindow> {};

TEST_P(DemoWithoutWindowTest, EndsWithStatusOneAndOneDiagnosticLine) {
  const NoWindow& c = GetParam();
  std::optional<x11::VirtualDisplay> server;
  if (c.withServer) {
    server.emplace();
    ASSERT_TRUE(server->ready()) << server->error();
  } else {
    const std::string unserved = unservedDisplay();
    setVariable("DISPLAY", c.display == nullptr ? nullptr
                           : *c.display == '\0' ? unserved.c_str()
                                                : c.display);
  }
  setVariable("WAYLAND_DISPLAY", nullptr);
  setVariable("XDG_RUNTIME_DIR", nullptr);
  setVariable("SDL_VIDEODRIVER", c.videoDriver);
  ChildOptions options;
  std::string program = DEMO_EXECUTABLE;
  if (c.withoutThreads) {
    options.arguments = {program};
    program = WITHOUT_THREADS;
  }
  ChildProcess demo(program, options);
  ASSERT_TRUE(demo.started()) << demo.error();
  const auto end = demo.waitForExit(kDemoWait);
  ASSERT_TRUE(end) << "the demo kept running without a window";
  if (c.withoutThreads && *end == ChildExit{true, kCannotRefuseThreads, 0}) {
    GTEST_SKIP() << demo.standardError();
  }
  EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe();
  const std::string errors = demo.standardError();
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not exactly one line: " << errors;
  EXPECT_EQ(errors.rfind("demo: the window could not be opened: ", 0), 0u)
      << "not the engine's line: " << errors;
  EXPECT_NE(errors.find(c.reason), std::string::npos) << "does not say why: " << errors;
  EXPECT_EQ(demo.standardOutput(), "");
}

const NoWindow kNoWindowCases[] = {
    {"NoServer", false, false, "", nullptr, "x11"},
    {"NoDisplayNamed", false, false, nullptr, nullptr, "DISPLAY=unset"},
    // The Wayland client library complains on standard error by itself.
    {"WaylandNamedWithoutItsRuntimeFolder", false, false, nullptr, "wayland", "XDG_RUNTIME_DIR"},
    {"NoThreadForTheWindow", true, true, nullptr, nullptr, "no thread for the window"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DemoWithoutWindowTest, ::testing::ValuesIn(kNoWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A start with standard error closed on a server without RANDR: the X connection must not
// become standard error, where Xlib's warning about the missing extension would go into the
// protocol stream and hang the start for good.
TEST(DemoEndToEndTest, StartsWithStandardErrorClosedOnAServerWithoutRandr) {
  DemoSessionOptions options;
  options.serverWithout = {"RANDR"};
  options.streams.closeError = true;
  options.startWait = kStartLimit;
  DemoSession session(DEMO_EXECUTABLE, options);
  ASSERT_TRUE(session.ready()) << session.error();
  session.x().sendDeleteWindow(session.window());
  const auto end = session.demo().waitForExit(kDemoWait);
  ASSERT_TRUE(end) << "the demo did not end after the close message";
  EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe();
}

// A screen smaller than the window: the window's top left corner, where the text starts,
// is on the screen, and what shows of the window can be read back.
TEST(DemoEndToEndTest, ShowsItsFirstRowOnAScreenSmallerThanTheWindow) {
  DemoSessionOptions options;
  options.screen = {320, 200};
  DemoSession session(DEMO_EXECUTABLE, options);
  ASSERT_TRUE(session.ready()) << session.error();
  EXPECT_EQ(session.box().x, 0);
  EXPECT_EQ(session.box().y, 0);
  EXPECT_EQ(session.text().at(0), "main screen shown");
  session.x().sendDeleteWindow(session.window());
  const auto end = session.demo().waitForExit(kDemoWait);
  ASSERT_TRUE(end) << "the demo did not end after the close message";
  EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe();
}

#endif

// Under Wine without a window manager a window takes 2 s to go away (Wine waits that long
// for a manager to withdraw it), as long as the test gives the whole close: not run there.
#if !defined(DEMO_LAUNCHER)
// Taps sent at about twice the main loop's pass rate (one event per pass of about 1 ms):
// the queue stays full, and the close, sent into the stream, must still end the demo.
struct TapStream {
  const char* name;
  std::function<void(x11::XTestInput&, int32_t tap)> tap;
};

void PrintTo(const TapStream& stream, std::ostream* out) {
  *out << stream.name;
}

class DemoUnderATapFloodTest : public ::testing::TestWithParam<TapStream> {};

TEST_P(DemoUnderATapFloodTest, CloseSentIntoTheStreamEndsTheDemo) {
  DemoSession session(DEMO_EXECUTABLE, demoOptions());
  ASSERT_TRUE(session.ready()) << session.error();
  const auto& tap = GetParam().tap;
  auto next = std::chrono::steady_clock::now();
  int32_t taps = 0;
  const auto tapUntil = [&](std::chrono::steady_clock::time_point until,
                            const std::function<bool()>& done) {
    while (std::chrono::steady_clock::now() < until && !done()) {
      next += kTapInterval;
      std::this_thread::sleep_until(next);
      tap(session.input(), taps++);
    }
  };
  tapUntil(std::chrono::steady_clock::now() + kFloodBeforeClose, [] { return false; });
  // In the middle of a click, so that the close has events right behind it.
  session.input().press(kHeldButton);
  session.x().sendDeleteWindow(session.window());
  const auto closed = std::chrono::steady_clock::now();
  session.input().release(kHeldButton);
  std::optional<ChildExit> end;
  tapUntil(closed + kTapsAfterClose, [&] {
    end = session.demo().waitForExit(std::chrono::milliseconds(0));
    return end.has_value();
  });
  const auto tapsEnded = std::chrono::steady_clock::now();
  const bool underTaps = end.has_value();
  // Still running under the taps is not yet lost: SDL grabs the pointer on every press, a
  // round trip to the server, and on a starved machine the window thread reads the taps
  // slower than they come, the close behind them in the server's stream. Once the taps
  // stop it comes through; a close the queue dropped never does.
  if (!end) {
    end = session.demo().waitForExit(kDemoWait);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
  ASSERT_TRUE(end) << "the close was lost: the demo still ran " << seconds
                   << " s after it, the first " << kTapsAfterClose.count()
                   << " ms of them under taps";
  EXPECT_EQ(*end, (ChildExit{true, 1, 0})) << end->describe();
  const double tapSeconds = std::chrono::duration<double>(tapsEnded - closed).count() +
                            std::chrono::duration<double>(kFloodBeforeClose).count();
  RecordProperty("close_to_exit_ms", std::to_string(seconds * 1000));
  std::printf("%d taps at %.0f a second; the demo ended %.1f ms after the close%s\n", taps,
              taps / tapSeconds, seconds * 1000, underTaps ? "" : ", once the taps stopped");
}

const TapStream kTapStreams[] = {
    {"ButtonTaps", [](x11::XTestInput& in, int32_t) { in.click(1); }},
    {"WheelTaps", [](x11::XTestInput& in, int32_t) { in.wheel(1); }},
    {"ButtonAndWheelTaps",
     [](x11::XTestInput& in, int32_t tap) {
       if (tap % 2 == 0) {
         in.click(1);
       } else {
         in.wheel(-1);
       }
     }},
};

INSTANTIATE_TEST_SUITE_P(Streams, DemoUnderATapFloodTest, ::testing::ValuesIn(kTapStreams),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
