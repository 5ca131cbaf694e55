// Breakout played with a pad on the SDL driver: the real game on a real window on a private
// Xvfb, its pad made by SDL itself as a virtual game controller (SDL_JoystickAttachVirtualEx,
// mapped as SDL maps a real pad) and worked on the window thread through the driver's test
// hook.
#include <SDL.h>
#include <gtest/gtest.h>

#include <engine/gamepad.h>

#include "platform/drivers/sdl/sdl_test_hook.h"
#include "tests/examples/breakout/pad_play.h"

// The X harness last: Xlib's macros (None) must not meet the engine's names.
#include "harness/x11/virtual_display.h"

namespace {

// USB ids of the pad: the open-source hardware vendor id and a product of its test range.
constexpr Uint16 kVendor = 0x1209;
constexpr Uint16 kProduct = 0x7003;

SDL_GameControllerButton sdlButton(int32_t button) {
  switch (button) {
    case PadButton::A:
      return SDL_CONTROLLER_BUTTON_A;
    case PadButton::Back:
      return SDL_CONTROLLER_BUTTON_BACK;
    default:
      ADD_FAILURE() << "no SDL button for " << button;
      return SDL_CONTROLLER_BUTTON_INVALID;
  }
}

// Each call on the engine's thread, inside a pass; SDL's calls on the window thread.
class VirtualPadHand final : public pad_play::PadHand {
 public:
  void connect() override {
    onWindowThread([this] {
      SDL_VirtualJoystickDesc desc{};
      desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
      desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
      desc.naxes = SDL_CONTROLLER_AXIS_MAX;
      desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
      desc.vendor_id = kVendor;
      desc.product_id = kProduct;
      desc.name = "Engine Test Pad";
      const int index = SDL_JoystickAttachVirtualEx(&desc);
      ASSERT_GE(index, 0) << SDL_GetError();
      joystick_ = SDL_JoystickOpen(index);
      ASSERT_NE(joystick_, nullptr) << SDL_GetError();
      // A trigger at rest is the bottom of the joystick axis's range.
      SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
      SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                                 SDL_JOYSTICK_AXIS_MIN);
    });
  }

  void button(int32_t button, bool down) override {
    onWindowThread([&] {
      EXPECT_EQ(SDL_JoystickSetVirtualButton(joystick_, sdlButton(button), down ? 1 : 0), 0)
          << SDL_GetError();
    });
  }

  // Sticks only: the play moves no trigger.
  void axis(int32_t axis, int32_t value) override {
    onWindowThread([&] {
      EXPECT_EQ(SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value)), 0)
          << SDL_GetError();
    });
  }

  void disconnect() override {
    onWindowThread([this] {
      const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
      for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
      }
      SDL_JoystickClose(joystick_);
      joystick_ = nullptr;
    });
  }

 private:
  template <typename Task>
  void onWindowThread(Task task) {
    EXPECT_TRUE(eng::sdl::runOnWindowThread(task)) << "no window";
  }

  SDL_Joystick* joystick_ = nullptr;  // the window thread's
};

TEST(BreakoutPadSdlTest, PlayedWithAVirtualController) {
  x11::VirtualDisplay display;  // sets DISPLAY
  VirtualPadHand hand;
  const pad_play::Step reached = pad_play::play(hand);
  EXPECT_EQ(reached, pad_play::Step::Done) << "still waiting on " << pad_play::stepName(reached);
}

}  // namespace
