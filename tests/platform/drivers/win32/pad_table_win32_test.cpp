// The pad table on the Win32 driver: a real window under Wine on the X server the test
// script gives it (DISPLAY), the table's pads given by a test XInput (test_xinput.cpp,
// beside this program, taken over Wine's with WINEDLLOVERRIDES=xinput1_4=n) that the driver
// reads through the real XInputGetState; events as the game polls them, and gamepad.h's
// queries after each step.
#include <windows.h>

#include <xinput.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include <engine/gamepad.h>
#include <engine/gfx.h>
#include <engine/rt.h>

#include "platform/window/front_end_access.h"
#include "tests/support/event_polling.h"
#include "tests/support/input_event_matchers.h"
#include "tests/support/pad_table.h"

namespace eng::win32 {

namespace {

using namespace std::chrono_literals;
using pad_table::Action;

// Long enough for a loaded machine to pass a pad's change on (an empty slot is read every
// half second).
constexpr auto kEventWait = 3s;
// No further event for this long counts as "the input has been handled".
constexpr auto kQuiet = 250ms;

using SetPad = void(WINAPI*)(DWORD, BOOL, const XINPUT_GAMEPAD*);
using Vibration = XINPUT_VIBRATION(WINAPI*)(DWORD);

WORD xinputButton(int32_t button) {
  switch (button) {
    case PadButton::A:
      return XINPUT_GAMEPAD_A;
    case PadButton::B:
      return XINPUT_GAMEPAD_B;
    case PadButton::X:
      return XINPUT_GAMEPAD_X;
    case PadButton::Y:
      return XINPUT_GAMEPAD_Y;
    case PadButton::DPadUp:
      return XINPUT_GAMEPAD_DPAD_UP;
    default:
      ADD_FAILURE() << "no XInput button for " << button;
      return 0;
  }
}

// The driver's own XInput, which it loaded by name: the test's, when it took.
HMODULE testXInput() {
  return GetModuleHandleW(L"xinput1_4.dll");
}

class TestXInputRunner final : public pad_table::Runner {
 public:
  TestXInputRunner() {
    static char path[] = "C:\\games\\pad_table_probe.exe";
    static char* argv[] = {path, nullptr};
    rtStart(1, argv);
  }
  ~TestXInputRunner() override { window_services::reset(); }
  TestXInputRunner(const TestXInputRunner&) = delete;
  TestXInputRunner& operator=(const TestXInputRunner&) = delete;

  // The window, active, and the test's XInput in the driver's hands.
  bool open() {
    window_services::reset();
    if (gfxOpenWindow(320, 200, 32, 1, WindowFlags::NoSwitch | WindowFlags::Gamepads, 0) != 0) {
      return false;
    }
    set_ = reinterpret_cast<SetPad>(
        reinterpret_cast<void*>(GetProcAddress(testXInput(), "engine_test_xinput_set")));
    vibration_ = reinterpret_cast<Vibration>(
        reinterpret_cast<void*>(GetProcAddress(testXInput(), "engine_test_xinput_vibration")));
    bool focused = false;
    for (const InputEvent& e : pollEvents({0, kQuiet, kEventWait})) {
      focused = focused || e.kind == EventKind::FocusGained;
    }
    return set_ != nullptr && vibration_ != nullptr && focused;
  }

  void perform(const Action& a) override {
    XINPUT_GAMEPAD& pad = pads_[a.pad];
    switch (a.kind) {
      case Action::Connect:
        pad = {};
        set_(a.pad, TRUE, &pad);
        return;
      case Action::Disconnect:
        set_(a.pad, FALSE, nullptr);
        return;
      case Action::Press:
        pad.wButtons |= xinputButton(a.button);
        break;
      case Action::Release:
        pad.wButtons &= static_cast<WORD>(~xinputButton(a.button));
        break;
      case Action::Axis:
        axis(pad, a.axis, a.value);
        break;
    }
    set_(a.pad, TRUE, &pad);
  }

  std::vector<InputEvent> events(size_t expected) override {
    std::vector<InputEvent> pads;
    for (const InputEvent& e : pollEvents({expected, kQuiet, kEventWait})) {
      if (e.kind >= EventKind::PadConnected) pads.push_back(e);
    }
    return pads;
  }

  bool namesPads() const override { return false; }

  XINPUT_VIBRATION vibration(int32_t pad) const { return vibration_(pad); }

 private:
  // The engine's values as XInput has them: y up (the complement maps the int16 range onto
  // itself), triggers in a byte.
  static void axis(XINPUT_GAMEPAD& pad, int32_t axis, int32_t value) {
    const auto up = [](int32_t v) { return static_cast<SHORT>(~v); };
    const auto byte = [](int32_t v) { return static_cast<BYTE>(v * 255 / kPadAxisMax); };
    switch (axis) {
      case PadAxis::LeftX:
        pad.sThumbLX = static_cast<SHORT>(value);
        break;
      case PadAxis::LeftY:
        pad.sThumbLY = up(value);
        break;
      case PadAxis::RightX:
        pad.sThumbRX = static_cast<SHORT>(value);
        break;
      case PadAxis::RightY:
        pad.sThumbRY = up(value);
        break;
      case PadAxis::LeftTrigger:
        pad.bLeftTrigger = byte(value);
        break;
      case PadAxis::RightTrigger:
        pad.bRightTrigger = byte(value);
        break;
      default:
        ADD_FAILURE() << "no axis " << axis;
    }
  }

  SetPad set_ = nullptr;
  Vibration vibration_ = nullptr;
  std::array<XINPUT_GAMEPAD, 2> pads_{};
};

TEST(PadTableWin32Test, EveryRowThroughATestXInput) {
  TestXInputRunner runner;
  ASSERT_TRUE(runner.open()) << "no active window, or not the test's XInput";
  pad_table::runRows(runner);
}

TEST(PadTableWin32Test, RumbleReachesXInputAndStopsWhenItsTimeIsUp) {
  TestXInputRunner runner;
  ASSERT_TRUE(runner.open()) << "no active window, or not the test's XInput";
  runner.perform({Action::Connect, 0});
  ASSERT_EQ(runner.events(1).size(), 1u);
  EXPECT_TRUE(gamepadRumble(0, kPadAxisMax, 0, 200));
  const XINPUT_VIBRATION on = runner.vibration(0);
  EXPECT_EQ(on.wLeftMotorSpeed, 0xFFFF);  // the whole strength, on XInput's scale
  EXPECT_EQ(on.wRightMotorSpeed, 0);
  const auto until = std::chrono::steady_clock::now() + kEventWait;
  while (runner.vibration(0).wLeftMotorSpeed != 0 && std::chrono::steady_clock::now() < until) {
    Sleep(10);
  }
  EXPECT_EQ(runner.vibration(0).wLeftMotorSpeed, 0) << "still rumbling after its time";
  EXPECT_FALSE(gamepadRumble(1, kPadAxisMax, 0, 100));  // no such pad
  runner.perform({Action::Disconnect, 0});
}

}  // namespace

}  // namespace eng::win32
