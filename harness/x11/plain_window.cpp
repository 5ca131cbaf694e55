/*
 * Creates, titles and maps one window on a borrowed connection, then reports later whether its
 * closing was asked for. Protocols and hints are set before the map, because a window manager
 * reads them when it takes the window over. Close requests wait in Xlib's event queue until
 * takeDeleteRequest collects them.
 */
#include "harness/x11/plain_window.h"

#include <X11/Xutil.h>

namespace x11 {

PlainWindow::PlainWindow(XConnection& x, const std::string& title, Rect requested,
                         PlainWindowOptions options)
    : x_(x) {
  ::Display* display = x_.display();
  window_ = XCreateSimpleWindow(display, x_.root(), requested.x, requested.y,
                                static_cast<unsigned>(requested.width),
                                static_cast<unsigned>(requested.height), 0, 0, options.colour);
  XStoreName(display, window_, title.c_str());
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window_, &deleteWindow, 1);
  XSizeHints hints{};
  // The position is the test's choice, as a program's saved position would be.
  hints.flags = USPosition | USSize;
  hints.x = requested.x;
  hints.y = requested.y;
  hints.width = requested.width;
  hints.height = requested.height;
  // Equal limits leave no range: a 200 x 150 request allows only 200 x 150.
  if (options.fixedSize) {
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = hints.max_width = requested.width;
    hints.min_height = hints.max_height = requested.height;
  }
  XSetWMNormalHints(display, window_, &hints);
  XMapWindow(display, window_);
  XSync(display, False);
}

PlainWindow::~PlainWindow() {
  XDestroyWindow(x_.display(), window_);
  XSync(x_.display(), False);
}

bool PlainWindow::takeDeleteRequest() {
  ::Display* display = x_.display();
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // Brings in messages the server has already sent; False keeps them queued for the loop below.
  XSync(display, False);
  bool found = false;
  XEvent event{};
  // Drains the queue, so several close requests give one true; this window's other client messages
  // are removed with them.
  while (XCheckTypedWindowEvent(display, window_, ClientMessage, &event)) {
    if (event.xclient.message_type == protocols &&
        static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
      found = true;
    }
  }
  return found;
}

}  // namespace x11
