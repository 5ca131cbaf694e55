// The input table on the SDL driver: a real window on a private Xvfb under openbox (the
// activating click needs a manager that activates on click), input through XTest as a
// user's hand gives it, events as the game polls them.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include <engine/gfx.h>
#include <engine/rt.h>

#include "platform/window/front_end_access.h"
#include "tests/support/event_polling.h"
#include "tests/support/input_event_matchers.h"
#include "tests/support/input_table.h"
#include "tests/support/paced_game.h"

// The X harness last: Xlib's macros (None) must not meet the engine's names.
#include "harness/x11/ewmh.h"
#include "harness/x11/plain_window.h"
#include "harness/x11/virtual_display.h"
#include "harness/x11/wait_until.h"
#include "harness/x11/window_manager.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"

namespace eng::sdl {

namespace {

using namespace std::chrono_literals;
using input_table::Action;
using input_table::Key;
namespace Modifier = input_table::Modifier;

constexpr x11::ScreenGeometry kScreen{1024, 768};
constexpr const char* kTitle = "input_table_probe";
// Long enough for a loaded machine (and the sanitizers) to deliver injected input.
constexpr auto kEventWait = 3s;
// No further event for this long counts as "the input has been handled".
constexpr auto kQuiet = 250ms;
// Long enough for the window thread to have taken every record of a burst from X.
constexpr auto kBurstSettle = 1500ms;
// Where the other program's window goes: far from the centred drawing area.
constexpr x11::Rect kOtherPlace{10, 10, 120, 90};

// The server and its manager for this process's one test, from first use to exit, after
// the window has closed.
struct Desktop {
  Desktop() : display(kScreen) {}
  x11::VirtualDisplay display;
  x11::WindowManager manager;  // on the display above, which sets DISPLAY
};

Desktop& desktop() {
  static Desktop instance;
  return instance;
}

class XTestRunner final : public input_table::Runner {
 public:
  XTestRunner() {
    static char path[] = "/opt/games/input_table_probe";
    static char* argv[] = {path, nullptr};
    rtStart(1, argv);
  }

  bool ready() {
    return desktop_.display.ready() && desktop_.manager.ready() && x_.connected() &&
           input_.available();
  }

  std::vector<InputEvent> open(int32_t x, int32_t y) override {
    other_.reset();
    window_services::reset();
    // The manager centres the drawing area: there it will be.
    area_ = {(kScreen.width - input_table::kWidth) / 2,
             (kScreen.height - input_table::kHeight) / 2};
    input_.moveTo(area_.x + x, area_.y + y);
    EXPECT_EQ(
        gfxOpenWindow(input_table::kWidth, input_table::kHeight, 32, 1, WindowFlags::NoSwitch, 0),
        0);
    shownAtOpen_ = gfxFramesShown();
    const auto found = x_.waitForWindow(kTitle);
    EXPECT_TRUE(found) << "no window titled " << kTitle;
    window_ = found.value_or(0);
    EXPECT_TRUE(x11::waitUntil([&] {
      return x11::frameOf(x_, window_) != window_ && x11::activeWindow(x_) == window_;
    })) << "never framed and focused";
    const x11::Rect box = x_.geometry(window_);
    EXPECT_EQ((x11::Point{box.x, box.y}), area_) << "the drawing area is not where expected";
    return poll(SIZE_MAX, kQuiet);
  }

  bool placesPointer() const override { return true; }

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
      case Action::Tap:
        tap(a.key, a.modifiers);
        break;
      case Action::Deactivate:
        // Another program's new window takes the focus; the pointer stays over ours.
        other_.emplace(x_, "other", kOtherPlace);
        EXPECT_TRUE(x11::waitUntil([&] { return x11::activeWindow(x_) == other_->window(); }));
        break;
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
      case Action::Close:
        x_.sendDeleteWindow(window_);
        break;
      case Action::CloseAmidBurst:
        gfxLock();  // the game is busy: nothing is posted meanwhile
        x_.sendDeleteWindow(window_);
        for (int32_t i = 0; i < a.taps; ++i) {
          tap(a.key, a.modifiers);
        }
        x_.sync();
        std::this_thread::sleep_for(kBurstSettle);
        gfxUnlock(0, -1);
        // Everything reaches the queue at once: wait for it before polling.
        std::this_thread::sleep_for(kBurstSettle);
        break;
      case Action::PacedDrawing:
        break;  // pace() runs it
    }
  }

  // What the X server shows of the window's centre.
  input_table::Paced pace(int32_t drawings) override {
    return input_table::runPacedGame(drawings, shownAtOpen_, [&]() -> uint32_t {
      const std::vector<uint32_t> shown = x_.pixels(window_);
      const size_t centre =
          (input_table::kHeight / 2) * input_table::kWidth + input_table::kWidth / 2;
      return centre < shown.size() ? shown[centre] : 0;
    });
  }

  std::vector<InputEvent> events(size_t expected) override { return poll(expected, kQuiet); }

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

  void tap(Key key, int32_t modifiers) {
    const auto modifierKey = [modifiers](int32_t bit, KeySym key) -> KeySym {
      return (modifiers & bit) != 0 ? key : NoSymbol;
    };
    const KeySym held[] = {modifierKey(Modifier::Shift, XK_Shift_L),
                           modifierKey(Modifier::Ctrl, XK_Control_L),
                           modifierKey(Modifier::Alt, XK_Alt_L)};
    for (const KeySym k : held) {
      if (k != NoSymbol) input_.keyDown(k);
    }
    input_.tap(key == Key::A ? XK_a : XK_Return);
    for (auto k = std::rbegin(held); k != std::rend(held); ++k) {
      if (*k != NoSymbol) input_.keyUp(*k);
    }
  }

  // Events until `count` of them and quiet after, or quiet, or kEventWait in all.
  static std::vector<InputEvent> poll(size_t count, std::chrono::milliseconds quiet) {
    return pollEvents({.count = count, .quiet = quiet, .total = kEventWait});
  }

  Desktop& desktop_ = desktop();  // first: the connection below needs its server
  x11::XConnection x_;
  x11::XTestInput input_{x_};
  ::Window window_ = 0;
  x11::Point area_;
  std::optional<x11::PlainWindow> other_;
  uint32_t shownAtOpen_ = 0;
};

TEST(InputTableSdlTest, EveryRow) {
  XTestRunner runner;
  ASSERT_TRUE(runner.ready());
  input_table::runRows(runner);
}

class InputTableSdlOpeningTest : public ::testing::TestWithParam<input_table::Opening> {};

TEST_P(InputTableSdlOpeningTest, UnderThePointer) {
  XTestRunner runner;
  ASSERT_TRUE(runner.ready());
  input_table::runOpening(runner, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Openings, InputTableSdlOpeningTest,
                         ::testing::ValuesIn(input_table::openings()), [](const auto& info) {
                           return info.index == 0 ? "Centred" : "OffCentre";
                         });

}  // namespace

}  // namespace eng::sdl
