#include "platform/drivers/sdl/pointer_position.h"

#include <SDL_mouse.h>

#include "platform/drivers/sdl/sdl_video.h"
#include "platform/drivers/sdl/x11/xlib.h"

namespace eng::sdl {

ScreenPoint pointerPosition(SDL_Window* window) {
  if (const std::optional<ScreenPoint> asked = xlib::pointer(window)) {
    return *asked;
  }
  ScreenPoint at;
  SDL_GetGlobalMouseState(&at.x, &at.y);
  return at;
}

bool pointerOwnedByCompositor(SDL_Window* window) {
  return onWayland() || xlib::xwayland(window).value_or(false);
}

}  // namespace eng::sdl
