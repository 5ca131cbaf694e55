#include "platform/drivers/sdl/window_manager_presence.h"

#include <SDL_syswm.h>
#include <SDL_video.h>

#include <cstring>

#include "platform/drivers/sdl/x11/x11_window.h"

#if defined(ENGINE_SDL_WITH_XLIB)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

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

// Whether `holder` has the property at all, of any type.
bool hasProperty(Display* display, ::Window holder, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(display, holder, property, 0, 0, False, AnyPropertyType,
                                       &type, &format, &count, &after, &data) == Success;
  if (data != nullptr) {
    XFree(data);
  }
  return read && type != None;
}

// Whether the root's _NET_SUPPORTED lists `atom`.
bool supported(Display* display, Atom atom) {
  const Atom list = XInternAtom(display, "_NET_SUPPORTED", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // Every manager here lists far fewer; the length is in 32-bit units.
  constexpr long kMostAtoms = 4096;
  if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, kMostAtoms, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_ATOM && format == 32) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      found = std::find(atoms, atoms + count, atom) != atoms + count;
    }
    XFree(data);
  }
  return found;
}

// A manager's check window names itself; a stale property left by a manager that ended
// names a window that is gone (or not itself).
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace
#endif

namespace eng::sdl {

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
  if (const X11Window x = x11Window(window); x.display != nullptr) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x.display, x.window, &root, &parent, &children, &count) != 0) {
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

bool frameSizePending(SDL_Window* window) {
#if defined(ENGINE_SDL_WITH_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
  const X11Window x = x11Window(window);
  if (x.display == nullptr) {
    return false;
  }
  const Atom extents = XInternAtom(x.display, "_NET_FRAME_EXTENTS", False);
  return supported(x.display, extents) && !hasProperty(x.display, x.window, extents);
#else
  (void)window;
  return false;
#endif
}

bool insidePlacedAt(SDL_Window* window, int x, int y) {
#if defined(ENGINE_SDL_WITH_XLIB) && defined(SDL_VIDEO_DRIVER_X11)
  const X11Window on = x11Window(window);
  if (on.display == nullptr) {
    return true;
  }
  int atX = 0;
  int atY = 0;
  ::Window child = 0;
  return XTranslateCoordinates(on.display, on.window, DefaultRootWindow(on.display), 0, 0, &atX,
                               &atY, &child) != 0 &&
         atX == x && atY == y;
#else
  (void)window;
  (void)x;
  (void)y;
  return true;
#endif
}

}  // namespace eng::sdl
