#include "platform/drivers/sdl/window_manager_presence.h"

#include <SDL_syswm.h>
#include <SDL_video.h>

#include <cstring>

#if defined(ENGINE_SDL_WITH_XLIB)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The window that `holder`'s _NET_SUPPORTING_WM_CHECK names; 0 when none.
::Window supportingCheck(Display* display, ::Window holder) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, holder, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_WINDOW && format == 32 && count == 1) {
      named = *reinterpret_cast<const ::Window*>(data);
    }
    XFree(data);
  }
  return named;
}

// A manager's check window names itself; a stale property left by a manager that ended
// names a window that is gone (or not itself).
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace
#endif

bool windowManagerPresent() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
    return true;
  }
#if defined(ENGINE_SDL_WITH_XLIB)
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return true;  // as if managed: the driver then leaves the window to SDL
  }
  const ::Window named = supportingCheck(display, DefaultRootWindow(display));
  bool present = false;
  if (named != 0) {
    const XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    present = supportingCheck(display, named) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
  }
  XCloseDisplay(display);
  return present;
#else
  return true;
#endif
}

bool windowFramed(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(ENGINE_SDL_WITH_XLIB)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(info.info.x11.display, info.info.x11.window, &root, &parent, &children,
                   &count) != 0) {
      if (children != nullptr) {
        XFree(children);
      }
      return parent != root;
    }
  }
#else
  (void)window;
#endif
  return true;
}
