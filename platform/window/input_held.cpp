// <engine/input.h> over the front end's snapshot of what is held.
#include <engine/input.h>

#include "platform/window/front_end_access.h"

bool inputKeyHeld(int32_t scancode) {
  return eng::window_services::host().held().keyHeld(scancode);
}

bool inputButtonHeld(int32_t buttons) {
  return eng::window_services::host().held().buttonHeld(buttons);
}

int32_t inputButtonsHeld() {
  return eng::window_services::host().held().buttonsHeld();
}

PointerState inputPointer() {
  return eng::window_services::host().held().pointer();
}
