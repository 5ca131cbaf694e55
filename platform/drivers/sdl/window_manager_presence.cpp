#include "platform/drivers/sdl/window_manager_presence.h"

#include <SDL_video.h>

#include <cstring>

#include "platform/drivers/sdl/x11/xlib.h"

namespace eng::sdl {

bool windowManagerPresent() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
    return true;
  }
  // Where the server cannot be asked, as if managed: the driver then leaves the window to SDL.
  return xlib::managerPresent().value_or(true);
}

bool windowFramed(SDL_Window* window) {
  return xlib::framed(window).value_or(true);
}

bool frameSizePending(SDL_Window* window) {
  return xlib::frameSizePending(window).value_or(false);
}

bool insidePlacedAt(SDL_Window* window, int x, int y) {
  return xlib::insidePlacedAt(window, x, y).value_or(true);
}

}  // namespace eng::sdl
