// The pad table on the SDL driver: a real window on a private Xvfb, the table's pads made by
// SDL itself as virtual game controllers (SDL_JoystickAttachVirtualEx, which SDL maps as it
// maps a real pad), worked on the window thread through the driver's test hook; events as
// the game polls them, and gamepad.h's queries after each step.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include <engine/gamepad.h>
#include <engine/gfx.h>
#include <engine/rt.h>

#include "platform/drivers/sdl/sdl_test_hook.h"
#include "platform/window/front_end_access.h"
#include "tests/support/event_polling.h"
#include "tests/support/input_event_matchers.h"
#include "tests/support/pad_table.h"

// The X harness last: Xlib's macros (None) must not meet the engine's names.
#include "harness/x11/virtual_display.h"

namespace eng::sdl {

namespace {

using namespace std::chrono_literals;
using pad_table::Action;

// Long enough for a loaded machine (and the sanitizers) to pass a pad's change on.
constexpr auto kEventWait = 3s;
// No further event for this long counts as "the input has been handled".
constexpr auto kQuiet = 250ms;
// USB ids of the table's two pads: two makes, so that SDL tells them apart.
constexpr Uint16 kVendor = 0x1209;  // the open-source hardware vendor id
constexpr std::array<Uint16, 2> kProducts = {0x7001, 0x7002};

int sdlButton(int32_t button) {
  switch (button) {
    case PadButton::A:
      return SDL_CONTROLLER_BUTTON_A;
    case PadButton::B:
      return SDL_CONTROLLER_BUTTON_B;
    case PadButton::X:
      return SDL_CONTROLLER_BUTTON_X;
    case PadButton::Y:
      return SDL_CONTROLLER_BUTTON_Y;
    case PadButton::DPadUp:
      return SDL_CONTROLLER_BUTTON_DPAD_UP;
    default:
      ADD_FAILURE() << "no SDL button for " << button;
      return SDL_CONTROLLER_BUTTON_INVALID;
  }
}

class VirtualPadRunner final : public pad_table::Runner {
 public:
  VirtualPadRunner() {
    static char path[] = "/opt/games/pad_table_probe";
    static char* argv[] = {path, nullptr};
    rtStart(1, argv);
  }
  ~VirtualPadRunner() override {
    for (int32_t pad = 0; pad < 2; ++pad) unplug(pad);
    window_services::reset();
  }
  VirtualPadRunner(const VirtualPadRunner&) = delete;
  VirtualPadRunner& operator=(const VirtualPadRunner&) = delete;

  // The window, active: pads give nothing to a window without the focus.
  bool open() {
    window_services::reset();
    if (gfxOpenWindow(320, 200, 32, 1, WindowFlags::NoSwitch | WindowFlags::Gamepads, 0) != 0) {
      return false;
    }
    const std::vector<InputEvent> opening = pollEvents({SIZE_MAX, kQuiet, kEventWait, 1}, {});
    for (const InputEvent& e : pollEvents({0, kQuiet, kEventWait})) {
      if (e.kind == EventKind::FocusGained) return true;
    }
    return !opening.empty() && opening.front().kind == EventKind::FocusGained;
  }

  void perform(const Action& a) override {
    ASSERT_TRUE(runOnWindowThread([&] { performHere(a); }));
  }

  std::vector<InputEvent> events(size_t expected) override {
    std::vector<InputEvent> pads;
    for (const InputEvent& e : pollEvents({expected, kQuiet, kEventWait})) {
      if (e.kind >= EventKind::PadConnected) pads.push_back(e);
    }
    return pads;
  }

 private:
  // On the window thread.
  void performHere(const Action& a) {
    SDL_Joystick* pad = joysticks_[a.pad];
    switch (a.kind) {
      case Action::Connect: {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = kVendor;
        desc.product_id = kProducts[a.pad];
        desc.name = pad_table::kPadNames[a.pad];
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        joysticks_[a.pad] = SDL_JoystickOpen(index);
        ASSERT_NE(joysticks_[a.pad], nullptr) << SDL_GetError();
        // A trigger at rest is the bottom of the joystick axis's range.
        SDL_JoystickSetVirtualAxis(joysticks_[a.pad], SDL_CONTROLLER_AXIS_TRIGGERLEFT,
                                   SDL_JOYSTICK_AXIS_MIN);
        SDL_JoystickSetVirtualAxis(joysticks_[a.pad], SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                                   SDL_JOYSTICK_AXIS_MIN);
        break;
      }
      case Action::Press:
      case Action::Release:
        ASSERT_EQ(
            SDL_JoystickSetVirtualButton(pad, sdlButton(a.button), a.kind == Action::Press ? 1 : 0),
            0)
            << SDL_GetError();
        break;
      case Action::Axis: {
        const bool trigger = a.axis == PadAxis::LeftTrigger || a.axis == PadAxis::RightTrigger;
        // SDL maps a trigger's joystick axis from its whole range onto 0 to 32767.
        constexpr int32_t kWholeRange = SDL_JOYSTICK_AXIS_MAX - SDL_JOYSTICK_AXIS_MIN;
        const int32_t raw =
            trigger ? SDL_JOYSTICK_AXIS_MIN + a.value * kWholeRange / kPadAxisMax : a.value;
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, a.axis, static_cast<Sint16>(raw)), 0)
            << SDL_GetError();
        break;
      }
      case Action::Disconnect:
        unplugHere(a.pad);
        break;
    }
  }

  void unplug(int32_t pad) {
    if (joysticks_[pad] != nullptr) runOnWindowThread([&] { unplugHere(pad); });
  }

  void unplugHere(int32_t pad) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joysticks_[pad]);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    SDL_JoystickClose(joysticks_[pad]);
    joysticks_[pad] = nullptr;
  }

  x11::VirtualDisplay display_;  // sets DISPLAY
  std::array<SDL_Joystick*, 2> joysticks_{};
};

TEST(PadTableSdlTest, EveryRowThroughVirtualControllers) {
  VirtualPadRunner runner;
  ASSERT_TRUE(runner.open()) << "no active window";
  pad_table::runRows(runner);
}

}  // namespace

}  // namespace eng::sdl
