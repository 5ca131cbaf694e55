// Where the server has the pointer and the window now (xlib.h).
#include <X11/Xlib.h>

#include "platform/drivers/sdl/x11/x11_window.h"
#include "platform/drivers/sdl/x11/xlib.h"

namespace eng::sdl::xlib {

std::optional<ScreenPoint> pointer(SDL_Window* window) {
  const X11Window x = x11Window(window);
  if (x.display == nullptr) {
    return std::nullopt;
  }
  ScreenPoint at;
  ::Window root = 0;
  ::Window child = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned int buttons = 0;
  if (XQueryPointer(x.display, x.window, &root, &child, &at.x, &at.y, &windowX, &windowY,
                    &buttons) == 0) {
    return std::nullopt;
  }
  return at;
}

std::optional<WindowBox> onScreen(SDL_Window* window) {
  const X11Window x = x11Window(window);
  if (x.display == nullptr) {
    return std::nullopt;
  }
  WindowBox box;
  XWindowAttributes attributes{};
  ::Window child = 0;
  if (XGetWindowAttributes(x.display, x.window, &attributes) == 0 ||
      XTranslateCoordinates(x.display, x.window, attributes.root, 0, 0, &box.x, &box.y, &child) ==
          0) {
    return std::nullopt;
  }
  box.width = attributes.width;
  box.height = attributes.height;
  return box;
}

}  // namespace eng::sdl::xlib
