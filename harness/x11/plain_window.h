// A window of the test's own beside the one under test: something for the window manager
// to give the focus to, to stack over the other, or to act on in tests of the harness.
//
//   x11::PlainWindow other(x, "other", {100, 100, 200, 150});
//   x11::requestActivate(x, other.window());
//
// It takes part in WM_DELETE_WINDOW, so a manager's close action asks it instead of
// killing the connection. Thread rule: that of the connection, which must outlive it. Not
// copyable: it owns the window, destroyed with it.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "harness/x11/x_connection.h"

namespace x11 {

struct PlainWindowOptions {
  uint32_t colour = 0x00808080;  // its background, 0x00RRGGBB
  // Minimum and maximum size both the given one: managers then offer no maximise.
  bool fixedSize = false;
};

class PlainWindow {
 public:
  // Creates and maps the window at the requested place (the manager may place it
  // elsewhere); returns without waiting for it to show.
  PlainWindow(XConnection& x, const std::string& title, Rect requested,
              PlainWindowOptions options = {});
  ~PlainWindow();
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;

  ::Window window() const { return window_; }
  // Whether a WM_DELETE_WINDOW message has arrived since the last call; takes it.
  bool takeDeleteRequest();

 private:
  XConnection& x_;
  ::Window window_ = None;
};

}  // namespace x11
