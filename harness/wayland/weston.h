// Debian's weston, a Wayland compositor, for one test process: on the test's X display
// (weston's X11 back-end), where its output is a window that the X harness reads back and
// its seat takes the X server's keyboard and pointer, so XTest input reaches Wayland
// clients. Optionally with Xwayland, an X server of its own for X clients.
//
//   x11::VirtualDisplay display;                 // Xvfb; DISPLAY names it
//   Weston weston({.width = 640, .height = 480});
//   ASSERT_TRUE(weston.ready()) << weston.error();
//   // clients: WAYLAND_DISPLAY=weston.socket(), XDG_RUNTIME_DIR=weston.runtimeDirectory()
//
// Its headless back-end has no seat, and SDL 2.26's Wayland driver does not start without
// one: the X11 back-end is the one that serves input. Settings of the harness's own: no
// panel, a black background, no on-screen keyboard; the kiosk shell makes every window
// fill the output, the desktop shell leaves windows their size.
// Thread rule: construct and destroy on one thread. Not copyable: it owns the compositor,
// which it ends by its process id (Xwayland and the shell's helper end with it).
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "harness/child_process/child_process.h"

enum class WestonShell { Kiosk, Desktop };

struct WestonOptions {
  int32_t width = 640;  // the output's size
  int32_t height = 480;
  WestonShell shell = WestonShell::Kiosk;
  bool xwayland = false;
};

class Weston {
 public:
  // Starts weston on $DISPLAY and returns once clients can connect and its output window
  // is mapped (and, with Xwayland, its X display is announced).
  explicit Weston(WestonOptions options = {});
  // Ends it by its process id; in a forked child (a death test) it does nothing.
  ~Weston();
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  bool ready() const { return ready_; }
  // Why it is not ready, with weston's own log; empty when it is.
  const std::string& error() const { return error_; }
  // WAYLAND_DISPLAY and XDG_RUNTIME_DIR for its clients.
  const std::string& socket() const { return socket_; }
  const std::string& runtimeDirectory() const { return directory_; }
  // ":N", the X display of its Xwayland (started when the first X client connects); empty
  // without one.
  const std::string& xwaylandDisplay() const { return xwaylandDisplay_; }
  // The window on $DISPLAY that shows its output.
  ::Window output() const { return output_; }

 private:
  std::string directory_;  // its runtime directory (socket, settings), removed at the end
  std::string socket_ = "wayland-engine-test";
  std::string xwaylandDisplay_;
  pid_t owner_ = -1;
  std::optional<ChildProcess> process_;
  ::Window output_ = 0;
  bool ready_ = false;
  std::string error_;
};
