// The SDL driver with real windows under a private Xvfb: what X shows and what input
// arrives. Each test runs in its own process, so each gets a fresh window (and server).
#include <X11/keysym.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/support/event_polling.h"
#include "tests/support/input_event_matchers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <engine/draw.h>
#include <engine/gfx.h>
#include <engine/input.h>
#include <engine/keys.h>
#include <engine/rt.h>
#include <engine/window_title.h>
#include "platform/text/text_decode.h"
#include "platform/window/front_end_access.h"
#include "tests/platform/window/open_cases_check.h"
#include "tests/support/thread_refusal.h"

// The X harness last: Xlib's macros (None) must not meet the engine's names.
#include "harness/x11/ewmh.h"
#include "harness/x11/plain_window.h"
#include "harness/x11/screen_modes.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/wait_until.h"
#include "harness/x11/window_manager.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"

namespace eng::sdl {

namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine (and the sanitizers) to deliver injected input.
constexpr auto kEventWait = 3s;
// No further event for this long counts as "the input has been handled".
constexpr auto kQuiet = 300ms;
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;
constexpr x11::ScreenGeometry kScreen{1024, 768};
constexpr const char* kTitle = "window_probe";

// Started on first use and ended at exit after the window has closed (its exit step is
// registered later, so it runs first): the window never loses its server while open.
x11::VirtualDisplay& display() {
  static x11::VirtualDisplay server(kScreen);
  return server;
}

void startRuntime() {
  static char path[] = "/opt/games/window_probe.exe";
  static char* argv[] = {path, nullptr};
  rtStart(1, argv);
}

std::vector<InputEvent> pollFor(std::chrono::milliseconds quiet, size_t atMost = SIZE_MAX,
                                std::chrono::milliseconds total = kEventWait) {
  return pollEvents({.quiet = quiet, .total = total, .atMost = atMost});
}

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ready()) << server.error();
    ASSERT_TRUE(x.connected());
    ASSERT_TRUE(input.available());
    startRuntime();
  }

  // Opens the window with the pointer parked over its middle; waits for the window to be
  // focused and entered, then for quiet.
  void openWindow(int32_t flags = WindowFlags::NoSwitch, const std::string& title = kTitle) {
    input.moveTo(kScreen.width / 2, kScreen.height / 2);
    ASSERT_EQ(gfxOpenWindow(kWidth, kHeight, 32, 1, flags, 0), 0);
    auto found = x.waitForWindow(title);
    ASSERT_TRUE(found) << "no window titled " << title;
    window = *found;
    box = x.geometry(window);
    x.focus(window);
    opening = pollFor(kQuiet);
  }

  // Events until quiet, or exactly count of them.
  std::vector<InputEvent> next(size_t count) { return pollFor(kQuiet, count); }

  // The window's pixels as X shows them, once refresh had its chance.
  std::vector<uint32_t> shown() {
    std::this_thread::sleep_for(100ms);
    return x.pixels(window);
  }

  x11::VirtualDisplay& server = display();  // first: the connection below needs it
  x11::XConnection x;
  x11::XTestInput input{x};
  ::Window window = 0;
  x11::Rect box;
  std::vector<InputEvent> opening;
};

using E = InputEvent;

TEST_F(SdlWindowTest, OpensCentredTitledWindowOfTheDrawingAreaSize) {
  openWindow();
  EXPECT_EQ(x.title(window), kTitle);
  EXPECT_EQ(box.width, kWidth);
  EXPECT_EQ(box.height, kHeight);
  EXPECT_EQ(box.x, (kScreen.width - kWidth) / 2);
  EXPECT_EQ(box.y, (kScreen.height - kHeight) / 2);
  EXPECT_NE(gfxScreenBuffer(), nullptr);
  EXPECT_EQ(gfxTextColumns(), kWidth / 8);
  EXPECT_NE(gfxOpenWindow(kWidth, kHeight, 32, 1, 0, 0), 0) << "a second window opened";
  // Black from the start.
  for (uint32_t pixel : shown()) {
    ASSERT_EQ(pixel, 0u);
  }
}

TEST_F(SdlWindowTest, OpenAnswersAsEveryDriver) {
  checkOpenCases([] { window_services::reset(); });
}

TEST_F(SdlWindowTest, BadSizesOpenNothing) {
  for (auto [w, h] : {std::pair{0, 100}, {100, 0}, {-5, 100}, {100, -1}}) {
    EXPECT_NE(gfxOpenWindow(w, h, 32, 1, 0, 0), 0) << w << " x " << h;
    EXPECT_EQ(gfxScreenBuffer(), nullptr);
  }
  EXPECT_FALSE(x.findWindow(kTitle));
}

// The window opening under the still pointer is no move of the pointer's: activation is
// reported, and the first move enters without motion.
TEST_F(SdlWindowTest, OpeningUnderAStillPointerIsNoMoveAndTheFirstMoveEnters) {
  openWindow();
  EXPECT_EQ(opening, (std::vector{E{EventKind::FocusGained, {}}}));
  const int32_t cx = kScreen.width / 2 - box.x;
  const int32_t cy = kScreen.height / 2 - box.y;
  input.moveTo(kScreen.width / 2 + 1, kScreen.height / 2);
  EXPECT_EQ(next(2), (std::vector{E{EventKind::MouseEnter, {cx + 1, cy, 0, 0}}}));
}

TEST_F(SdlWindowTest, SetPointerMovesClampsAndCentres) {
  openWindow();
  EXPECT_EQ(gfxSetPointer(kWidth / 2, kHeight / 2, 0, -1), 0);
  EXPECT_EQ(x.pointer(), (x11::Point{box.x + kWidth / 2, box.y + kHeight / 2}));
  EXPECT_EQ(gfxSetPointer(5000, -7, 1, -1), 0);
  EXPECT_EQ(x.pointer(), (x11::Point{box.x + kWidth - 1, box.y}));
  EXPECT_EQ(gfxSetPointer(-1, 50, 1, 0), 0);
  EXPECT_EQ(x.pointer(), (x11::Point{box.x + kWidth - 1, box.y}));
  // Handlers run with the frame buffer held: the window thread must still serve them.
  gfxLock();
  EXPECT_EQ(gfxSetPointer(10, 20, 0, -1), 0);
  gfxUnlock(0, -1);
  EXPECT_EQ(x.pointer(), (x11::Point{box.x + 10, box.y + 20}));
}

// Full screen itself needs a window manager to act on it, which bare Xvfb lacks: this checks
// that Alt+Enter is taken as the switch, not passed on as a key.
TEST_F(SdlWindowTest, AltEnterIsTheFullScreenSwitchWithoutNoSwitch) {
  openWindow(0);
  input.keyDown(XK_Alt_L);
  input.tap(XK_Return);
  input.keyUp(XK_Alt_L);
  input.tap(XK_1);
  EXPECT_EQ(next(3),
            (std::vector{E{EventKind::KeyDown, {0x02, '1'}}, E{EventKind::KeyUp, {0x02, 0}}}));
}

TEST_F(SdlWindowTest, AltEnterIsAPlainKeyWithNoSwitch) {
  openWindow(WindowFlags::NoSwitch);
  input.keyDown(XK_Alt_L);
  input.tap(XK_Return);
  input.keyUp(XK_Alt_L);
  // A key with Alt held is a command: no character.
  EXPECT_EQ(next(3),
            (std::vector{E{EventKind::KeyDown, {0x1C, 0}}, E{EventKind::KeyUp, {0x1C, 0}}}));
  EXPECT_EQ(x.geometry(window).width, kWidth);
}

TEST_F(SdlWindowTest, InjectedInputArrivesAsInputEvents) {
  openWindow();
  // Where the pointer rests, on the screen's middle: every click's position.
  const int32_t kMidX = kScreen.width / 2 - box.x;
  const int32_t kMidY = kScreen.height / 2 - box.y;
  const struct Case {
    const char* name;
    std::function<void(x11::XTestInput&)> inject;
    std::vector<InputEvent> expected;
  } cases[] = {
      {"key with character",
       [](auto& in) { in.tap(XK_a); },
       {E{EventKind::KeyDown, {0x1E, 'a'}}, E{EventKind::KeyUp, {0x1E, 0}}}},
      {"shifted key",
       [](auto& in) {
         in.keyDown(XK_Shift_L);
         in.tap(XK_b);
         in.keyUp(XK_Shift_L);
       },
       {E{EventKind::KeyDown, {0x2A, 0}}, E{EventKind::KeyDown, {0x30, 'B'}},
        E{EventKind::KeyUp, {0x30, 0}}, E{EventKind::KeyUp, {0x2A, 0}}}},
      {"enter",
       [](auto& in) { in.tap(XK_Return); },
       {E{EventKind::KeyDown, {0x1C, 13}}, E{EventKind::KeyUp, {0x1C, 0}}}},
      {"arrow",
       [](auto& in) { in.tap(XK_Up); },
       {E{EventKind::KeyDown, {0x48, 0}}, E{EventKind::KeyUp, {0x48, 0}}}},
      {"F10 and Alt post nothing",
       [](auto& in) {
         in.tap(XK_F10);
         in.tap(XK_Alt_L);
         in.tap(XK_1);
       },
       {E{EventKind::KeyDown, {0x02, '1'}}, E{EventKind::KeyUp, {0x02, 0}}}},
      {"double click",
       [](auto& in) {
         in.click(1);
         in.click(1);
       },
       {E{EventKind::ButtonDown, {MouseButton::Left, kMidX, kMidY}},
        E{EventKind::ButtonUp, {MouseButton::Left, kMidX, kMidY}},
        E{EventKind::DoubleClick, {MouseButton::Left, kMidX, kMidY}},
        E{EventKind::ButtonUp, {MouseButton::Left, kMidX, kMidY}}}},
      {"third click is a click again",
       [](auto& in) { in.click(1); },
       {E{EventKind::ButtonDown, {MouseButton::Left, kMidX, kMidY}},
        E{EventKind::ButtonUp, {MouseButton::Left, kMidX, kMidY}}}},
      {"right button",
       [](auto& in) { in.click(3); },
       {E{EventKind::ButtonDown, {MouseButton::Right, kMidX, kMidY}},
        E{EventKind::ButtonUp, {MouseButton::Right, kMidX, kMidY}}}},
      {"middle button",
       [](auto& in) { in.click(2); },
       {E{EventKind::ButtonDown, {MouseButton::Middle, kMidX, kMidY}},
        E{EventKind::ButtonUp, {MouseButton::Middle, kMidX, kMidY}}}},
      {"wheel forward", [](auto& in) { in.wheel(1); }, {E{EventKind::Wheel, {1}}}},
      {"wheel back", [](auto& in) { in.wheel(-1); }, {E{EventKind::Wheel, {0}}}},
      {"wheel right",
       [](auto& in) { in.horizontalWheel(1); },
       {E{EventKind::HorizontalWheel, {1}}}},
      {"wheel left",
       [](auto& in) { in.horizontalWheel(-1); },
       {E{EventKind::HorizontalWheel, {0}}}},
  };
  for (const Case& c : cases) {
    c.inject(input);
    EXPECT_EQ(next(c.expected.size() + 1), c.expected) << c.name;
  }
}

// The title, held input and drawing beyond the gfx* calls, on a real window.
TEST_F(SdlWindowTest, TitleHeldInputAndDrawingShowOnTheWindow) {
  // A title beyond ASCII, set before the open and after it (the program runs in the C locale,
  // as games do): _NET_WM_NAME, what managers show, has it in UTF-8; WM_NAME, for those that
  // read only that, in Latin-1 with '?' where Latin-1 has nothing.
  windowSetTitle("Caf\xC3\xA9 \xE2\x80\x94 \xC3\xA9t\xC3\xA9");
  openWindow(WindowFlags::NoSwitch, "Caf\xC3\xA9 \xE2\x80\x94 \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(x.wmName(window), "Caf\xC3\xA9 ? \xC3\xA9t\xC3\xA9");
  windowSetTitle("Breakout \xE2\x80\x94 level 3");
  EXPECT_TRUE(x11::waitUntil([&] { return x.title(window) == "Breakout \xE2\x80\x94 level 3"; }))
      << x.title(window);
  EXPECT_EQ(x.wmName(window), "Breakout ? level 3");

  input.moveTo(box.x + 30, box.y + 40);
  input.keyDown(XK_Left);
  input.press(3);
  next(4);
  EXPECT_TRUE(inputKeyHeld(Key::Left));
  EXPECT_TRUE(inputButtonHeld(MouseButton::Right));
  EXPECT_EQ(inputPointer().x, 30);
  EXPECT_EQ(inputPointer().y, 40);
  EXPECT_TRUE(inputPointer().inside);
  input.keyUp(XK_Left);
  input.release(3);
  next(2);
  EXPECT_FALSE(inputKeyHeld(Key::Left));
  EXPECT_EQ(inputButtonsHeld(), 0);

  drawFilledRectangle(10, 20, 5, 3, 0x00FF8000);
  const std::vector<uint32_t> pixels = shown();
  EXPECT_EQ(pixels[static_cast<size_t>(20 * kWidth + 10)], 0x00FF8000u);
  EXPECT_EQ(pixels[static_cast<size_t>(22 * kWidth + 14)], 0x00FF8000u);
  EXPECT_EQ(pixels[static_cast<size_t>(23 * kWidth + 14)], 0u);
}

TEST_F(SdlWindowTest, MovesCarryPositionAndScreenMotion) {
  openWindow();
  const int32_t x0 = box.x + 100;
  const int32_t y0 = box.y + 80;
  input.moveTo(x0, y0);
  next(1);
  input.moveTo(x0 + 10, y0 + 5);
  EXPECT_EQ(next(2), (std::vector{E{EventKind::MouseMove, {110, 85, 10, 5}}}));
  input.moveTo(x0 - 3, y0 - 7);
  EXPECT_EQ(next(2), (std::vector{E{EventKind::MouseMove, {97, 73, -13, -12}}}));
}

TEST_F(SdlWindowTest, CrossingAndFocusChangesEnterAndLeave) {
  openWindow();
  input.moveTo(box.x + 10, box.y + 10);
  next(1);
  input.moveTo(box.x - 20, box.y + 10);
  // No move to the edge, where SDL says the pointer left: it went to x -20, and outside
  // without a button no move is due. Motion counts from the last position the game saw.
  EXPECT_EQ(next(3), (std::vector{E{EventKind::MouseLeave, {}}}));
  input.moveTo(box.x + 5, box.y + 12);
  EXPECT_EQ(next(2), (std::vector{E{EventKind::MouseEnter, {5, 12, -5, 2}}}));
  x.unfocus();
  EXPECT_EQ(next(3), (std::vector{E{EventKind::MouseLeave, {}}, E{EventKind::FocusLost, {}}}));
  input.moveTo(box.x + 6, box.y + 12);
  EXPECT_EQ(next(1), std::vector<InputEvent>{}) << "moves while inactive";
  x.focus(window);
  EXPECT_EQ(next(3),
            (std::vector{E{EventKind::FocusGained, {}}, E{EventKind::MouseEnter, {6, 12, 0, 0}}}));
}

TEST_F(SdlWindowTest, CloseButtonIsARequestAndTheWindowStays) {
  openWindow();
  x.sendDeleteWindow(window);
  EXPECT_EQ(next(2), (std::vector{E{EventKind::CloseRequest, {}}}));
  EXPECT_TRUE(x.isMapped(window));
  EXPECT_NE(gfxScreenBuffer(), nullptr);
}

TEST_F(SdlWindowTest, FullQueueDropsItsOldest) {
  openWindow();
  const KeySym keys[] = {XK_a, XK_s, XK_d, XK_f};
  const int32_t codes[] = {0x1E, 0x1F, 0x20, 0x21};
  constexpr int32_t kTaps = 64;  // 128 events, one more than the queue holds
  for (int32_t i = 0; i < kTaps; ++i) {
    input.tap(keys[i % 4]);
  }
  // Nothing polls meanwhile; give the window thread time to post all of them.
  std::this_thread::sleep_for(1500ms);
  const std::vector<InputEvent> got = next(200);
  ASSERT_EQ(got.size(), 127u) << ::testing::PrintToString(
      std::vector(got.begin(), got.begin() + 4));
  for (int32_t i = 1; i < 2 * kTaps; ++i) {
    const int32_t code = codes[(i / 2) % 4];
    const bool down = i % 2 == 0;
    EXPECT_EQ(got[static_cast<size_t>(i - 1)], (E{down ? EventKind::KeyDown : EventKind::KeyUp,
                                                  {code, down ? "asdf"[(i / 2) % 4] : 0}}))
        << "event " << i;
  }
}

// Below the queue's capacity every move and wheel step waits as its own event, the move
// back where the one before started included; buttons carry the pointer's position.
TEST_F(SdlWindowTest, MovesAndWheelStepsWaitingUnpolledAllArrive) {
  openWindow();
  input.moveTo(box.x + 50, box.y + 50);
  next(1);
  gfxLock();  // nothing is posted while the engine holds the frame buffer
  input.moveTo(box.x + 52, box.y + 51);
  input.moveTo(box.x + 60, box.y + 40);
  input.moveTo(box.x + 57, box.y + 45);
  input.click(1);
  input.moveTo(box.x + 58, box.y + 45);
  input.wheel(3);
  input.horizontalWheel(-2);
  input.moveTo(box.x + 61, box.y + 43);
  input.moveTo(box.x + 58, box.y + 45);  // back where the last move left it
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(next(1), std::vector<InputEvent>{}) << "posted while locked";
  gfxUnlock(0, -1);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(
      next(20),
      (std::vector{
          E{EventKind::MouseMove, {52, 51, 2, 1}}, E{EventKind::MouseMove, {60, 40, 8, -11}},
          E{EventKind::MouseMove, {57, 45, -3, 5}},
          E{EventKind::ButtonDown, {MouseButton::Left, 57, 45}},
          E{EventKind::ButtonUp, {MouseButton::Left, 57, 45}},
          E{EventKind::MouseMove, {58, 45, 1, 0}}, E{EventKind::Wheel, {1}},
          E{EventKind::Wheel, {2}}, E{EventKind::Wheel, {3}}, E{EventKind::HorizontalWheel, {-1}},
          E{EventKind::HorizontalWheel, {-2}}, E{EventKind::MouseMove, {61, 43, 3, -2}},
          E{EventKind::MouseMove, {58, 45, -3, 2}}}));
}

TEST_F(SdlWindowTest, TextAndLockedDrawingShowAfterRefresh) {
  openWindow();
  gfxWriteText("Hello, window");
  std::vector<uint32_t> pixels = shown();
  EXPECT_EQ(decodeTextRow(pixels.data(), kWidth, kHeight, kWidth, 0), "Hello, window");

  gfxLock();
  gfxWriteText("\r\nsecond");
  uint32_t* frame = gfxScreenBuffer();
  for (int32_t y = 100; y < 110; ++y) {
    for (int32_t x0 = 0; x0 < kWidth; ++x0) {
      frame[y * kWidth + x0] = 0x00FF8000;
    }
  }
  frame[150 * kWidth + 5] = 0x0000FF00;  // written, but not in the rows marked below
  pixels = shown();
  EXPECT_EQ(decodeTextRow(pixels.data(), kWidth, kHeight, kWidth, 1), "") << "shown while locked";
  EXPECT_EQ(pixels[100 * kWidth], 0u);
  gfxUnlock(100, 109);
  pixels = shown();
  EXPECT_EQ(decodeTextRow(pixels.data(), kWidth, kHeight, kWidth, 1), "second");
  EXPECT_EQ(pixels[100 * kWidth + 7], 0x00FF8000u);
  EXPECT_EQ(pixels[109 * kWidth + 319], 0x00FF8000u);
  EXPECT_EQ(pixels[110 * kWidth], 0u);
  EXPECT_EQ(pixels[150 * kWidth + 5], 0u) << "an unmarked row was copied";
}

// The engine marks every row on each pass; the window sends only rows that differ from what
// it shows, so a row changed and changed back must still show each state, and separate runs
// of changed rows (more than one refresh sends as rectangles) must all arrive.
TEST_F(SdlWindowTest, RowsChangedBackAndForthShowEachTime) {
  openWindow();
  constexpr uint32_t kRed = 0x00FF0000;
  constexpr uint32_t kGreen = 0x0000FF00;
  const struct Step {
    const char* name;
    std::vector<int32_t> rows;  // painted whole in colour, or only their last pixel
    uint32_t colour;
    bool lastPixelOnly;
  } steps[] = {
      {"two runs", {10, 11, 50}, kRed, false},
      {"back to black", {10, 11, 50}, 0, false},
      {"red again", {10, 11, 50}, kRed, false},
      {"last pixel of a row", {120}, kGreen, true},
      {"every other row",
       [] {
         std::vector<int32_t> rows;
         for (int32_t y = 0; y < kHeight; y += 2) rows.push_back(y);
         return rows;
       }(),
       kGreen, false},
      {"all back to black",
       [] {
         std::vector<int32_t> rows;
         for (int32_t y = 0; y < kHeight; ++y) rows.push_back(y);
         return rows;
       }(),
       0, false},
  };
  std::vector<uint32_t> expected(static_cast<size_t>(kWidth) * kHeight, 0);
  for (const Step& step : steps) {
    gfxLock();
    uint32_t* frame = gfxScreenBuffer();
    for (int32_t y : step.rows) {
      for (int32_t x0 = step.lastPixelOnly ? kWidth - 1 : 0; x0 < kWidth; ++x0) {
        frame[y * kWidth + x0] = step.colour;
        expected[static_cast<size_t>(y * kWidth + x0)] = step.colour;
      }
    }
    gfxUnlock(0, -1);
    const std::vector<uint32_t> pixels = shown();
    ASSERT_EQ(pixels.size(), expected.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
      ASSERT_EQ(pixels[i], expected[i])
          << step.name << ", row " << i / kWidth << ", column " << i % kWidth;
    }
  }
}

// Requests and the wake for fresh drawing break the window thread's wait through SDL's
// event queue; none of that may reach the engine as input.
TEST_F(SdlWindowTest, WakesPostNoInputEvents) {
  openWindow();
  for (int32_t i = 0; i < 20; ++i) {
    EXPECT_EQ(gfxSetPointer(-1, 0, 1, -1), 0);
    EXPECT_NE(gfxListModes(32), 0);
    std::this_thread::sleep_for(30ms);  // a quiet tick, so the next drawing wakes the window
    gfxWriteText("x");
  }
  EXPECT_EQ(next(1), std::vector<InputEvent>{});
}

TEST_F(SdlWindowTest, ModesListedWithAndWithoutWindow) {
  const int32_t screen = (kScreen.width << 16) | kScreen.height;
  EXPECT_EQ(gfxListModes(32), screen);
  EXPECT_EQ(gfxListModes(0), 0);
  EXPECT_EQ(gfxListModes(8), 0);
  openWindow();
  EXPECT_EQ(gfxListModes(32), screen);
  EXPECT_EQ(gfxListModes(0), 0);
}

TEST_F(SdlWindowTest, ExitWhileTheEngineHoldsTheLockDoesNotHang) {
  // The child must not touch the fixture's X connection: its socket is shared with us.
  EXPECT_EXIT(
      {
        if (gfxOpenWindow(kWidth, kHeight, 32, 1, WindowFlags::NoSwitch, 0) != 0) {
          std::exit(1);
        }
        gfxLock();
        gfxWriteText("in a pass");
        std::exit(4);
      },
      ::testing::ExitedWithCode(4), "");
}

// Frames shown count the window's refreshes of marked rows: none while nothing is drawn,
// and a loop that draws only when the count moved keeps drawing, never left waiting for a
// count that does not come, and its last drawing is what the window shows.
TEST_F(SdlWindowTest, FramesShownPaceALoopThatDrawsOnlyWhenOneWasShown) {
  openWindow();
  const uint32_t idle = gfxFramesShown();
  EXPECT_GE(idle, 1u) << "the first picture is a frame shown";
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(gfxFramesShown(), idle) << "shown while nothing was drawn";

  uint32_t drawnAt = idle - 1;  // so the first pass draws
  uint32_t colour = 0;
  int32_t draws = 0;
  const auto end = std::chrono::steady_clock::now() + 500ms;
  while (std::chrono::steady_clock::now() < end) {
    gfxLock();
    const uint32_t shown = gfxFramesShown();
    if (shown != drawnAt) {
      drawnAt = shown;
      colour = 0x00100000u + static_cast<uint32_t>(++draws);
      std::fill_n(gfxScreenBuffer(), kWidth * kHeight, colour);
    }
    gfxUnlock(-1, -1);
    std::this_thread::sleep_for(1ms);
  }
  // About 50 at the 10 ms refresh; a count that stalls leaves one.
  EXPECT_GT(draws, 5);
  const std::vector<uint32_t> pixels = shown();
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(pixels.front(), colour) << "the last drawing is not what the window shows";
}

// Input is handed to the game as it comes, frames only on the refresh's cadence: a loop that
// marks every row on every pass, under a stream of pointer moves, is shown no more frames
// than refresh periods (10 ms) went by, while the moves reach it. How many moves arrive
// apart depends on the load (waiting moves merge), so only their arrival is checked.
TEST_F(SdlWindowTest, InputComesAsItComesFramesOnTheRefreshCadence) {
  openWindow();
  ASSERT_NE(gfxScreenBuffer(), nullptr);
  std::atomic<bool> moving{true};
  std::thread mover([&] {
    x11::XConnection own;  // one thread per connection
    x11::XTestInput moves(own);
    for (int32_t i = 0; moving; ++i) {
      moves.moveTo(box.x + 10 + i % 200, box.y + 10 + (i / 200) % 100);
      own.sync();
      std::this_thread::sleep_for(1ms);
    }
  });
  constexpr auto kRefreshPeriod = 10ms;
  const uint32_t first = gfxFramesShown();
  const auto start = std::chrono::steady_clock::now();
  int32_t moves = 0;
  while (std::chrono::steady_clock::now() < start + 500ms) {
    gfxLock();
    InputEvent event{};
    while (gfxPollEvent(&event) != 0) {
      moves += event.kind == EventKind::MouseMove ? 1 : 0;
    }
    gfxUnlock(-1, -1);
    std::this_thread::sleep_for(1ms);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const uint32_t frames = gfxFramesShown() - first;
  moving = false;
  mover.join();
  EXPECT_LE(frames, elapsed / kRefreshPeriod + 1) << moves << " moves";
  EXPECT_GT(moves, 0) << "no move reached the game";
}

// A display server that stops answering stalls the window, never the game's loop: nothing
// the window thread does while it holds the frame buffer waits on the server. The loop draws
// every row on each pass, so the window has something to send at every tick of the stop.
// Passes are compared with those the same loop makes with the server running, measured
// just before, so a slow machine slows both alike.
TEST_F(SdlWindowTest, StoppedServerStallsTheWindowNotTheLoop) {
  openWindow();
  ASSERT_GT(server.pid(), 0);
  constexpr auto kSpan = 1500ms;
  uint32_t colour = 0;
  // Passes as the main loop makes them while `counting` holds: lock, an event, every row
  // drawn, unlock, a 1 ms sleep.
  const auto passesWhile = [&](const std::function<bool()>& counting) {
    int64_t passes = 0;
    while (counting()) {
      gfxLock();
      InputEvent event{};
      static_cast<void>(gfxPollEvent(&event));
      std::fill_n(gfxScreenBuffer(), kWidth * kHeight, ++colour & 0x00FFFFFF);
      gfxUnlock(-1, -1);
      std::this_thread::sleep_for(1ms);
      ++passes;
    }
    return passes;
  };
  const auto runningEnd = std::chrono::steady_clock::now() + kSpan;
  const int64_t running =
      passesWhile([&] { return std::chrono::steady_clock::now() < runningEnd; });
  ASSERT_GT(running, 40) << "too few passes to compare with";

  // The server is continued by this thread whatever the loop does, so a loop stuck behind
  // the window thread ends with the stop and the test fails instead of hanging.
  std::atomic<bool> stopped{true};
  ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
  std::thread continuer([&] {
    std::this_thread::sleep_for(kSpan);
    stopped = false;
    kill(server.pid(), SIGCONT);
  });
  const int64_t whileStopped = passesWhile([&] { return stopped.load(); });
  continuer.join();
  EXPECT_GT(whileStopped, running / 4)
      << running << " passes with the server running, " << whileStopped << " while stopped";

  // And the window shows drawing again once the server answers.
  gfxLock();
  std::fill_n(gfxScreenBuffer(), kWidth * kHeight, 0x00FF8000u);
  gfxUnlock(-1, -1);
  const std::vector<uint32_t> pixels = shown();
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
  EXPECT_EQ(pixels.front(), 0x00FF8000u);
  EXPECT_EQ(pixels.back(), 0x00FF8000u);
}

// No server at all: the open fails the way callers test for, and says why once.
TEST(SdlNoDisplayTest, FailedOpenLeavesNoWindowAndOneLineOnStderr) {
  setenv("DISPLAY", ":59999", 1);  // nothing listens there
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  startRuntime();
  ::testing::internal::CaptureStderr();
  EXPECT_NE(gfxOpenWindow(kWidth, kHeight, 32, 1, 4, 0), 0);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(gfxScreenBuffer(), nullptr);
  InputEvent untouched{99, {1, 2, 3, 4}};
  EXPECT_EQ(gfxPollEvent(&untouched), 0);
  EXPECT_EQ(untouched, (E{99, {1, 2, 3, 4}}));
  gfxLock();
  gfxUnlock(0, -1);
  gfxWriteText("nowhere");
  EXPECT_NE(gfxSetPointer(1, 1, 0, -1), 0);
  EXPECT_EQ(gfxTextColumns(), 0);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_EQ(errors.rfind("window_probe: the window could not be opened: ", 0), 0u) << errors;
  EXPECT_NE(errors.find("x11"), std::string::npos) << "SDL's reason is missing: " << errors;
}

// A screen smaller than the window: where centring would put the top left corner off the
// screen, the window goes to the screen's edge on that axis, so its first text row shows.
TEST(SdlSmallScreenTest, WindowsLargerThanTheScreenKeepTheirTopLeftCornerOnIt) {
  constexpr x11::ScreenGeometry kSmallScreen{320, 200};
  x11::VirtualDisplay server(kSmallScreen);
  ASSERT_TRUE(server.ready()) << server.error();
  x11::XConnection x;
  ASSERT_TRUE(x.connected());
  startRuntime();
  const struct {
    int32_t width;
    int32_t height;
    x11::Point corner;
  } cases[] = {
      {640, 480, {0, 0}},
      {200, 400, {60, 0}},
      {400, 100, {0, 50}},
      {100, 100, {110, 50}},  // fits: centred as ever
  };
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
    ASSERT_EQ(gfxOpenWindow(c.width, c.height, 32, 1, WindowFlags::NoSwitch, 0), 0) << size;
    const auto window = x.waitForWindow(kTitle);
    ASSERT_TRUE(window) << size;
    const x11::Rect box = x.geometry(*window);
    EXPECT_EQ(box.x, c.corner.x) << size;
    EXPECT_EQ(box.y, c.corner.y) << size;
    gfxWriteText("top left");
    std::string shown;
    for (const auto until = std::chrono::steady_clock::now() + kEventWait;
         shown != "top left" && std::chrono::steady_clock::now() < until;) {
      std::this_thread::sleep_for(10ms);
      const std::vector<uint32_t> pixels = x.pixels(*window);
      ASSERT_EQ(pixels.size(), static_cast<size_t>(c.width) * static_cast<size_t>(c.height))
          << size;
      shown = decodeTextRow(pixels.data(), c.width, c.height, c.width, 0);
    }
    EXPECT_EQ(shown, "top left") << size;
    window_services::reset();
    for (const auto until = std::chrono::steady_clock::now() + kEventWait;
         x.findWindow(kTitle) && std::chrono::steady_clock::now() < until;) {
      std::this_thread::sleep_for(10ms);
    }
  }
}

// No thread to be had, with a display there: the open fails as any failed open does, with
// one line saying why, and listing modes (which needs a thread of its own without a window)
// lists none; nothing aborts.
TEST(SdlNoThreadTest, OpenFailsWithOneLineAndModesListNone) {
  if (!threadsCanBeRefused()) {
    GTEST_SKIP() << "this system cannot refuse threads to a process";
  }
  x11::VirtualDisplay server(kScreen);
  ASSERT_TRUE(server.ready()) << server.error();
  startRuntime();
  EXPECT_EXIT(
      {
        if (!refuseThreads()) std::_Exit(2);
        if (gfxListModes(32) != 0) std::_Exit(3);
        if (gfxOpenWindow(kWidth, kHeight, 32, 1, WindowFlags::NoSwitch, 0) !=
            GfxResult::OpenFailed) {
          std::_Exit(4);
        }
        if (gfxScreenBuffer() != nullptr || gfxListModes(32) != 0) std::_Exit(5);
        std::exit(1);
      },
      ::testing::ExitedWithCode(1),
      ::testing::MatchesRegex("window_probe: the window could not be opened: no thread for the "
                              "window \\([^\n]*\\)\n"));
}

TEST(SdlNoDisplayTest, HeadlessDriverOnlyWhenNamed) {
  setenv("DISPLAY", ":59999", 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  startRuntime();
  EXPECT_EQ(gfxOpenWindow(kWidth, kHeight, 32, 1, 4, 0), 0);
  EXPECT_NE(gfxScreenBuffer(), nullptr);
}

}  // namespace

namespace {

// The X server going away under a live window: the window thread finds it gone and ends the
// process, saying so. The exit sequence runs there only once the engine's thread has
// stopped between passes: run under it, it would destroy what the passes use (here a
// static they write to; under the sanitizers that shows as a use after free or a race).
TEST(SdlLostDisplayTest, ServerGoneEndsTheProcessOnceTheEngineHasStopped) {
  EXPECT_EXIT(
      {
        std::optional<x11::VirtualDisplay> display(std::in_place);
        if (!display->ready()) std::exit(2);
        startRuntime();
        if (gfxOpenWindow(kWidth, kHeight, 32, 1, WindowFlags::NoSwitch, 0) != 0) std::exit(3);
        static std::vector<char> passState(1 << 16);
        display.reset();  // this child started the server, so this ends it
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
          gfxLock();
          std::memset(passState.data(), 1, passState.size());
          gfxUnlock(-1, -1);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::exit(4);
      },
      ::testing::ExitedWithCode(1),
      ::testing::AllOf(::testing::HasSubstr("\" was lost\n"),
                       ::testing::Not(::testing::HasSubstr("Sanitizer"))));
}

}  // namespace

// ---- Under a window manager (label wm) ----
// The same driver on a desktop as users have one: openbox frames, places and focuses the
// window, and full screen, maximising and the manager's own close act through it. The game
// is the demo's size, 640 x 480, on screens where full screen scales it by a whole factor
// (1920 x 1080, 2x) and by a fitted one (1024 x 768, 1.6x).
namespace {

constexpr int32_t kGameWidth = 640;
constexpr int32_t kGameHeight = 480;
constexpr uint32_t kRed = 0x00FF0000;

// A screen, and where a 640 x 480 frame shows on it full screen, and in a window enlarged to
// `enlarged` (inside, on the screen) where it fills that window.
struct Desk {
  x11::ScreenGeometry screen;
  x11::Rect picture;
  x11::Rect enlarged;
  x11::Manager manager = x11::Manager::Openbox;
};

void PrintTo(const Desk& desk, std::ostream* out) {
  *out << x11::managerName(desk.manager) << " " << desk.screen.width << "x" << desk.screen.height;
}

// The server and its manager for this process's one test, from first use to exit, after
// the window has closed.
struct Desktop {
  explicit Desktop(const Desk& desk) : display(desk.screen), manager(desk.manager) {}
  x11::VirtualDisplay display;
  x11::WindowManager manager;  // on the display above, which sets DISPLAY
};

Desktop& desktop(const Desk& desk) {
  static Desktop instance(desk);
  return instance;
}

std::string describe(const x11::Rect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
         "+" + std::to_string(r.y);
}

// The frame pixel that screen pixel s shows, for a picture at offset of shown pixels showing
// frameSize frame pixels: nearest neighbour, floor((s - offset) * frameSize / shown).
int32_t frameAt(int32_t s, int32_t offset, int32_t shown, int32_t frameSize) {
  const int64_t scaled = static_cast<int64_t>(s - offset) * frameSize;
  return static_cast<int32_t>(scaled >= 0 ? scaled / shown : -((-scaled + shown - 1) / shown));
}

// The window's states that change its place or size: those of _NET_WM_STATE less the ones
// that only say how it looks (focused, as xfwm4 and others mark it).
std::vector<std::string> shapeStates(x11::XConnection& x, ::Window window) {
  std::vector<std::string> states = x11::windowState(x, window);
  std::erase(states, "_NET_WM_STATE_FOCUSED");
  return states;
}

class SdlUnderWindowManagerTest : public ::testing::TestWithParam<Desk> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desk.display.ready()) << desk.display.error();
    ASSERT_TRUE(desk.manager.ready()) << desk.manager.error();
    ASSERT_TRUE(x.connected());
    ASSERT_TRUE(input.available());
    startRuntime();
  }

  x11::Point screenCentre() const { return {screen().width / 2, screen().height / 2}; }
  x11::Rect screenRect() const { return {0, 0, screen().width, screen().height}; }
  x11::ScreenGeometry screen() const { return GetParam().screen; }
  // i3 tiles a resizable window, publishes no allowed actions and takes Alt+Enter for
  // itself (its default setup starts a terminal there) before any program sees it.
  bool tiling() const { return GetParam().manager == x11::Manager::I3; }

  // Finds the game's window and waits for the manager to have framed and focused it.
  void awaitFramedWindow() {
    const auto found = x.waitForWindow(kTitle);
    ASSERT_TRUE(found) << "no window titled " << kTitle;
    window = *found;
    ASSERT_TRUE(x11::waitUntil([&] {
      return x11::frameOf(x, window) != window && x11::activeWindow(x) == window;
    })) << "never framed and focused";
  }

  // Opens the game's window with the pointer parked at the screen's centre, where the
  // centred window's middle will be, and centres the pointer at once as engineStart does;
  // waits for the manager to have framed and focused it; the opening's events are kept.
  void openGame(int32_t flags) {
    input.moveTo(screenCentre().x, screenCentre().y);
    ASSERT_EQ(gfxOpenWindow(kGameWidth, kGameHeight, 32, 1, flags, 0), 0);
    ASSERT_EQ(gfxSetPointer(kGameWidth / 2, kGameHeight / 2, 0, -1), 0);
    ASSERT_NO_FATAL_FAILURE(awaitFramedWindow());
    box = x.geometry(window);
    opening = pollFor(kQuiet);
  }

  std::vector<InputEvent> next(size_t count) { return pollFor(kQuiet, count); }
  // Events that the manager's action brings: waits for `count` of them, then for quiet, and
  // takes at most one more, so an extra one shows. The manager acts in its own time, and
  // the window thread hears of it after the manager's turn; on a loaded machine (the
  // sanitizers, tests in parallel) that can take longer than the quiet that next() waits.
  std::vector<InputEvent> awaitEvents(size_t count) {
    return pollEvents({.count = count, .quiet = kQuiet, .total = kEventWait, .atMost = count + 1});
  }

  void altEnter() {
    input.keyDown(XK_Alt_L);
    input.tap(XK_Return);
    input.keyUp(XK_Alt_L);
  }

  bool fullScreen() {
    return x11::hasState(x, window, "_NET_WM_STATE_FULLSCREEN") &&
           x.geometry(window) == screenRect();
  }

  // Text row `row` of the frame as the picture shows it; waits for it to read `expected`.
  std::string waitForTextRow(const x11::Rect& picture, int32_t row, const std::string& expected) {
    std::string text;
    x11::waitUntil([&] {
      const std::vector<uint32_t> frame = x.framePixels(picture, kGameWidth, kGameHeight);
      text = frame.empty() ? ""
                           : decodeTextRow(frame.data(), kGameWidth, kGameHeight, kGameWidth, row);
      return text == expected;
    });
    return text;
  }

  // The frame position screen point p maps to, for the given picture.
  x11::Point framePosition(const x11::Rect& picture, x11::Point p) const {
    return {frameAt(p.x, picture.x, picture.width, kGameWidth),
            frameAt(p.y, picture.y, picture.height, kGameHeight)};
  }

  Desktop& desk = desktop(GetParam());  // first: everything below needs the display
  x11::XConnection x;
  x11::XTestInput input{x};
  ::Window window = 0;
  x11::Rect box;
  std::vector<InputEvent> opening;
};

TEST_P(SdlUnderWindowManagerTest, FramedTitledCentredWithThePointerOnItsMiddle) {
  openGame(WindowFlags::NoSwitch);
  EXPECT_EQ(x.title(window), kTitle);
  EXPECT_EQ(box, (x11::Rect{(screen().width - kGameWidth) / 2, (screen().height - kGameHeight) / 2,
                            kGameWidth, kGameHeight}))
      << "the drawing area is not centred: " << describe(box);
  ASSERT_EQ(gfxSetPointer(kGameWidth / 2, kGameHeight / 2, 0, -1), 0);
  EXPECT_EQ(x.pointer(), (x11::Point{box.x + kGameWidth / 2, box.y + kGameHeight / 2}));
  EXPECT_EQ(x.pointer(), screenCentre());
  // The centring is the pointer's first move; the manager framing and placing the window
  // moved nothing on the screen.
  EXPECT_EQ(opening, (std::vector{E{EventKind::FocusGained, {}},
                                  E{EventKind::MouseEnter, {320, 240, 0, 0}}}));
}

// A game starts as engineStart does: the window opens and the pointer is centred on it at
// once, wherever the pointer was; the manager may still be framing and placing the window
// then. Once it has, the pointer is on the frame's centre, and the centring posted no move.
TEST_P(SdlUnderWindowManagerTest, ThePointerCentredAtOnceIsOnTheFramesCentreOnceTheWindowIsPlaced) {
  const x11::Point centre = screenCentre();
  for (const x11::Point start : {x11::Point{100, 100}, x11::Point{centre.x - 60, centre.y - 100}}) {
    SCOPED_TRACE("pointer from " + std::to_string(start.x) + ", " + std::to_string(start.y));
    window_services::reset();
    input.moveTo(start.x, start.y);
    ASSERT_EQ(gfxOpenWindow(kGameWidth, kGameHeight, 32, 1, WindowFlags::NoSwitch, 0), 0);
    ASSERT_EQ(gfxSetPointer(kGameWidth / 2, kGameHeight / 2, 0, -1), 0);
    ASSERT_NO_FATAL_FAILURE(awaitFramedWindow());
    const std::vector<InputEvent> events = pollFor(kQuiet);
    box = x.geometry(window);
    EXPECT_EQ(box, (x11::Rect{(screen().width - kGameWidth) / 2,
                              (screen().height - kGameHeight) / 2, kGameWidth, kGameHeight}))
        << describe(box);
    EXPECT_EQ(x.pointer(), (x11::Point{box.x + kGameWidth / 2, box.y + kGameHeight / 2}))
        << "window at " << describe(box);
    EXPECT_THAT(events, ::testing::Not(::testing::Contains(
                            ::testing::Field(&InputEvent::kind, EventKind::MouseMove))))
        << ::testing::PrintToString(events);
  }
}

TEST_P(SdlUnderWindowManagerTest, MaximiseIsOfferedOnlyWithoutNoSwitch) {
  if (tiling()) {
    GTEST_SKIP() << "a tiling manager: the window has the tile, Alt+Enter is the manager's";
  }
  for (const int32_t flags : {0, static_cast<int32_t>(WindowFlags::NoSwitch)}) {
    SCOPED_TRACE(flags == 0 ? "without NoSwitch" : "NoSwitch");
    window_services::reset();
    openGame(flags);
    const bool offered = flags == 0;
    EXPECT_EQ(x11::isAllowed(x, window, "_NET_WM_ACTION_MAXIMIZE_HORZ"), offered);
    EXPECT_EQ(x11::isAllowed(x, window, "_NET_WM_ACTION_MAXIMIZE_VERT"), offered);
    EXPECT_TRUE(x11::isAllowed(x, window, "_NET_WM_ACTION_CLOSE"));
  }
}

TEST_P(SdlUnderWindowManagerTest, FocusMovingToAnotherWindowAndBackLeavesAndEnters) {
  openGame(WindowFlags::NoSwitch);
  const x11::Point at = screenCentre();
  const x11::Point inFrame{at.x - box.x, at.y - box.y};
  {
    // Another program's window opens and takes the focus (every manager here focuses a new
    // window), and the server has the focus where the manager says: a game that had set it
    // itself as it opened would keep it, the server refusing the manager's older-stamped
    // request. The pointer stays over ours.
    x11::PlainWindow other(x, "other", {10, 10, 120, 90});
    ASSERT_TRUE(x11::waitUntil([&] { return x11::frameOf(x, other.window()) != other.window(); }));
    EXPECT_TRUE(x11::waitUntil([&] {
      return x11::activeWindow(x) == other.window() && x11::inputFocus(x) == other.window();
    })) << "active "
        << x11::activeWindow(x).value_or(0) << ", focused " << x11::inputFocus(x) << ", opened "
        << other.window();
    // Activated as a task bar does, whether or not the manager focused it on opening.
    x11::requestActivate(x, other.window());
    EXPECT_EQ(awaitEvents(2),
              (std::vector{E{EventKind::MouseLeave, {}}, E{EventKind::FocusLost, {}}}));
    x11::requestActivate(x, window);
    EXPECT_EQ(awaitEvents(2),
              (std::vector{E{EventKind::FocusGained, {}},
                           E{EventKind::MouseEnter, {inFrame.x, inFrame.y, 0, 0}}}));
    // A click on the other window: the pointer leaves ours, then the focus goes.
    const x11::Rect target = x.geometry(other.window());
    input.moveTo(target.x + 20, target.y + 20);
    const std::vector<InputEvent> leaving = next(4);
    ASSERT_FALSE(leaving.empty());
    EXPECT_EQ(leaving.back(), (E{EventKind::MouseLeave, {}}));
    input.click(1);
    EXPECT_EQ(awaitEvents(1), (std::vector{E{EventKind::FocusLost, {}}}));
    // Back over ours while the other is active: nothing until it is activated.
    input.moveTo(at.x, at.y);
    EXPECT_EQ(next(1), std::vector<InputEvent>{}) << "moves while inactive";
    x11::requestActivate(x, window);
    EXPECT_EQ(awaitEvents(2),
              (std::vector{E{EventKind::FocusGained, {}},
                           E{EventKind::MouseEnter, {inFrame.x, inFrame.y, 0, 0}}}));
  }
}

TEST_P(SdlUnderWindowManagerTest, TheManagersCloseActionsAreRequestsAndTheWindowStays) {
  openGame(WindowFlags::NoSwitch);
  x11::requestClose(x, window);
  EXPECT_EQ(next(2), (std::vector{E{EventKind::CloseRequest, {}}}));
  input.keyDown(XK_Alt_L);
  input.tap(XK_F4);
  input.keyUp(XK_Alt_L);
  EXPECT_EQ(next(2), (std::vector{E{EventKind::CloseRequest, {}}})) << "Alt+F4";
  EXPECT_TRUE(x.isMapped(window));
  EXPECT_TRUE(gfxWindowIsOpen());
}

TEST_P(SdlUnderWindowManagerTest, FullScreenByFlagShowsTheFrameScaledAndMapsThePointer) {
  openGame(WindowFlags::Fullscreen | WindowFlags::NoSwitch);
  ASSERT_TRUE(x11::waitUntil([&] { return fullScreen(); })) << describe(x.geometry(window));
  EXPECT_EQ(x11::currentScreenSize(x), (x11::Point{screen().width, screen().height}))
      << "no display mode of the frame's size, so the desktop's stays";
  const x11::Rect picture = GetParam().picture;
  gfxLock();
  uint32_t* frame = gfxScreenBuffer();
  for (int32_t y = 100; y < 110; ++y) {
    std::fill(frame + y * kGameWidth, frame + (y + 1) * kGameWidth, kRed);
  }
  gfxUnlock(100, 109);
  gfxWriteText("main screen shown");
  EXPECT_EQ(waitForTextRow(picture, 0, "main screen shown"), "main screen shown");

  // Every screen pixel shows the frame pixel the sampling rule gives it; black around.
  const x11::ScreenImage seen = x.screenPixels(screenRect());
  const std::vector<uint32_t> expected = [&] {
    gfxLock();
    std::vector<uint32_t> copy(gfxScreenBuffer(), gfxScreenBuffer() + kGameWidth * kGameHeight);
    gfxUnlock(-1, -1);
    return copy;
  }();
  for (int32_t sy = 0; sy < screen().height; ++sy) {
    for (int32_t sx = 0; sx < screen().width; ++sx) {
      const x11::Point f = framePosition(picture, {sx, sy});
      const bool inside = f.x >= 0 && f.x < kGameWidth && f.y >= 0 && f.y < kGameHeight;
      const uint32_t want =
          inside ? expected[static_cast<size_t>(f.y) * kGameWidth + static_cast<size_t>(f.x)] : 0;
      ASSERT_EQ(seen.at(sx, sy), want) << "screen pixel " << sx << ", " << sy;
    }
  }

  // The game's positions are its frame's; the motion is the screen's.
  next(SIZE_MAX);
  const x11::Point a = screenCentre();
  const x11::Point b{a.x + 5, a.y + 3};
  input.moveTo(a.x - 1, a.y);
  next(2);
  input.moveTo(a.x, a.y);
  const x11::Point fa = framePosition(picture, a);
  EXPECT_EQ(next(2), (std::vector{E{EventKind::MouseMove, {fa.x, fa.y, 1, 0}}}));
  input.moveTo(b.x, b.y);
  const x11::Point fb = framePosition(picture, b);
  EXPECT_EQ(next(2), (std::vector{E{EventKind::MouseMove, {fb.x, fb.y, 5, 3}}}));
  input.moveTo(5, 5);
  const x11::Point corner = framePosition(picture, {5, 5});
  EXPECT_EQ(next(2),
            (std::vector{E{EventKind::MouseMove, {corner.x, corner.y, 5 - b.x, 5 - b.y}}}));
  // And the other way: the pointer placed on a frame pixel lands on a screen pixel showing it.
  for (const x11::Point target : {x11::Point{100, 50}, x11::Point{0, 0}, x11::Point{639, 479}}) {
    ASSERT_EQ(gfxSetPointer(target.x, target.y, 0, -1), 0);
    EXPECT_EQ(framePosition(picture, x.pointer()), target);
  }
}

// A display with a mode of the frame's size: full screen switches to it, and the desktop's
// mode comes back on leaving full screen and when the program ends.
TEST_P(SdlUnderWindowManagerTest, FullScreenUsesAModeOfTheFrameSizeAndGivesTheDesktopBack) {
  if (tiling()) {
    GTEST_SKIP() << "a tiling manager: the window has the tile, Alt+Enter is the manager's";
  }
  if (GetParam().manager == x11::Manager::Kwin) {
    GTEST_SKIP() << "known fault under kwin: 1 run in 50 the display is put back to the "
                    "desktop's mode a few milliseconds after the switch, SDL still taking the "
                    "frame's for current";
  }
  ASSERT_TRUE(x11::addScreenMode(x, kGameWidth, kGameHeight));
  const x11::Point desktopMode{screen().width, screen().height};
  // A program that ends in full screen (the window closes at exit); it must not touch this
  // process's X connection.
  EXPECT_EXIT(
      {
        if (gfxOpenWindow(kGameWidth, kGameHeight, 32, 1, WindowFlags::Fullscreen, 0) != 0) {
          std::exit(2);
        }
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(x11::currentScreenSize(x), desktopMode) << "not given back at exit";

  openGame(WindowFlags::Fullscreen);
  const x11::Rect own{0, 0, kGameWidth, kGameHeight};
  ASSERT_TRUE(x11::waitUntil([&] {
    return x11::currentScreenSize(x) == x11::Point{kGameWidth, kGameHeight} &&
           x.geometry(window) == own;
  })) << describe(x.geometry(window));
  gfxWriteText("pixel for pixel");
  EXPECT_EQ(waitForTextRow(own, 0, "pixel for pixel"), "pixel for pixel");
  altEnter();
  EXPECT_TRUE(x11::waitUntil([&] {
    return x11::currentScreenSize(x) == desktopMode && x.geometry(window).width == kGameWidth &&
           !x11::hasState(x, window, "_NET_WM_STATE_FULLSCREEN");
  })) << describe(x.geometry(window));
}

// Without NoSwitch, Alt+Enter goes to full screen (the frame scaled) and back to the window
// where it was, with the text and the pointer's mapping intact; the key itself posts nothing.
TEST_P(SdlUnderWindowManagerTest, AltEnterSwitchesToFullScreenAndBackToTheWindowWhereItWas) {
  if (tiling()) {
    GTEST_SKIP() << "a tiling manager: the window has the tile, Alt+Enter is the manager's";
  }
  openGame(0);
  gfxWriteText("still here");
  const x11::Rect picture = GetParam().picture;
  for (int32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    altEnter();
    ASSERT_TRUE(x11::waitUntil([&] { return fullScreen(); })) << describe(x.geometry(window));
    // The pointer stays on the frame pixel it was on, the window's middle.
    EXPECT_TRUE(x11::waitUntil([&] {
      return framePosition(picture, x.pointer()) == x11::Point{kGameWidth / 2, kGameHeight / 2};
    })) << "pointer at "
        << x.pointer().x << ", " << x.pointer().y;
    EXPECT_EQ(waitForTextRow(picture, 0, "still here"), "still here");
    input.moveTo(screenCentre().x + 7, screenCentre().y + 9);
    const x11::Point f = framePosition(picture, {screenCentre().x + 7, screenCentre().y + 9});
    EXPECT_THAT(next(3), ::testing::Contains(E{EventKind::MouseMove, {f.x, f.y, 7, 9}}));

    altEnter();
    ASSERT_TRUE(x11::waitUntil([&] {
      return x.geometry(window) == box && !x11::hasState(x, window, "_NET_WM_STATE_FULLSCREEN");
    })) << describe(x.geometry(window));
    EXPECT_TRUE(x11::waitUntil([&] {
      return x.pointer() == x11::Point{box.x + f.x, box.y + f.y};
    })) << "pointer at "
        << x.pointer().x << ", " << x.pointer().y << " for frame pixel " << f.x << ", " << f.y;
    EXPECT_THAT(next(3), ::testing::Not(::testing::Contains(
                             ::testing::Field(&InputEvent::kind, EventKind::MouseMove))))
        << "the switch moved the window, not the pointer";
    EXPECT_EQ(waitForTextRow(box, 0, "still here"), "still here");
    input.moveTo(box.x + 10, box.y + 20);
    const std::vector<InputEvent> back = next(3);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.back().data[0], 10) << ::testing::PrintToString(back);
    EXPECT_EQ(back.back().data[1], 20);
    EXPECT_THAT(back, ::testing::Not(::testing::Contains(
                          ::testing::Field(&InputEvent::kind, EventKind::KeyDown))));
    input.moveTo(screenCentre().x, screenCentre().y);
    next(3);
  }
}

// Maximising (the frame's button, here the manager's request) is the same switch, and the
// manager's restore from full screen comes back to the window where it was.
TEST_P(SdlUnderWindowManagerTest, MaximiseSwitchesToFullScreenAndTheManagersRestoreComesBack) {
  if (tiling()) {
    GTEST_SKIP() << "a tiling manager: the window has the tile, Alt+Enter is the manager's";
  }
  openGame(0);
  gfxWriteText("maximised");
  x11::requestMaximize(x, window, true);
  ASSERT_TRUE(x11::waitUntil([&] { return fullScreen(); })) << describe(x.geometry(window));
  EXPECT_EQ(waitForTextRow(GetParam().picture, 0, "maximised"), "maximised");
  x11::requestFullscreen(x, window, false);
  ASSERT_TRUE(x11::waitUntil([&] {
    return x.geometry(window) == box && shapeStates(x, window).empty();
  })) << describe(x.geometry(window));
  EXPECT_EQ(waitForTextRow(box, 0, "maximised"), "maximised");
}

TEST_P(SdlUnderWindowManagerTest, NoSwitchKeepsTheWindowThroughAltEnterAndMaximise) {
  openGame(WindowFlags::NoSwitch);
  altEnter();
  if (!tiling()) {
    EXPECT_EQ(next(3),
              (std::vector{E{EventKind::KeyDown, {0x1C, 0}}, E{EventKind::KeyUp, {0x1C, 0}}}));
  }
  x11::requestMaximize(x, window, true);
  // The manager handles requests in order: once the close request is through, so is the
  // maximise request before it. A manager that maximises anyway is undone at once.
  x11::requestClose(x, window);
  const std::vector<InputEvent> after = next(8);
  EXPECT_THAT(after, ::testing::Contains(E{EventKind::CloseRequest, {}}));
  EXPECT_THAT(after, ::testing::Not(::testing::Contains(
                         ::testing::Field(&InputEvent::kind, EventKind::MouseMove))))
      << ::testing::PrintToString(after);
  EXPECT_TRUE(x11::waitUntil([&] {
    return x.geometry(window) == box && shapeStates(x, window).empty();
  })) << describe(x.geometry(window));
  // And stays so when the manager is asked to restore it.
  x11::requestMaximize(x, window, false);
  x11::requestClose(x, window);
  EXPECT_THAT(next(4), ::testing::Contains(E{EventKind::CloseRequest, {}}));
  EXPECT_EQ(x.geometry(window), box);
  EXPECT_EQ(shapeStates(x, window), std::vector<std::string>{});
}

// Managers that maximise a NoSwitch window anyway (fluxbox) take a few steps, each of which
// moves or resizes the window under the pointer, and the engine undoes them: with the pointer
// held still over the window, wherever it is, nothing moved. SDL meanwhile reports the pointer
// at the window's edge, leaving and entering, measured by sizes the window no longer has.
TEST_P(SdlUnderWindowManagerTest, AMaximiseUndoneUnderAStillPointerPostsNoMotion) {
  openGame(WindowFlags::NoSwitch);
  const auto carriesMotion = [](const InputEvent& e) {
    return e.kind == EventKind::MouseMove ||
           (e.kind == EventKind::MouseEnter && (e.data[2] != 0 || e.data[3] != 0));
  };
  for (const x11::Point offset : {x11::Point{0, 0}, x11::Point{-260, -220}, x11::Point{240, 160}}) {
    const x11::Point at{screenCentre().x + offset.x, screenCentre().y + offset.y};
    input.moveTo(at.x, at.y);
    next(SIZE_MAX);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("pointer at " + std::to_string(at.x) + ", " + std::to_string(at.y) + ", round " +
                   std::to_string(round));
      x11::requestMaximize(x, window, true);
      x11::requestClose(x, window);
      const std::vector<InputEvent> after = next(SIZE_MAX);
      EXPECT_THAT(after, ::testing::Contains(E{EventKind::CloseRequest, {}}));
      EXPECT_THAT(after, ::testing::Not(::testing::Contains(::testing::Truly(carriesMotion))))
          << ::testing::PrintToString(after);
      ASSERT_TRUE(x11::waitUntil([&] {
        return x.geometry(window) == box && shapeStates(x, window).empty();
      })) << describe(x.geometry(window));
    }
  }
}

// The manager ends, the window in a window or full screen: openbox and icewm give a full
// screen window the size it had before they took it, xfwm4 and fluxbox leave it covering
// the screen, and every manager hands its frame's place to the window. Either way the
// engine follows the window's real size and place at once, however it learns of them: the
// frame shows whole, and the pointer, which did not move, moves on from where it is.
TEST_P(SdlUnderWindowManagerTest, TheManagerEndingLeavesTheFrameShownAndThePointerMappedRight) {
  const bool inFullScreen = !tiling();  // i3 takes Alt+Enter for itself
  openGame(inFullScreen ? 0 : WindowFlags::NoSwitch);
  gfxWriteText("manager gone");
  if (inFullScreen) {
    altEnter();
    ASSERT_TRUE(x11::waitUntil([&] { return fullScreen(); })) << describe(x.geometry(window));
  }
  next(SIZE_MAX);
  desk.manager.stop();
  x11::Rect now;
  const bool ownSize = x11::waitUntil(
      [&] {
        now = x.geometry(window);
        return now.width == kGameWidth && now.height == kGameHeight;
      },
      1000ms);
  // The manager's last steps may still move it.
  std::this_thread::sleep_for(kQuiet);
  now = x.geometry(window);
  const x11::Rect picture = ownSize ? now : GetParam().picture;
  EXPECT_EQ(waitForTextRow(picture, 0, "manager gone"), "manager gone") << describe(now);
  const std::vector<InputEvent> ending = next(SIZE_MAX);
  EXPECT_THAT(ending, ::testing::Not(::testing::Contains(
                          ::testing::Field(&InputEvent::kind, EventKind::MouseMove))))
      << "the window moved, not the pointer";
  // Nobody gives the focus back without a manager.
  x.focus(window);
  next(SIZE_MAX);
  const x11::Point from = x.pointer();
  const x11::Point to{from.x + 6, from.y - 4};
  input.moveTo(to.x, to.y);
  const x11::Point f = framePosition(picture, to);
  EXPECT_THAT(next(3), ::testing::Contains(E{EventKind::MouseMove, {f.x, f.y, 6, -4}}))
      << "window " << describe(now) << ", pointer " << from.x << ", " << from.y;
}

// A window made larger (where resizing is allowed) shows the frame scaled in it, and the
// pointer's positions are the frame's.
TEST_P(SdlUnderWindowManagerTest, AnEnlargedWindowShowsTheFrameScaled) {
  if (tiling()) {
    GTEST_SKIP() << "a tiling manager: the window has the tile, Alt+Enter is the manager's";
  }
  openGame(0);
  gfxWriteText("larger");
  const x11::Rect enlarged = GetParam().enlarged;
  x11::requestMoveResize(x, window, enlarged);
  ASSERT_TRUE(x11::waitUntil([&] { return x.geometry(window) == enlarged; }))
      << describe(x.geometry(window));
  EXPECT_EQ(waitForTextRow(enlarged, 0, "larger"), "larger");
  // The window grew under the pointer (crossing out and in on the way); from here on the
  // pointer's positions are those of the frame pixels under it.
  next(SIZE_MAX);
  const x11::Point from = screenCentre();
  const x11::Point to{enlarged.x + enlarged.width / 3, enlarged.y + enlarged.height / 4};
  input.moveTo(to.x, to.y);
  const x11::Point f = framePosition(enlarged, to);
  EXPECT_EQ(next(2),
            (std::vector{E{EventKind::MouseMove, {f.x, f.y, to.x - from.x, to.y - from.y}}}));
}

// openbox at both screen sizes; the other managers, each of another kind, at the large one.
constexpr x11::Rect kLargePicture{320, 60, 1280, 960};
constexpr x11::Rect kLargeEnlarged{200, 50, 1280, 960};

INSTANTIATE_TEST_SUITE_P(
    Desktops, SdlUnderWindowManagerTest,
    ::testing::Values(Desk{{1920, 1080}, kLargePicture, kLargeEnlarged},
                      Desk{{1024, 768}, {0, 0, 1024, 768}, {20, 30, 960, 720}},
                      Desk{{1920, 1080}, kLargePicture, kLargeEnlarged, x11::Manager::Xfwm4},
                      Desk{{1920, 1080}, kLargePicture, kLargeEnlarged, x11::Manager::Icewm},
                      Desk{{1920, 1080}, kLargePicture, kLargeEnlarged, x11::Manager::Fluxbox},
                      Desk{{1920, 1080}, kLargePicture, kLargeEnlarged, x11::Manager::I3},
                      Desk{{1920, 1080}, kLargePicture, kLargeEnlarged, x11::Manager::Kwin}),
    [](const auto& info) {
      std::string name = info.param.manager == x11::Manager::Openbox
                             ? ""
                             : std::string(x11::managerName(info.param.manager)) + "_";
      return name + std::to_string(info.param.screen.width) + "x" +
             std::to_string(info.param.screen.height);
    });

// ---- Without a window manager (a kiosk, a cabinet, a desktop started with xinit) ----
// Nobody acts on a full-screen request there: the driver covers the screen with the window
// itself, the frame scaled as under a manager.
constexpr x11::ScreenGeometry kBareScreen{1920, 1080};

x11::VirtualDisplay& bareDisplay() {
  static x11::VirtualDisplay server(kBareScreen);
  return server;
}

class SdlWithoutWindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ready()) << server.error();
    ASSERT_TRUE(x.connected());
    ASSERT_TRUE(input.available());
    startRuntime();
  }

  void open(int32_t flags) {
    input.moveTo(kBareScreen.width / 2, kBareScreen.height / 2);
    ASSERT_EQ(gfxOpenWindow(kGameWidth, kGameHeight, 32, 1, flags, 0), 0);
    const auto found = x.waitForWindow(kTitle);
    ASSERT_TRUE(found) << "no window titled " << kTitle;
    window = *found;
  }

  bool coversScreen() { return x.geometry(window) == screen; }

  std::string waitForTextRow(const x11::Rect& picture, const std::string& expected) {
    std::string text;
    x11::waitUntil([&] {
      const std::vector<uint32_t> frame = x.framePixels(picture, kGameWidth, kGameHeight);
      text =
          frame.empty() ? "" : decodeTextRow(frame.data(), kGameWidth, kGameHeight, kGameWidth, 0);
      return text == expected;
    });
    return text;
  }

  static x11::Point framePosition(const x11::Rect& picture, x11::Point p) {
    return {frameAt(p.x, picture.x, picture.width, kGameWidth),
            frameAt(p.y, picture.y, picture.height, kGameHeight)};
  }

  void altEnter() {
    input.keyDown(XK_Alt_L);
    input.tap(XK_Return);
    input.keyUp(XK_Alt_L);
  }

  x11::VirtualDisplay& server = bareDisplay();
  x11::XConnection x;
  x11::XTestInput input{x};
  ::Window window = 0;
  const x11::Rect screen{0, 0, kBareScreen.width, kBareScreen.height};
};

TEST_F(SdlWithoutWindowManagerTest, FullScreenByFlagCoversTheScreenAndMapsThePointer) {
  open(WindowFlags::Fullscreen | WindowFlags::NoSwitch);
  ASSERT_TRUE(x11::waitUntil([&] { return coversScreen(); })) << describe(x.geometry(window));
  gfxWriteText("kiosk");
  EXPECT_EQ(waitForTextRow(kLargePicture, "kiosk"), "kiosk");
  pollFor(kQuiet);
  const x11::Point a{kBareScreen.width / 2, kBareScreen.height / 2};
  input.moveTo(a.x - 1, a.y);
  pollFor(kQuiet, 2);
  input.moveTo(a.x + 4, a.y + 2);
  const x11::Point f = framePosition(kLargePicture, {a.x + 4, a.y + 2});
  EXPECT_EQ(pollFor(kQuiet, 2), (std::vector{E{EventKind::MouseMove, {f.x, f.y, 5, 2}}}));
  for (const x11::Point target : {x11::Point{100, 50}, x11::Point{0, 0}, x11::Point{639, 479}}) {
    ASSERT_EQ(gfxSetPointer(target.x, target.y, 0, -1), 0);
    EXPECT_EQ(framePosition(kLargePicture, x.pointer()), target);
  }
}

TEST_F(SdlWithoutWindowManagerTest, AltEnterCoversTheScreenAndComesBackToTheWindow) {
  open(0);
  const x11::Rect own{(kBareScreen.width - kGameWidth) / 2, (kBareScreen.height - kGameHeight) / 2,
                      kGameWidth, kGameHeight};
  ASSERT_TRUE(x11::waitUntil([&] { return x.geometry(window) == own; }))
      << describe(x.geometry(window));
  gfxWriteText("both ways");
  pollFor(kQuiet);
  for (int32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    altEnter();
    ASSERT_TRUE(x11::waitUntil([&] { return coversScreen(); })) << describe(x.geometry(window));
    EXPECT_EQ(waitForTextRow(kLargePicture, "both ways"), "both ways");
    EXPECT_TRUE(x11::waitUntil([&] {
      return framePosition(kLargePicture, x.pointer()) ==
             x11::Point{kGameWidth / 2, kGameHeight / 2};
    })) << "pointer at "
        << x.pointer().x << ", " << x.pointer().y;
    altEnter();
    ASSERT_TRUE(x11::waitUntil([&] { return x.geometry(window) == own; }))
        << describe(x.geometry(window));
    EXPECT_EQ(waitForTextRow(own, "both ways"), "both ways");
    EXPECT_TRUE(x11::waitUntil([&] {
      return x.pointer() == x11::Point{kBareScreen.width / 2, kBareScreen.height / 2};
    })) << "pointer at "
        << x.pointer().x << ", " << x.pointer().y;
    const std::vector<InputEvent> events = pollFor(kQuiet);
    EXPECT_THAT(events, ::testing::Not(::testing::Contains(
                            ::testing::Field(&InputEvent::kind, EventKind::MouseMove))));
    EXPECT_THAT(events, ::testing::Not(::testing::Contains(
                            ::testing::Field(&InputEvent::kind, EventKind::KeyDown))));
  }
}

}  // namespace

}  // namespace eng::sdl
