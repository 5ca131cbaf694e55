// Where the server has the pointer and the window now, and whether it is Xwayland (xlib.h).
#include <X11/Xlib.h>
#if defined(ENGINE_SDL_XRANDR)
#include <X11/extensions/Xrandr.h>
#endif

#include <string_view>

#include "platform/drivers/sdl/x11/x11_window.h"
#include "platform/drivers/sdl/x11/xlib.h"

namespace eng::sdl::xlib {

namespace {

// The start of every output name of Xwayland's, which no other X server uses.
[[maybe_unused]] constexpr std::string_view kXwaylandOutputPrefix = "XWAYLAND";

}  // namespace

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

std::optional<bool> xwayland() {
#if defined(ENGINE_SDL_XRANDR)
  // Once per process, on a connection of its own: SDL's own is left to SDL's pace.
  static const std::optional<bool> answer = []() -> std::optional<bool> {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      return std::nullopt;
    }
    bool found = false;
    int event = 0;
    int error = 0;
    if (XRRQueryExtension(display, &event, &error) != 0) {
      // Xwayland names its outputs after itself: XWAYLAND0, XWAYLAND1, ...
      if (XRRScreenResources* screen =
              XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display))) {
        for (int i = 0; i < screen->noutput && !found; ++i) {
          if (XRROutputInfo* output = XRRGetOutputInfo(display, screen, screen->outputs[i])) {
            found = std::string_view(output->name, static_cast<size_t>(output->nameLen))
                        .starts_with(kXwaylandOutputPrefix);
            XRRFreeOutputInfo(output);
          }
        }
        XRRFreeScreenResources(screen);
      }
    }
    XCloseDisplay(display);
    return found;
  }();
  return answer;
#else
  return std::nullopt;
#endif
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
