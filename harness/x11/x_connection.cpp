#include "harness/x11/x_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace x11 {
namespace {

// Polling interval of waitForWindow: short against a window's start-up time.
constexpr auto kPollInterval = std::chrono::milliseconds(5);
// At depth 24 a pixel's top byte carries nothing.
constexpr uint32_t kRgbMask = 0x00FFFFFFu;

// A text property as UTF-8, decoded as its type says (UTF8_STRING as it is, STRING from
// Latin-1, COMPOUND_TEXT through the X library); nothing when the window has none.
std::optional<std::string> textProperty(::Display* display, ::Window window, const char* name) {
  const Atom property = XInternAtom(display, name, False);
  XTextProperty value{};
  if (XGetTextProperty(display, window, &value, property) == 0) {
    return std::nullopt;
  }
  std::string text;
  const auto* bytes = reinterpret_cast<const char*>(value.value);
  if (value.encoding == XInternAtom(display, "UTF8_STRING", False) || value.format != 8) {
    text.assign(bytes, value.nitems);
  } else if (value.encoding == XA_STRING) {
    for (unsigned long i = 0; i < value.nitems; ++i) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c < 0x80) {
        text += static_cast<char>(c);
      } else {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  } else {
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &value, &list, &count) >= Success && count > 0) {
      text = list[0];
    } else {
      text.assign(bytes, value.nitems);
    }
    if (list != nullptr) XFreeStringList(list);
  }
  if (value.value != nullptr) XFree(value.value);
  return text;
}

// An image's pixels as 0x00RRGGBB: straight from its rows when they are 32-bit words in this
// machine's byte order (what Xvfb at depth 24 gives), through the X library otherwise.
std::vector<uint32_t> imagePixels(XImage* image) {
  const auto width = static_cast<size_t>(image->width);
  const auto height = static_cast<size_t>(image->height);
  std::vector<uint32_t> out(width * height);
  const bool nativeWords =
      image->bits_per_pixel == 32 &&
      image->byte_order == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst);
  for (size_t y = 0; y < height; ++y) {
    uint32_t* to = out.data() + y * width;
    if (nativeWords) {
      const auto* row = reinterpret_cast<const uint32_t*>(
          image->data + y * static_cast<size_t>(image->bytes_per_line));
      std::transform(row, row + width, to, [](uint32_t pixel) { return pixel & kRgbMask; });
      continue;
    }
    for (size_t x = 0; x < width; ++x) {
      to[x] = static_cast<uint32_t>(XGetPixel(image, static_cast<int>(x), static_cast<int>(y))) &
              kRgbMask;
    }
  }
  return out;
}

// The harness's connections and their error counts. The X library's error handler is one
// per process and may run on any thread that uses Xlib, so the table has a lock.
struct ErrorTable {
  std::mutex mutex;
  std::map<const ::Display*, uint64_t> counts;  // guarded by mutex
  XErrorHandler previous = nullptr;             // set once, before any connection is listed
};

ErrorTable& errorTable() {
  static ErrorTable table;
  return table;
}

int countError(::Display* display, XErrorEvent* error) {
  ErrorTable& table = errorTable();
  {
    std::lock_guard lock(table.mutex);
    const auto found = table.counts.find(display);
    if (found != table.counts.end()) {
      ++found->second;
      return 0;
    }
  }
  return table.previous != nullptr ? table.previous(display, error) : 0;
}

// Installed once, and left installed: whatever installs a handler of its own later (SDL, for
// a call) puts this one back when done.
void listen(::Display* display) {
  static std::once_flag installed;
  std::call_once(installed, [] { errorTable().previous = XSetErrorHandler(countError); });
  std::lock_guard lock(errorTable().mutex);
  errorTable().counts[display] = 0;
}

void forget(::Display* display) {
  std::lock_guard lock(errorTable().mutex);
  errorTable().counts.erase(display);
}

}  // namespace

XConnection::XConnection() : display_(XOpenDisplay(nullptr)) {
  if (display_ != nullptr) {
    listen(display_);
  }
}

XConnection::~XConnection() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
    forget(display_);
  }
}

uint64_t XConnection::errorCount() const {
  std::lock_guard lock(errorTable().mutex);
  const auto found = errorTable().counts.find(display_);
  return found != errorTable().counts.end() ? found->second : 0;
}

::Window XConnection::root() const {
  return DefaultRootWindow(display_);
}

Point XConnection::screenSize() const {
  return {DisplayWidth(display_, DefaultScreen(display_)),
          DisplayHeight(display_, DefaultScreen(display_))};
}

namespace {

// WM_CLASS's instance name: set by the program from its own name, with no locale needed.
std::string instanceName(::Display* display, ::Window window) {
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) == 0) return {};
  std::string name = hint.res_name != nullptr ? hint.res_name : "";
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return name;
}

}  // namespace

std::string XConnection::title(::Window window) {
  if (auto name = textProperty(display_, window, "_NET_WM_NAME")) {
    return *name;
  }
  return wmName(window);
}

std::string XConnection::wmName(::Window window) {
  return textProperty(display_, window, "WM_NAME").value_or("");
}

bool XConnection::isMapped(::Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display_, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

std::optional<::Window> XConnection::findWindow(const std::string& wanted, bool byClass) {
  std::vector<::Window> pending{root()};
  while (!pending.empty()) {
    const ::Window window = pending.back();
    pending.pop_back();
    if (window != root() && isMapped(window) &&
        (title(window) == wanted || wmName(window) == wanted ||
         (byClass && instanceName(display_, window) == wanted))) {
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
                                                   std::chrono::milliseconds timeout,
                                                   bool byClass) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto window = findWindow(wanted, byClass)) {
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
  const Rect box = geometry(window);
  std::vector<uint32_t> out;
  if (box.width <= 0 || box.height <= 0) {
    return out;
  }
  // The server keeps no pixels for the part of a window off the screen, and asking for them
  // is an error: only the part on the screen is read.
  const Point screen = screenSize();
  const int32_t left = std::max(0, -box.x);
  const int32_t top = std::max(0, -box.y);
  const int32_t right = std::min(box.width, screen.x - box.x);
  const int32_t bottom = std::min(box.height, screen.y - box.y);
  out.assign(static_cast<size_t>(box.width) * static_cast<size_t>(box.height), 0);
  if (left >= right || top >= bottom) {
    return out;
  }
  XImage* image = XGetImage(display_, window, left, top, static_cast<unsigned>(right - left),
                            static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return {};
  }
  const std::vector<uint32_t> part = imagePixels(image);
  XDestroyImage(image);
  const auto partWidth = static_cast<size_t>(right - left);
  for (int32_t y = top; y < bottom; ++y) {
    std::copy_n(part.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y - top) * partWidth),
                partWidth,
                out.begin() +
                    static_cast<ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(box.width) +
                                           static_cast<size_t>(left)));
  }
  return out;
}

ScreenImage XConnection::screenPixels(Rect area) {
  // The root window always covers the screen, so a read clipped to it cannot be refused.
  const Point screen = screenSize();
  const int32_t left = std::max(area.x, 0);
  const int32_t top = std::max(area.y, 0);
  const int32_t right = std::min(area.x + area.width, screen.x);
  const int32_t bottom = std::min(area.y + area.height, screen.y);
  ScreenImage shown;
  if (right <= left || bottom <= top) {
    return shown;
  }
  XImage* image = XGetImage(display_, root(), left, top, static_cast<unsigned>(right - left),
                            static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return shown;
  }
  shown.area = {left, top, right - left, bottom - top};
  shown.pixels = imagePixels(image);
  XDestroyImage(image);
  return shown;
}

ScreenImage XConnection::visiblePixels(::Window window) {
  return screenPixels(geometry(window));
}

std::vector<uint32_t> XConnection::framePixels(Rect picture, int32_t frameWidth,
                                               int32_t frameHeight) {
  const ScreenImage seen = screenPixels(picture);
  if (seen.area != picture || frameWidth <= 0 || frameHeight <= 0) {
    return {};
  }
  // The middle of frame pixel i's span, floor((2i + 1) * shown / (2 * frame size)).
  const auto middle = [](int32_t i, int32_t shown, int32_t size) {
    return static_cast<int32_t>((2 * static_cast<int64_t>(i) + 1) * shown / (2 * int64_t{size}));
  };
  std::vector<uint32_t> frame(static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight));
  for (int32_t fy = 0; fy < frameHeight; ++fy) {
    const int32_t sy = picture.y + middle(fy, picture.height, frameHeight);
    for (int32_t fx = 0; fx < frameWidth; ++fx) {
      frame[static_cast<size_t>(fy) * static_cast<size_t>(frameWidth) + static_cast<size_t>(fx)] =
          seen.at(picture.x + middle(fx, picture.width, frameWidth), sy);
    }
  }
  return frame;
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
