// The input table on the SDL driver: a real window on a private Xvfb under openbox (the
// activating click needs a manager that activates on click, Alt+Tab one that switches),
// input through XTest at the physical keys as a user's hand gives it, on us, de and fr
// layouts (setxkbmap), events as the game polls them. The openings run under openbox and
// under the tests' own managers that activate late (harness/x11/late_manager.cpp).
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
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
#include "harness/x11/keyboard_layout.h"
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
namespace Modifier = input_table::Modifier;

constexpr x11::ScreenGeometry kScreen{1024, 768};
constexpr const char* kTitle = "input_table_probe";
// Long enough for a loaded machine (and the sanitizers) to deliver injected input.
constexpr auto kEventWait = 3s;
// No further event for this long counts as "the input has been handled".
constexpr auto kQuiet = 250ms;
// Between the clicks of a double click: a quick hand's, well within the double-click time.
constexpr auto kClickGap = 100ms;
// Long enough for the window thread to have taken every record of a burst from X.
constexpr auto kBurstSettle = 1500ms;
// Where the other program's window goes: far from the centred drawing area.
constexpr x11::Rect kOtherPlace{10, 10, 120, 90};

// The manager each opening's activation needs.
x11::Manager managerFor(input_table::Activation activation) {
  switch (activation) {
    case input_table::Activation::Late:
      return x11::Manager::LateActivating;
    case input_table::Activation::WhenAsked:
      return x11::Manager::ActivatingWhenAsked;
    case input_table::Activation::AtOnce:
      break;
  }
  return x11::Manager::Openbox;
}

// The server and its manager for this process's one test, from first use to exit, after
// the window has closed; key autorepeat off, so a held key is one press.
struct Desktop {
  explicit Desktop(x11::Manager kind) : display(kScreen), manager(kind) {
    x11::XConnection x;
    x11::XTestInput(x).setAutoRepeat(false);
  }
  x11::VirtualDisplay display;
  x11::WindowManager manager;  // on the display above, which sets DISPLAY
};

Desktop& desktop(x11::Manager kind = x11::Manager::Openbox) {
  static Desktop instance(kind);
  return instance;
}

class XTestRunner final : public input_table::Runner {
 public:
  explicit XTestRunner(x11::Manager kind = x11::Manager::Openbox) : desktop_(desktop(kind)) {
    static char path[] = "/opt/games/input_table_probe";
    static char* argv[] = {path, nullptr};
    rtStart(1, argv);
  }

  bool ready() {
    return desktop_.display.ready() && desktop_.manager.ready() && x_.connected() &&
           input_.available();
  }

  std::vector<InputEvent> open(int32_t x, int32_t y, input_table::Activation activation) override {
    EXPECT_EQ(desktop_.manager.kind(), managerFor(activation)) << "one manager a process";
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
    EXPECT_TRUE(x11::waitUntil([&] { return x11::frameOf(x_, window_) != window_; }))
        << "never framed";
    if (activation == input_table::Activation::AtOnce) {
      activate();
    }
    const x11::Rect box = x_.geometry(window_);
    EXPECT_EQ((x11::Point{box.x, box.y}), area_) << "the drawing area is not where expected";
    return poll(SIZE_MAX, kQuiet);
  }
  bool activates(input_table::Activation activation) const override {
    return desktop_.manager.kind() == managerFor(activation);
  }
  void activate() override {
    if (desktop_.manager.kind() == x11::Manager::ActivatingWhenAsked) {
      x11::requestActivate(x_, window_);
    }
    EXPECT_TRUE(x11::waitUntil([&] { return x11::activeWindow(x_) == window_; }))
        << "never focused";
  }

  bool placesPointer() const override { return true; }
  // The core wheel of an X server turns by whole notches.
  bool performs(const Action& a) const override {
    return a.kind != Action::Wheel || (a.x % kNotch == 0 && a.y % kNotch == 0);
  }
  bool setLayout(const char* layout) override {
    const std::string error = x11::setKeyboardLayout(layout);
    EXPECT_EQ(error, "");
    x11::settleAfterLayoutChange();
    return error.empty();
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
        // A hand's pause between the clicks: a second click sent at once after the first
        // was now and then lost before it reached the window (about 1 run in 20).
        std::this_thread::sleep_for(kClickGap);
        input_.click(xButton(a.button));
        break;
      case Action::Tap:
        tap(a.key, a.modifiers);
        break;
      case Action::PressKey:
        input_.keyCodeDown(keycode(a.key));
        break;
      case Action::ReleaseKey:
        input_.keyCodeUp(keycode(a.key));
        break;
      case Action::Deactivate:
        // Another program's new window takes the focus; the pointer stays over ours.
        other_.emplace(x_, "other", kOtherPlace);
        EXPECT_TRUE(x11::waitUntil([&] { return x11::activeWindow(x_) == other_->window(); }));
        break;
      case Action::SwitchAway:
      case Action::SwitchBack: {
        // The manager's Alt+Tab, between this window and the other program's.
        ASSERT_TRUE(other_) << "no other window to switch to";
        const ::Window to = a.kind == Action::SwitchAway ? other_->window() : window_;
        input_.keyCodeDown(kAltKeycode);
        input_.keyCodeDown(kTabKeycode);
        input_.keyCodeUp(kTabKeycode);
        input_.keyCodeUp(kAltKeycode);
        EXPECT_TRUE(x11::waitUntil([&] { return x11::activeWindow(x_) == to; }));
        break;
      }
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
      case Action::MovesWhileBusy: {
        gfxLock();  // the game is busy: nothing is posted meanwhile
        int32_t x = x_.pointer().x;
        int32_t y = x_.pointer().y;
        for (int32_t i = 0; i < a.count; ++i) {
          x += a.x;
          y += a.y;
          input_.moveTo(x, y);
        }
        settleAndUnlock();
        break;
      }
      case Action::Close:
        x_.sendDeleteWindow(window_);
        break;
      case Action::CloseAmidBurst:
        gfxLock();
        x_.sendDeleteWindow(window_);
        for (int32_t i = 0; i < a.count; ++i) {
          tap(a.key, a.modifiers);
        }
        settleAndUnlock();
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
  static constexpr int32_t kNotch = 120;  // wheel units of one notch
  // Evdev keycodes (a set 1 scancode + 8) of the modifiers: left Shift, Ctrl, Alt, and the
  // right Alt (AltGr on de and fr); Tab for the manager's Alt+Tab.
  static constexpr uint32_t kShiftKeycode = 50;
  static constexpr uint32_t kCtrlKeycode = 37;
  static constexpr uint32_t kAltKeycode = 64;
  static constexpr uint32_t kAltGrKeycode = 108;
  static constexpr uint32_t kTabKeycode = 23;

  static uint32_t keycode(input_table::Key key) { return static_cast<uint32_t>(key.scancode) + 8; }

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

  // Everything the server sent while the game was busy reaches the window thread, then the
  // game lets it post it all at once; wait for that before polling.
  void settleAndUnlock() {
    x_.sync();
    std::this_thread::sleep_for(kBurstSettle);
    gfxUnlock(0, -1);
    std::this_thread::sleep_for(kBurstSettle);
  }

  void tap(input_table::Key key, int32_t modifiers) {
    const auto modifierKey = [modifiers](int32_t bit, uint32_t keycode) -> uint32_t {
      return (modifiers & bit) != 0 ? keycode : 0;
    };
    const uint32_t held[] = {
        modifierKey(Modifier::Shift, kShiftKeycode), modifierKey(Modifier::Ctrl, kCtrlKeycode),
        modifierKey(Modifier::Alt, kAltKeycode), modifierKey(Modifier::AltGr, kAltGrKeycode)};
    for (const uint32_t k : held) {
      if (k != 0) input_.keyCodeDown(k);
    }
    input_.keyCodeDown(keycode(key));
    input_.keyCodeUp(keycode(key));
    for (auto k = std::rbegin(held); k != std::rend(held); ++k) {
      if (*k != 0) input_.keyCodeUp(*k);
    }
  }

  // Events until `count` of them and quiet after, or quiet, or kEventWait in all.
  static std::vector<InputEvent> poll(size_t count, std::chrono::milliseconds quiet) {
    return pollEvents({.count = count, .quiet = quiet, .total = kEventWait});
  }

  Desktop& desktop_;  // first: the connection below needs its server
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
  XTestRunner runner(managerFor(GetParam().activation));
  ASSERT_TRUE(runner.ready());
  input_table::runOpening(runner, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Openings, InputTableSdlOpeningTest,
                         ::testing::ValuesIn(input_table::openings()),
                         [](const auto& info) { return input_table::testName(info.param); });

}  // namespace

}  // namespace eng::sdl
