/*
 * Turns SDL's game-controller events into calls on the engine's pad rules and passes rumble
 * requests back to SDL. A pad's life starts with a device-added event, which opens it and files
 * its handle in open_ under SDL's instance id. Button, axis and removal events carry that same id,
 * and rumble looks the handle up by it. SDL's button and axis numbers go through two small
 * switches before they reach pads_.
 */
#include "platform/drivers/sdl/sdl_pads.h"

#include <array>
#include <string>

namespace eng::sdl {

namespace {

// SDL's GUID as text: 32 hexadecimal digits and the end.
constexpr size_t kGuidTextSize = 33;
// SDL's motor strengths run to 0xFFFF, the engine's to kPadAxisMax.
constexpr int32_t kSdlMotorMax = 0xFFFF;

int32_t padButton(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::DPadRight;
    default:
      return 0;  // beyond the standard layout: paddles, touchpads, the share button
  }
}

// An axis outside the six gives -1, and its motion is still passed on with that value.
int32_t padAxis(uint8_t axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return PadAxis::RightTrigger;
    default:
      return -1;
  }
}

// What tells this pad again when it comes back: its make (the GUID) and, where the pad
// reports one, its serial number.
std::string identityOf(SDL_GameController* controller) {
  std::array<char, kGuidTextSize> guid{};
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(SDL_GameControllerGetJoystick(controller)),
                            guid.data(), static_cast<int>(guid.size()));
  const char* serial = SDL_GameControllerGetSerial(controller);
  // Two pads with the same GUID and no serial number get the same identity.
  return std::string(guid.data()) + (serial != nullptr ? std::string("/") + serial : "");
}

}  // namespace

// Closes what is still open without telling pads_. The handles belong to SDL's game-controller
// subsystem, so this must run before that stops.
PadTranslator::~PadTranslator() {
  for (const auto& [instance, controller] : open_) SDL_GameControllerClose(controller);
}

void PadTranslator::opened(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  // The device index shifts as pads come and go; the instance id stays with this connection, so it
  // is the key.
  const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (!open_.emplace(instance, controller).second) {
    SDL_GameControllerClose(controller);  // already open: SDL counts the second open
    return;
  }
  const char* name = SDL_GameControllerName(controller);
  pads_.connected(instance, identityOf(controller), name != nullptr ? name : "");
}

// An id that was never filed, such as that of a pad that failed to open, is ignored.
void PadTranslator::closed(SDL_JoystickID instance) {
  const auto found = open_.find(instance);
  if (found == open_.end()) return;
  pads_.disconnected(instance);
  SDL_GameControllerClose(found->second);
  open_.erase(found);
}

bool PadTranslator::translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here which is a device index; in the removal event below it is an instance id.
      opened(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      closed(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      pads_.button(event.cbutton.which, padButton(event.cbutton.button),
                   event.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      pads_.axis(event.caxis.which, padAxis(event.caxis.axis), event.caxis.value);
      return true;
    // Nothing is done with these, but true keeps the caller from handling them as window or input
    // events.
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE:
      return true;
    default:
      return false;
  }
}

bool PadTranslator::rumble(int32_t handle, int32_t low, int32_t high, int32_t milliseconds) {
  const auto found = open_.find(handle);
  if (found == open_.end()) return false;
  const auto motor = [](int32_t strength) {
    // With kPadAxisMax at 32767, 16384 becomes 32768 and 32767 becomes 65535. Nothing is clamped:
    // a strength above the maximum would lose its high bits in the cast, so callers must keep to
    // the range.
    return static_cast<Uint16>(int64_t{strength} * kSdlMotorMax / kPadAxisMax);
  };
  // A new call replaces the rumble still running, and strengths of 0 stop it. SDL answers nonzero
  // for a pad that cannot rumble, which gives false here.
  return SDL_GameControllerRumble(found->second, motor(low), motor(high),
                                  static_cast<Uint32>(milliseconds)) == 0;
}

}  // namespace eng::sdl
