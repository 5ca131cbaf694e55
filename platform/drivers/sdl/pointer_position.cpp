/*
 * Finds the pointer by asking the X server first and SDL second, and tells from the video driver
 * whether a compositor holds it.
 */
#include "platform/drivers/sdl/pointer_position.h"

#include <SDL_mouse.h>

#include <string_view>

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

bool pointerOwnedByCompositor() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // Null is tested first, since a string_view cannot be built from it.
  const bool x11 = driver != nullptr && std::string_view(driver) == "x11";
  return onWayland() || (x11 && xlib::xwayland().value_or(false));
}

}  // namespace eng::sdl
