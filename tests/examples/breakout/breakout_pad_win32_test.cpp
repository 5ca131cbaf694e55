// Breakout played with a pad on the Win32 driver: the real game on a real window under Wine,
// its pad given by the test XInput (tests/platform/drivers/win32/test_xinput.cpp, copied
// beside this program, taken over Wine's with WINEDLLOVERRIDES=xinput1_4=n) that the driver
// reads through the real XInputGetState.
#include <windows.h>

#include <xinput.h>

#include <gtest/gtest.h>

#include <engine/gamepad.h>

#include "tests/examples/breakout/pad_play.h"

namespace {

using SetPad = void(WINAPI*)(DWORD, BOOL, const XINPUT_GAMEPAD*);

WORD xinputButton(int32_t button) {
  switch (button) {
    case PadButton::A:
      return XINPUT_GAMEPAD_A;
    case PadButton::Back:
      return XINPUT_GAMEPAD_BACK;
    default:
      ADD_FAILURE() << "no XInput button for " << button;
      return 0;
  }
}

// Each call on the engine's thread, with the window open (the driver has loaded XInput).
class TestXInputHand final : public pad_play::PadHand {
 public:
  void connect() override {
    // The driver's own XInput, which it loaded by name: the test's, when it took.
    set_ = reinterpret_cast<SetPad>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"xinput1_4.dll"), "engine_test_xinput_set")));
    ASSERT_NE(set_, nullptr) << "not the test's XInput";
    pad_ = {};
    set_(0, TRUE, &pad_);
  }

  void button(int32_t button, bool down) override {
    if (down) {
      pad_.wButtons |= xinputButton(button);
    } else {
      pad_.wButtons &= static_cast<WORD>(~xinputButton(button));
    }
    if (set_ != nullptr) set_(0, TRUE, &pad_);
  }

  // The left stick's x only: the play moves nothing else (x is not flipped on XInput).
  void axis(int32_t axis, int32_t value) override {
    EXPECT_EQ(axis, PadAxis::LeftX);
    pad_.sThumbLX = static_cast<SHORT>(value);
    if (set_ != nullptr) set_(0, TRUE, &pad_);
  }

  void disconnect() override {
    if (set_ != nullptr) set_(0, FALSE, nullptr);
  }

 private:
  SetPad set_ = nullptr;
  XINPUT_GAMEPAD pad_{};
};

TEST(BreakoutPadWin32Test, PlayedWithATestXInput) {
  TestXInputHand hand;
  const pad_play::Step reached = pad_play::play(hand);
  EXPECT_EQ(reached, pad_play::Step::Done) << "still waiting on " << pad_play::stepName(reached);
}

}  // namespace
