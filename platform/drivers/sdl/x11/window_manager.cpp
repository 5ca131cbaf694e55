// The window manager as the X server shows it (xlib.h): whether one runs, whether it frames
// the window and has told the frame's size, and where the window's inside is.
#include <SDL_video.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "platform/drivers/sdl/x11/x11_window.h"
#include "platform/drivers/sdl/x11/xlib.h"

namespace eng::sdl::xlib {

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

std::optional<bool> managerPresent() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return std::nullopt;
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
}

std::optional<bool> framed(SDL_Window* window) {
  const X11Window x = x11Window(window);
  if (x.display == nullptr) {
    return std::nullopt;
  }
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(x.display, x.window, &root, &parent, &children, &count) == 0) {
    return std::nullopt;
  }
  if (children != nullptr) {
    XFree(children);
  }
  return parent != root;
}

std::optional<bool> frameSizePending(SDL_Window* window) {
  const X11Window x = x11Window(window);
  if (x.display == nullptr) {
    return std::nullopt;
  }
  const Atom extents = XInternAtom(x.display, "_NET_FRAME_EXTENTS", False);
  return supported(x.display, extents) && !hasProperty(x.display, x.window, extents);
}

std::optional<bool> insidePlacedAt(SDL_Window* window, int x, int y) {
  const X11Window on = x11Window(window);
  if (on.display == nullptr) {
    return std::nullopt;
  }
  int atX = 0;
  int atY = 0;
  ::Window child = 0;
  return XTranslateCoordinates(on.display, on.window, DefaultRootWindow(on.display), 0, 0, &atX,
                               &atY, &child) != 0 &&
         atX == x && atY == y;
}

}  // namespace eng::sdl::xlib
