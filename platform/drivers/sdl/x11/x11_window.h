// The X11 display and window under an SDL window, for what SDL does not tell: where the
// server has the window now, whether a manager frames it, where the pointer is.
//
// Thread rule: the window thread; the display is SDL's own connection.
#pragma once

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace eng::sdl {

struct X11Window {
  Display* display = nullptr;  // null: not an X11 window
  ::Window window = 0;
};

// Null for a window of another video driver, and everywhere with an SDL built without its
// X11 driver.
inline X11Window x11Window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return {};
  }
  return {info.info.x11.display, info.info.x11.window};
#else
  (void)window;
  return {};
#endif
}

}  // namespace eng::sdl
