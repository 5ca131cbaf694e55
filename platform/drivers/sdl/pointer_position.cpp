#include "platform/drivers/sdl/pointer_position.h"

#include <SDL_mouse.h>
#include <SDL_syswm.h>

#include "platform/drivers/sdl/x11/x11_window.h"

namespace eng::sdl {

ScreenPoint pointerPosition(SDL_Window* window) {
  ScreenPoint at;
#if defined(SDL_VIDEO_DRIVER_X11) && defined(ENGINE_SDL_WITH_XLIB)
  if (const X11Window x = x11Window(window); x.display != nullptr) {
    ::Window root = 0;
    ::Window child = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    if (XQueryPointer(x.display, x.window, &root, &child, &at.x, &at.y, &windowX, &windowY,
                      &buttons) != 0) {
      return at;
    }
  }
#else
  (void)window;
#endif
  SDL_GetGlobalMouseState(&at.x, &at.y);
  return at;
}

}  // namespace eng::sdl
