/*
 * Talks to the X server over one Xlib connection, opened at construction and held until
 * destruction: it finds windows by title, reads their place and pixels, and moves the focus or
 * asks a window to close. The other methods pass the display straight to Xlib, so the open must
 * have succeeded before they are called. Waiting for a window repeats a search of the window tree,
 * and reading pixels builds on the geometry and the screen size. Requests that change something
 * end in XSync, so the server has processed them on return.
 */
#include "x_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <thread>

namespace x11 {
namespace {

// Polling interval of waitForWindow: short against a window's start-up time.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// Empty when the property is absent or is not 8-bit UTF8_STRING. The length 1024 counts 32-bit
// units, so at most 4096 bytes are read.
std::string utf8Property(::Display* display, ::Window window, const char* name) {
  const Atom property = XInternAtom(display, name, False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (type == utf8 && format == 8) {
      text.assign(reinterpret_cast<const char*>(data), count);
    }
    XFree(data);
  }
  return text;
}

}  // namespace

// A null name makes Xlib take the display from the DISPLAY variable.
XConnection::XConnection() : display_(XOpenDisplay(nullptr)) {}

XConnection::~XConnection() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

::Window XConnection::root() const {
  return DefaultRootWindow(display_);
}

Point XConnection::screenSize() const {
  return {DisplayWidth(display_, DefaultScreen(display_)),
          DisplayHeight(display_, DefaultScreen(display_))};
}

std::string XConnection::title(::Window window) {
  char* name = nullptr;
  std::string text;
  if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
    text = name;
    XFree(name);
    return text;
  }
  return utf8Property(display_, window, "_NET_WM_NAME");
}

bool XConnection::isMapped(::Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display_, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

// Walks the tree with a stack. Children are visited even when their parent does not match, so a
// client inside a window manager's frame is found. Siblings come bottom to top from the server, so
// the topmost is popped first.
std::optional<::Window> XConnection::findWindow(const std::string& wanted) {
  std::vector<::Window> pending{root()};
  while (!pending.empty()) {
    const ::Window window = pending.back();
    pending.pop_back();
    // title() stops at WM_NAME when that is set, so _NET_WM_NAME is compared separately in case
    // the two differ.
    if (window != root() && isMapped(window) &&
        (title(window) == wanted || utf8Property(display_, window, "_NET_WM_NAME") == wanted)) {
      return window;
    }
    ::Window rootReturn = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count) != 0) {
      pending.insert(pending.end(), children, children + count);
      if (children != nullptr) {
        XFree(children);
      }
    }
  }
  return std::nullopt;
}

// Searches before it checks the deadline, so even a zero timeout looks once.
std::optional<::Window> XConnection::waitForWindow(const std::string& wanted,
                                                   std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto window = findWindow(wanted)) {
      return window;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

Rect XConnection::geometry(::Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  int x = 0;
  int y = 0;
  ::Window child = 0;
  // The attributes give x and y relative to the parent, which may be a frame; translating the
  // window's own origin gives root coordinates.
  XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

Point XConnection::pointer() {
  ::Window rootReturn = 0;
  ::Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned int mask = 0;
  XQueryPointer(display_, root(), &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
  return {rootX, rootY};
}

std::vector<uint32_t> XConnection::pixels(::Window window) {
  const Rect box = geometry(window);
  std::vector<uint32_t> out;
  if (box.width <= 0 || box.height <= 0) {
    return out;
  }
  // The server keeps no pixels for the part of a window off the screen, and asking for them
  // is an error: only the part on the screen is read.
  const Point screen = screenSize();
  // Bounds in window coordinates. On a 1024 wide screen, a 200 wide window at x = -30 gives
  // columns 30 to 200, and at x = 900 columns 0 to 124.
  const int32_t left = std::max(0, -box.x);
  const int32_t top = std::max(0, -box.y);
  const int32_t right = std::min(box.width, screen.x - box.x);
  const int32_t bottom = std::min(box.height, screen.y - box.y);
  // Full window size, so pixels off the screen stay 0 and the indexes still match the window.
  out.assign(static_cast<size_t>(box.width) * static_cast<size_t>(box.height), 0);
  if (left >= right || top >= bottom) {
    return out;
  }
  XImage* image = XGetImage(display_, window, left, top, static_cast<unsigned>(right - left),
                            static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return {};
  }
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) {
      out[static_cast<size_t>(y) * static_cast<size_t>(box.width) + static_cast<size_t>(x)] =
          static_cast<uint32_t>(XGetPixel(image, x - left, y - top)) & 0x00FFFFFFu;
    }
  }
  XDestroyImage(image);
  return out;
}

void XConnection::sendDeleteWindow(::Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask the event goes to the client that created the window, which decides itself
  // whether to close.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

void XConnection::focus(::Window window) {
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

void XConnection::unfocus() {
  XSetInputFocus(display_, root(), RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

void XConnection::sync() {
  // False keeps the events already queued instead of discarding them.
  XSync(display_, False);
}

}  // namespace x11
