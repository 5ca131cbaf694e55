#include "x_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <thread>

namespace x11 {
namespace {

// Polling interval of waitForWindow: short against a window's start-up time.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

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

std::optional<::Window> XConnection::findWindow(const std::string& wanted) {
  std::vector<::Window> pending{root()};
  while (!pending.empty()) {
    const ::Window window = pending.back();
    pending.pop_back();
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
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  std::vector<uint32_t> out;
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return out;
  }
  out.reserve(static_cast<size_t>(attributes.width) * static_cast<size_t>(attributes.height));
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      out.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0x00FFFFFFu);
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
  XSync(display_, False);
}

}  // namespace x11
