// The Win32 driver's window as the X server sees it under Wine (Wine's windows are X
// windows): its title, set before and after the open, read back from the server; and what
// Wine tells of the focus on a server with no window manager.
//
// Built natively, beside the Windows build: scripts/test-windows.sh gives the probe's path
// and the launcher that runs it (wine-run, in the Windows build's prefix).
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <engine/gfx.h>

// The X harness last (the probe's wrapper waits with it): Xlib's macros (None) must not
// meet the engine's names.
#include "harness/x11/plain_window.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/wait_until.h"
#include "harness/x11/x_connection.h"
#include "tests/platform/drivers/win32/wine_probe.h"

namespace {

using namespace std::chrono_literals;

// Wine learns the screen's size once per running prefix, from the display its session
// started on (the test script's, of this size): this server has it too.
constexpr x11::ScreenGeometry kScreen{1024, 768};
// Where the other client's window goes: away from the centred probe.
constexpr x11::Rect kOtherPlace{10, 10, 120, 90};

// Beyond Latin-1 and beyond code page 437, so that no single-byte reading passes.
const std::string kFirstTitle = "Dash \u2014 \u00fc\u00e9 \u20ac \u65e5\u672c";
const std::string kLaterTitle = "Level 2 \u2014 \u00df \u0416 \u2603";

std::vector<int32_t> kinds(const std::vector<InputEvent>& events) {
  std::vector<int32_t> all;
  for (const InputEvent& e : events) all.push_back(e.kind);
  return all;
}

class WineWindowTest : public ::testing::Test {
 protected:
  x11::VirtualDisplay display_{kScreen};  // sets DISPLAY for the probe and the connection
  x11::XConnection x_;
};

TEST_F(WineWindowTest, TitleSetBeforeAndAfterTheOpenReadsBackInUtf8) {
  ASSERT_TRUE(display_.ready() && x_.connected());
  wine_probe::Probe probe({"--title", kFirstTitle});
  ASSERT_TRUE(probe.started()) << probe.error();
  const auto window = x_.waitForWindow(kFirstTitle, wine_probe::kStartWait);
  ASSERT_TRUE(window) << "no window titled " << kFirstTitle << "; " << probe.standardError();
  ASSERT_TRUE(probe.waitForLine("open", 0, wine_probe::kStartWait));

  probe.command("title " + kLaterTitle);
  EXPECT_TRUE(probe.waitForLine("titled", 0, wine_probe::kEventWait));
  EXPECT_TRUE(
      x11::waitUntil([&] { return x_.title(*window) == kLaterTitle; }, wine_probe::kEventWait))
      << "the window's title is \"" << x_.title(*window) << "\"";
}

using Kinds = std::vector<int32_t>;

// What Wine does not see without a manager (the guide's Windows page says so). With no
// manager the focus is wherever a client puts it (XSetInputFocus); Wine makes its new window
// active to the program without putting the X focus on it, so it has the keyboard only as
// X's default gives it (to the window under the pointer). Another client then taking the
// focus, or the focus going to the root, is not told to the program: nothing is posted and
// the game plays on. The engine asks for the focus at the open (SetForegroundWindow,
// SetFocus) and posts what Wine reports. When this fails, Wine has learnt it and the page
// should say so.
TEST_F(WineWindowTest, WineMissesTheFocusLeavingAWindowOpenedWithoutAManager) {
  ASSERT_TRUE(display_.ready() && x_.connected());
  wine_probe::Opened opened(x_);
  ASSERT_NE(opened.window, 0u);

  x11::PlainWindow other(x_, "other", kOtherPlace);
  ASSERT_TRUE(x11::waitUntil([&] { return x_.isMapped(other.window()); }));
  x_.focus(other.window());
  EXPECT_EQ(kinds(opened.probe.events(0)), Kinds{});
  x_.unfocus();
  EXPECT_EQ(kinds(opened.probe.events(0)), Kinds{});
}

}  // namespace
