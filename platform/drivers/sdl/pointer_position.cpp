#include "platform/drivers/sdl/pointer_position.h"

#include <SDL_mouse.h>
#include <SDL_syswm.h>

ScreenPoint pointerPosition(SDL_Window* window) {
  ScreenPoint at;
#if defined(SDL_VIDEO_DRIVER_X11) && defined(ENGINE_SDL_WITH_XLIB)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    ::Window root = 0;
    ::Window child = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    if (XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &at.x, &at.y,
                      &windowX, &windowY, &buttons) != 0) {
      return at;
    }
  }
#else
  (void)window;
#endif
  SDL_GetGlobalMouseState(&at.x, &at.y);
  return at;
}
