// The SDL driver where Xlib is not found: nothing is asked of an X server itself (x11/xlib.h),
// and the driver goes by SDL's own figures.
#include "platform/drivers/sdl/x11/xlib.h"

namespace eng::sdl::xlib {

void handleErrors() {}

std::optional<bool> managerPresent() {
  return std::nullopt;
}

std::optional<bool> framed(SDL_Window*) {
  return std::nullopt;
}

std::optional<bool> frameSizePending(SDL_Window*) {
  return std::nullopt;
}

std::optional<bool> insidePlacedAt(SDL_Window*, int, int) {
  return std::nullopt;
}

std::optional<ScreenPoint> pointer(SDL_Window*) {
  return std::nullopt;
}

std::optional<bool> xwayland() {
  return std::nullopt;
}

std::optional<WindowBox> onScreen(SDL_Window*) {
  return std::nullopt;
}

void showTitle(SDL_Window*, const std::string&) {}

}  // namespace eng::sdl::xlib
