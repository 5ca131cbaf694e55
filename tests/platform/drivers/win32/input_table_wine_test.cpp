// The Win32 driver as a player meets it under Wine: the Windows input probe
// (harness/input_probe) runs under Wine on a private X server with openbox, input comes
// through XTest on Wine's X window as a user's hand gives it (keys by their keycode, the
// physical key, on the layout setxkbmap sets), and the events are what the probe prints. The
// window's title is read back from the X server: Wine's windows are X windows.
//
// Built natively, beside the Windows build: scripts/test-windows.sh gives the probe's path
// and the launcher that runs it (wine-run, in the Windows build's prefix).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <engine/gfx.h>

#include "tests/support/input_event_matchers.h"
#include "tests/support/input_table.h"

// The X harness last (the probe's wrapper waits with it): Xlib's macros (None) must not
// meet the engine's names.
#include <X11/extensions/XTest.h>

#include "harness/x11/ewmh.h"
#include "harness/x11/plain_window.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/wait_until.h"
#include "harness/x11/window_manager.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"
#include "tests/platform/drivers/win32/wine_probe.h"

namespace {

using namespace std::chrono_literals;
using input_table::Action;
namespace Modifier = input_table::Modifier;

// Wine learns the screen's size once per running prefix, from the display its session
// started on (the test script's, of this size): every server here has it too, or windows
// would be centred on another screen.
constexpr x11::ScreenGeometry kScreen{1024, 768};
using wine_probe::kEventWait;
using wine_probe::kStartWait;
// Long enough for the window thread to have taken every record of a burst.
constexpr auto kBurstSettle = 1500ms;
// Long enough for the probe to run its paced game and show its last drawing.
constexpr auto kPaceWait = 30s;
// A hand's pause between the clicks of a double click.
constexpr auto kClickGap = 100ms;
// Wheel units of one notch: the X server's core wheel has whole notches only.
constexpr int32_t kNotch = 120;
// Where the other program's window goes: far from the centred drawing area.
constexpr x11::Rect kOtherPlace{10, 10, 120, 90};
// Evdev keycodes (Xvfb's): a key's PC set 1 scancode + 8.
constexpr uint32_t kKeycodeOffset = 8;
constexpr uint32_t kShiftL = 0x2A + kKeycodeOffset;
constexpr uint32_t kControlL = 0x1D + kKeycodeOffset;
constexpr uint32_t kAltL = 0x38 + kKeycodeOffset;
constexpr uint32_t kAltR = 108;  // evdev's right Alt (AltGr where the layout has one)

// The server and its manager for this process's tests, from first use to exit.
struct Desktop {
  Desktop() : display(kScreen) {}
  x11::VirtualDisplay display;
  x11::WindowManager manager;  // on the display above, which sets DISPLAY
};

Desktop& desktop() {
  static Desktop instance;
  return instance;
}

class WineRunner final : public input_table::Runner {
 public:
  bool ready() {
    return desktop_.display.ready() && desktop_.manager.ready() && x_.connected() &&
           input_.available();
  }

  // Wine's window is active as it opens, under openbox: the one opening that can be had.
  std::vector<InputEvent> open(int32_t x, int32_t y, input_table::Activation) override {
    probe_.reset();
    other_.reset();
    // Wine centres the drawing area on its screen: there it will be.
    area_ = {(kScreen.width - input_table::kWidth) / 2,
             (kScreen.height - input_table::kHeight) / 2};
    input_.moveTo(area_.x + x, area_.y + y);
    // The rows start with the pointer where it is: the probe does not centre it.
    probe_.emplace(std::vector<std::string>{"--no-centring"});
    EXPECT_TRUE(probe_->started()) << probe_->error();
    const auto found = x_.waitForWindow(wine_probe::kTitle, kStartWait);
    EXPECT_TRUE(found) << "no window titled " << wine_probe::kTitle << "; "
                       << probe_->standardError();
    window_ = found.value_or(0);
    EXPECT_TRUE(probe_->waitForLine("open", 0, kStartWait)) << "the probe did not open";
    EXPECT_TRUE(x11::waitUntil([&] {
      return x11::frameOf(x_, window_) != window_ && x11::activeWindow(x_) == window_;
    })) << "never framed and focused";
    const x11::Rect box = x_.geometry(window_);
    EXPECT_EQ((x11::Point{box.x, box.y}), area_) << "the drawing area is not where expected";
    return probe_->events(0);
  }

  void activate() override {
    EXPECT_TRUE(x11::waitUntil([&] { return x11::activeWindow(x_) == window_; }));
  }

  bool placesPointer() const override { return true; }

  // The layout Wine's session started with only: Wine reads the X server's keyboard map as
  // it starts (input_table_win32_test says so too).
  bool setLayout(const char* layout) override { return std::string_view(layout) == "us"; }

  // A burst made while the game holds the frame: Wine reads a thread's X events only as it
  // looks at its messages, and the window thread waits for the frame meanwhile, so the
  // burst reaches the queue as the game polls, not all at once (input_table_win32_test runs
  // the row with SendInput, whose messages are queued at once). Moves made while the game
  // is busy likewise. The core wheel has whole notches only. Openbox's Alt+Tab from Wine's
  // window left the focus where it was in 2 runs of 7 here, so that row is
  // input_table_win32_test's alone.
  bool performs(const Action& action) const override {
    switch (action.kind) {
      case Action::Wheel:
        return action.x % kNotch == 0 && action.y % kNotch == 0;
      case Action::CloseAmidBurst:
      case Action::MovesWhileBusy:
      case Action::SwitchAway:
      case Action::SwitchBack:
        return false;
      default:
        return true;
    }
  }

  void perform(const Action& a) override {
    switch (a.kind) {
      case Action::MoveTo:
        input_.moveTo(area_.x + a.x, area_.y + a.y);
        break;
      case Action::Press:
        input_.press(xButton(a.button));
        break;
      case Action::Release:
        input_.release(xButton(a.button));
        break;
      case Action::DoubleClick:
        input_.click(xButton(a.button));
        std::this_thread::sleep_for(kClickGap);
        input_.click(xButton(a.button));
        break;
      case Action::Tap:
        tap(a.key, a.modifiers);
        break;
      case Action::PressKey:
        key(keycode(a.key), true);
        break;
      case Action::ReleaseKey:
        key(keycode(a.key), false);
        break;
      case Action::Deactivate:
        // Another program's new window takes the focus; the pointer stays over ours.
        other_.emplace(x_, "other", kOtherPlace);
        EXPECT_TRUE(x11::waitUntil([&] { return x11::activeWindow(x_) == other_->window(); }));
        break;
      case Action::SwitchAway:
      case Action::SwitchBack:
      case Action::MovesWhileBusy:
        break;  // not performed here (performs)
      case Action::ActivatingClick:
        input_.click(xButton(a.button));
        break;
      case Action::WindowMoved: {
        area_ = {area_.x + a.x, area_.y + a.y};
        x11::requestMoveResize(x_, window_,
                               {area_.x, area_.y, input_table::kWidth, input_table::kHeight});
        EXPECT_TRUE(x11::waitUntil([&] {
          const x11::Rect box = x_.geometry(window_);
          return box.x == area_.x && box.y == area_.y;
        })) << "the manager did not move the window";
        break;
      }
      case Action::Wheel:
        for (int32_t i = 0; i < a.count; ++i) {
          input_.wheel(a.y / kNotch);
          input_.horizontalWheel(a.x / kNotch);
        }
        break;
      case Action::Close:
        x_.sendDeleteWindow(window_);
        break;
      case Action::CloseAmidBurst: {
        const size_t from = probe_->lines().size();
        probe_->command("busy");  // the game is busy: nothing is posted meanwhile
        EXPECT_TRUE(probe_->waitForLine("busy", from, kEventWait));
        x_.sendDeleteWindow(window_);
        for (int32_t i = 0; i < a.count; ++i) {
          tap(a.key, a.modifiers);
        }
        x_.sync();
        std::this_thread::sleep_for(kBurstSettle);
        probe_->command("idle");
        EXPECT_TRUE(probe_->waitForLine("idle", from, kEventWait));
        std::this_thread::sleep_for(kBurstSettle);
        break;
      }
      case Action::PacedDrawing:
        break;  // pace() runs it
    }
  }

  std::vector<InputEvent> events(size_t expected) override { return probe_->events(expected); }

  // The probe's paced game; the window's centre read back from the X server once the probe
  // has let it show the last drawing.
  input_table::Paced pace(int32_t drawings) override {
    input_table::Paced paced;
    const size_t from = probe_->lines().size();
    probe_->command("pace " + std::to_string(drawings));
    const std::optional<std::string> done = probe_->waitForLine("paced ", from, kPaceWait);
    EXPECT_TRUE(done) << "the probe did not finish its paced game";
    if (!done) return paced;
    std::sscanf(done->c_str(), "paced %u %d %u %u", &paced.shownAtOpen, &paced.drawn, &paced.moves,
                &paced.lastColour);
    const std::optional<std::string> settled = probe_->waitForLine("settled ", from, kEventWait);
    if (settled) std::sscanf(settled->c_str(), "settled %u", &paced.settled);
    const std::vector<uint32_t> shown = x_.pixels(window_);
    const size_t centre =
        (input_table::kHeight / 2) * input_table::kWidth + input_table::kWidth / 2;
    paced.windowShows = centre < shown.size() ? shown[centre] : 0;
    const std::optional<std::string> later = probe_->waitForLine("later ", from, kEventWait);
    if (later) std::sscanf(later->c_str(), "later %u", &paced.later);
    return paced;
  }

 private:
  static uint32_t xButton(int32_t bit) {
    switch (bit) {
      case MouseButton::Right:
        return 3;
      case MouseButton::Middle:
        return 2;
      default:
        return 1;
    }
  }

  // A physical key by its keycode, as a keyboard sends it.
  void key(uint32_t keycode, bool down) {
    XTestFakeKeyEvent(x_.display(), keycode, down ? True : False, CurrentTime);
    x_.sync();
  }

  static uint32_t keycode(input_table::Key which) {
    return static_cast<uint32_t>(which.scancode) + kKeycodeOffset;
  }

  void tap(input_table::Key which, int32_t modifiers) {
    const struct {
      int32_t bit;
      uint32_t keycode;
    } held[] = {{Modifier::Shift, kShiftL},
                {Modifier::Ctrl, kControlL},
                {Modifier::Alt, kAltL},
                {Modifier::AltGr, kAltR}};
    for (const auto& h : held) {
      if ((modifiers & h.bit) != 0) key(h.keycode, true);
    }
    key(keycode(which), true);
    key(keycode(which), false);
    for (auto h = std::rbegin(held); h != std::rend(held); ++h) {
      if ((modifiers & h->bit) != 0) key(h->keycode, false);
    }
  }

  Desktop& desktop_ = desktop();  // first: the connection below needs its server
  x11::XConnection x_;
  x11::XTestInput input_{x_};
  std::optional<wine_probe::Probe> probe_;
  ::Window window_ = 0;
  x11::Point area_;
  std::optional<x11::PlainWindow> other_;
};

TEST(InputTableWineTest, EveryRow) {
  WineRunner runner;
  ASSERT_TRUE(runner.ready());
  input_table::runRows(runner);
}

}  // namespace
