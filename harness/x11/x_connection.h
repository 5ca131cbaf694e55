// A test's own connection to the X server, reading back what a window shows and acting as a
// window manager would. Used by window tests, the demo's end-to-end test and benchmarks.
//
//   x11::XConnection x;                          // connects to $DISPLAY
//   auto window = x.waitForWindow("demo");       // by WM_NAME or _NET_WM_NAME
//   auto box = x.geometry(*window);              // position on the screen, size
//   auto pixels = x.pixels(*window);             // 0x00RRGGBB, row after row
//   auto seen = x.visiblePixels(*window);        // what the screen shows of it
//   x.sendDeleteWindow(*window);                 // the close button
//
// A request about a window that has gone (a manager's frame torn down, a window closed while
// polled) fails quietly: the call returns nothing and errorCount() grows, where the X
// library would end the process. Errors on other connections in the process (SDL's) go to
// the handler that was there before.
// Thread rule: one thread at a time per connection (Xlib is not made thread-safe here).
// Not copyable: it owns the connection.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace x11 {

// How long waitFor... calls wait by default: a window appears within a second even on a
// loaded machine.
inline constexpr std::chrono::milliseconds kDefaultWait{5000};

struct Rect {
  int32_t x = 0;  // on the root window (the screen)
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const Rect&) const = default;
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

// Part of the screen as it shows: 0x00RRGGBB, area.width x area.height with no padding.
struct ScreenImage {
  Rect area;  // on the screen; empty (0 x 0) when nothing of it was on the screen
  std::vector<uint32_t> pixels;
  // The pixel at (x, y) of the screen, which must lie in area.
  uint32_t at(int32_t x, int32_t y) const {
    return pixels[static_cast<size_t>(y - area.y) * static_cast<size_t>(area.width) +
                  static_cast<size_t>(x - area.x)];
  }
};

class XConnection {
 public:
  // Connects to $DISPLAY; connected() tells whether it worked.
  XConnection();
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  bool connected() const { return display_ != nullptr; }
  ::Display* display() const { return display_; }
  ::Window root() const;
  Point screenSize() const;

  // The first mapped window, searched depth first from the root, whose WM_NAME or
  // _NET_WM_NAME is title (or, with byClass, whose WM_CLASS instance name is); polled until
  // it appears or timeout passes.
  std::optional<::Window> waitForWindow(const std::string& title,
                                        std::chrono::milliseconds timeout = kDefaultWait,
                                        bool byClass = false);
  std::optional<::Window> findWindow(const std::string& title, bool byClass = false);

  // The title a manager shows: _NET_WM_NAME (UTF-8), or WM_NAME when the window has none;
  // in UTF-8, empty when it has neither.
  std::string title(::Window window);
  // WM_NAME alone, decoded as its type says (STRING is Latin-1), in UTF-8.
  std::string wmName(::Window window);
  // The window's inside (without border) on the screen.
  Rect geometry(::Window window);
  bool isMapped(::Window window);
  // The pointer on the screen.
  Point pointer();
  // Pixels of the window's inside, 0x00RRGGBB, width x height with no padding. Only the
  // part on the screen is read; the rest reads as black. Empty when it cannot be read.
  std::vector<uint32_t> pixels(::Window window);
  // What the screen shows of area, clipped to the screen: other windows over it included,
  // as a user sees it.
  ScreenImage screenPixels(Rect area);
  // What the screen shows of the window's inside: the part of it on the screen, which may
  // be none (an empty area) when it lies wholly off it.
  ScreenImage visiblePixels(::Window window);
  // A frame of frameWidth x frameHeight pixels shown scaled in picture (on the screen), read
  // back at its own size: each frame pixel sampled at the middle of the screen pixels that
  // show it. Empty when the picture is not wholly on the screen.
  std::vector<uint32_t> framePixels(Rect picture, int32_t frameWidth, int32_t frameHeight);

  // What a window manager sends for the close button.
  void sendDeleteWindow(::Window window);
  // Gives the window the keyboard focus, as a window manager would on a click; bare Xvfb
  // has no manager to do it.
  void focus(::Window window);
  // Takes the focus away from every window (to the root).
  void unfocus();

  // Waits until the server has handled every request sent so far.
  void sync();
  // X protocol errors this connection has had so far; sync() first to count those of the
  // requests just sent.
  uint64_t errorCount() const;

 private:
  ::Display* display_ = nullptr;
};

}  // namespace x11
