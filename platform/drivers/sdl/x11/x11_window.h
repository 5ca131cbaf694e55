// The X11 display and window under an SDL window, for what SDL does not tell: where the
// server has the window now, whether a manager frames it, where the pointer is.
//
// Thread rule: the window thread; the display is SDL's own connection.
#pragma once

#include <SDL_syswm.h>

namespace eng::sdl {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(ENGINE_SDL_WITH_XLIB)
struct X11Window {
  Display* display = nullptr;  // null: not an X11 window
  ::Window window = 0;
};

inline X11Window x11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return {};
  }
  return {info.info.x11.display, info.info.x11.window};
}
#endif

}  // namespace eng::sdl
