// <engine/gamepad.h> over the front end's snapshot of what is held, and the driver's rumble.
#include <engine/gamepad.h>

#include "platform/window/front_end_access.h"

namespace {

const eng::InputSnapshot& held() {
  return eng::window_services::host().held();
}

}  // namespace

// The address is matched before the event is read, so kind is looked at only for the event the
// last poll filled; the range test needs the pad kinds numbered without others between them.
bool gamepadEventTaken(const InputEvent* event) {
  return eng::window_services::tookIntoLastPoll(event) && event->kind >= EventKind::PadConnected &&
         event->kind <= EventKind::PadAxisMotion;
}

bool gamepadConnected(int32_t pad) {
  return held().padConnected(pad);
}

// Bits outside kPadButtons are dropped and all the rest must be down together: with one of two
// asked buttons held this is false. An empty mask is false too, where the comparison alone would
// give true.
bool gamepadButtonHeld(int32_t pad, int32_t buttons) {
  const int32_t wanted = buttons & kPadButtons;
  return wanted != 0 && (held().padButtons(pad) & wanted) == wanted;
}

int32_t gamepadButtonsHeld(int32_t pad) {
  return held().padButtons(pad);
}

// A pad or axis number outside the table reads 0, as does a disconnected pad, whose axes are
// cleared.
int32_t gamepadAxis(int32_t pad, int32_t axis) {
  return held().padAxis(pad, axis);
}

std::string gamepadName(int32_t pad) {
  return held().padIdentity(pad).name;
}

bool gamepadRumble(int32_t pad, int32_t lowFrequency, int32_t highFrequency, int32_t milliseconds) {
  return eng::window_services::rumble(pad, lowFrequency, highFrequency, milliseconds);
}
