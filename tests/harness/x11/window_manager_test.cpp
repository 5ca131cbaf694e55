// The harness under the real window manager: openbox starts, manages and ends as the window
// tests under it assume, and the EWMH queries and requests mean what they say. Each case
// runs in its own process, on a server of each screen size.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <string>

#include "harness/x11/ewmh.h"
#include "harness/x11/plain_window.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/wait_until.h"
#include "harness/x11/window_manager.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"

namespace x11 {
// Names the screen in test output.
void PrintTo(const ScreenGeometry& screen, std::ostream* out) {
  *out << screen.width << "x" << screen.height;
}
}  // namespace x11

namespace {

// Lies wholly within the smaller screen too: it ends at x 400 and y 320, well inside 1024x768.
constexpr x11::Rect kRequested{100, 120, 300, 200};
// Compared whole with the pixels read back, so the top byte has to stay zero.
constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kBlue = 0x000000FF;

// Size first, then place: kRequested reads 300x200+100+120. A negative place keeps its sign after
// the plus, as in 300x200+-100+718.
std::string describe(const x11::Rect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
         "+" + std::to_string(r.y);
}

class WindowManagerTest : public ::testing::TestWithParam<x11::ScreenGeometry> {
 protected:
  // The members are already built when this runs, so their failures are reported here; a failed
  // ASSERT in SetUp keeps the test's body from running.
  void SetUp() override {
    ASSERT_TRUE(display.ready()) << display.error();
    ASSERT_TRUE(manager.ready()) << manager.error();
    ASSERT_TRUE(x.connected());
  }

  // A window of ours once the manager has framed it.
  x11::PlainWindow& managed(x11::PlainWindow& window) {
    // The manager works in its own process, so framing shows only some time after the window is
    // made. Until it is reparented, frameOf gives the window itself. EXPECT, because ASSERT cannot
    // be used in a function that returns a value.
    EXPECT_TRUE(x11::waitUntil([&] {
      return x11::frameOf(x, window.window()) != window.window() &&
             x11::frameExtents(x, window.window()) && x.isMapped(window.window());
    })) << "never framed";
    return window;
  }

  x11::Rect screen() const { return {0, 0, GetParam().width, GetParam().height}; }

  // The order matters: the display has to be up before the manager and the connection start on it.
  // Destruction runs backwards, so the connection closes first and the display goes last.
  x11::VirtualDisplay display{GetParam()};
  x11::WindowManager manager;
  x11::XConnection x;
};

TEST_P(WindowManagerTest, FramesANewWindowWhereAskedAndFocusesIt) {
  EXPECT_EQ(x11::windowManagerName(x), "Openbox");
  x11::PlainWindow plain(x, "plain", kRequested);
  const ::Window window = managed(plain).window();
  // Dereferenced without a check: managed has waited until the extents were there.
  const x11::FrameExtents extents = *x11::frameExtents(x, window);
  EXPECT_GT(extents.top, 0) << "no title bar";
  // A requested position is the frame's (north-west gravity); the inside sits in it.
  const x11::Rect frame = x.geometry(x11::frameOf(x, window));
  EXPECT_EQ(frame.x, kRequested.x);
  EXPECT_EQ(frame.y, kRequested.y);
  const x11::Rect inside = x.geometry(window);
  // With extents of left 1 and top 20, say, the inside would be at 101,140, still 300x200: the
  // frame is added around the requested size, not taken out of it.
  EXPECT_EQ(inside, (x11::Rect{kRequested.x + extents.left, kRequested.y + extents.top,
                               kRequested.width, kRequested.height}))
      << describe(inside);
  // Being framed does not mean having the focus yet, so this is waited for on its own. The
  // manager's record and the server's focus are separate and both must name the window.
  EXPECT_TRUE(x11::waitUntil(
      [&] { return x11::activeWindow(x) == window && x11::inputFocus(x) == window; }));
}

TEST_P(WindowManagerTest, MaximiseFillsTheScreenOnlyWhenTheSizeMayChange) {
  x11::PlainWindow plain(x, "plain", kRequested);
  const ::Window window = managed(plain).window();
  const x11::Rect before = x.geometry(window);
  ASSERT_TRUE(x11::isAllowed(x, window, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  ASSERT_TRUE(x11::isAllowed(x, window, "_NET_WM_ACTION_MAXIMIZE_VERT"));
  x11::requestMaximize(x, window, true);
  // The frame is compared with the screen, not the inside, because a maximised window keeps its
  // decorations.
  ASSERT_TRUE(x11::waitUntil([&] {
    return x11::hasState(x, window, "_NET_WM_STATE_MAXIMIZED_HORZ") &&
           x11::hasState(x, window, "_NET_WM_STATE_MAXIMIZED_VERT") &&
           x.geometry(x11::frameOf(x, window)) == screen();
  })) << describe(x.geometry(x11::frameOf(x, window)));
  x11::requestMaximize(x, window, false);
  EXPECT_TRUE(x11::waitUntil([&] {
    return x.geometry(window) == before &&
           !x11::hasState(x, window, "_NET_WM_STATE_MAXIMIZED_HORZ");
  })) << describe(x.geometry(window));

  x11::PlainWindow fixed(x, "fixed", kRequested, {.fixedSize = true});
  managed(fixed);
  EXPECT_FALSE(x11::isAllowed(x, fixed.window(), "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(x11::isAllowed(x, fixed.window(), "_NET_WM_ACTION_MAXIMIZE_VERT"));
  // Shows that the list of actions was there to read; the two refusals above would also hold for
  // an empty one.
  EXPECT_TRUE(x11::isAllowed(x, fixed.window(), "_NET_WM_ACTION_CLOSE"));
}

TEST_P(WindowManagerTest, FullScreenDropsTheFrameAndCoversTheScreen) {
  x11::PlainWindow plain(x, "plain", kRequested);
  const ::Window window = managed(plain).window();
  const x11::Rect before = x.geometry(window);
  x11::requestFullscreen(x, window, true);
  // The manager updates the state, the geometry and the extents one after the other.
  ASSERT_TRUE(x11::waitUntil([&] {
    // Here the window itself must equal the screen. Missing extents do not pass for zero ones: an
    // empty optional is unequal to FrameExtents{}.
    return x11::hasState(x, window, "_NET_WM_STATE_FULLSCREEN") && x.geometry(window) == screen() &&
           x11::frameExtents(x, window) == x11::FrameExtents{};
  })) << describe(x.geometry(window));
  x11::requestFullscreen(x, window, false);
  EXPECT_TRUE(x11::waitUntil([&] { return x.geometry(window) == before; }))
      << describe(x.geometry(window));
}

TEST_P(WindowManagerTest, CloseActionsAskTheWindowAndLeaveItOpen) {
  x11::PlainWindow plain(x, "plain", kRequested);
  const ::Window window = managed(plain).window();
  x11::requestClose(x, window);
  EXPECT_TRUE(x11::waitUntil([&] { return plain.takeDeleteRequest(); })) << "_NET_CLOSE_WINDOW";
  // The manager's key binding acts on the window it counts as active, which it records
  // after it has given the focus.
  ASSERT_TRUE(x11::waitUntil(
      [&] { return x11::activeWindow(x) == window && x11::inputFocus(x) == window; }));
  x11::XTestInput input(x);
  // Alt is held around the F4 tap to make the chord, and released after it so that it does not
  // stay down on the server.
  input.keyDown(XK_Alt_L);
  input.tap(XK_F4);
  input.keyUp(XK_Alt_L);
  EXPECT_TRUE(x11::waitUntil([&] { return plain.takeDeleteRequest(); })) << "Alt+F4";
  // A delete request is only a message to the client; the window goes away only if the client acts
  // on it.
  EXPECT_TRUE(x.isMapped(window));
}

TEST_P(WindowManagerTest, ActivationAndClicksMoveTheFocusBetweenWindows) {
  x11::PlainWindow first(x, "first", kRequested);
  managed(first);
  x11::PlainWindow second(x, "second", {500, 300, 200, 150});
  managed(second);
  // A new window takes the focus some time after it is framed. Without this wait, that could come
  // after the request below and undo it.
  ASSERT_TRUE(x11::waitUntil([&] { return x11::activeWindow(x) == second.window(); }));
  x11::requestActivate(x, first.window());
  EXPECT_TRUE(x11::waitUntil([&] {
    return x11::activeWindow(x) == first.window() && x11::inputFocus(x) == first.window();
  }));
  x11::XTestInput input(x);
  const x11::Rect target = x.geometry(second.window());
  // The centre of the inside, read from the server because the frame has shifted it from 500,300.
  // The two windows do not overlap, so the first cannot catch the click.
  input.moveTo(target.x + target.width / 2, target.y + target.height / 2);
  input.click(1);
  EXPECT_TRUE(x11::waitUntil([&] {
    return x11::activeWindow(x) == second.window() && x11::inputFocus(x) == second.window();
  }));
}

TEST_P(WindowManagerTest, ReadsBackWhatTheScreenShowsOfAWindowPartlyOffIt) {
  x11::PlainWindow plain(x, "plain", kRequested, {.colour = kRed});
  const ::Window window = managed(plain).window();
  const int32_t bottom = GetParam().height;
  // In the second case x runs from -100 to 200, leaving 200 columns, and 50 of the 200 rows lie
  // above the bottom edge. On a screen 1080 high that is 200x50 at 0,1030.
  const struct Case {
    const char* name;
    x11::Rect inside;   // where the window's inside is moved
    x11::Rect visible;  // what of it the screen shows
  } cases[] = {
      {"all on the screen", {40, 50, 300, 200}, {40, 50, 300, 200}},
      {"off the left and bottom", {-100, bottom - 50, 300, 200}, {0, bottom - 50, 200, 50}},
  };
  for (const Case& c : cases) {
    x11::requestMoveResize(x, window, c.inside);
    ASSERT_TRUE(x11::waitUntil([&] { return x.geometry(window) == c.inside; }))
        << c.name << ": " << describe(x.geometry(window));
    const x11::ScreenImage seen = x.visiblePixels(window);
    EXPECT_EQ(seen.area, c.visible) << c.name << ": " << describe(seen.area);
    // Fatal, as the loop below would pass on an image with no pixels.
    ASSERT_EQ(seen.pixels.size(), static_cast<size_t>(c.visible.width * c.visible.height));
    for (const uint32_t pixel : seen.pixels) {
      // Stops at the first wrong pixel instead of reporting up to 60000 of them.
      ASSERT_EQ(pixel, kRed) << c.name;
    }
  }
  // Managers keep some of a window on the screen; a place wholly off it reads as nothing.
  EXPECT_EQ(x.screenPixels({-400, 10, 300, 200}).area, (x11::Rect{}));
  // The last row is height - 1, so a top edge at height is already wholly below the screen.
  EXPECT_EQ(x.screenPixels({10, GetParam().height, 300, 200}).pixels.size(), 0u);
  // What covers it shows instead, as a user would see it.
  x11::requestMoveResize(x, window, {40, 50, 300, 200});
  x11::PlainWindow cover(x, "cover", {0, 0, 100, 100}, {.colour = kBlue});
  x11::requestMoveResize(x, managed(cover).window(), {60, 70, 100, 100});
  ASSERT_TRUE(x11::waitUntil([&] {
    // Points are screen positions: 100,100 is inside the cover, which spans 60 to 160 by 70 to
    // 170, and 300,200 is in the window but clear of it. The area is tested first, so at is asked
    // only once the image has the expected place. Polled, since moving and painting take time.
    const x11::ScreenImage seen = x.visiblePixels(window);
    return seen.area == x11::Rect{40, 50, 300, 200} && seen.at(100, 100) == kBlue &&
           seen.at(300, 200) == kRed;
  }));
  // Covers the reads beyond the screen's edges as well: none of them may have cost an X error.
  EXPECT_EQ(x.errorCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowManagerTest,
                         ::testing::Values(x11::ScreenGeometry{1920, 1080},
                                           x11::ScreenGeometry{1024, 768}),
                         [](const auto& info) {
                           // Becomes the end of the test's name, such as 1920x1080; it may hold
                           // only letters, digits and underscores, and must differ between
                           // screens.
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST(WindowManagerLifeTest, OneManagerPerDisplayEndedByItsPid) {
  x11::VirtualDisplay display;
  ASSERT_TRUE(display.ready()) << display.error();
  x11::XConnection x;
  // Kept outside the block so that the process can be looked up once its manager object is gone.
  pid_t pid = -1;
  {
    // The block ends both managers while the display and the connection live on, which the checks
    // after it need.
    x11::WindowManager manager;
    ASSERT_TRUE(manager.ready()) << manager.error();
    pid = manager.pid();
    x11::WindowManager second;
    EXPECT_FALSE(second.ready());
    EXPECT_EQ(second.pid(), -1) << "a second manager was started";
    EXPECT_NE(second.error(), "");
  }
  // Signal 0 sends nothing and only asks whether the process exists. A zombie still exists, so
  // ESRCH means that it was also waited for.
  EXPECT_EQ(kill(pid, 0), -1) << "still there, or not reaped";
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(x11::supportingWmCheck(x)) << "the gone manager's check still reads as one";
  // A request about the gone manager's window failed quietly.
  x.sync();
}

}  // namespace
