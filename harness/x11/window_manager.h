// A real window manager on the test's display, one of the kinds that Debian ships, with
// settings of the harness's own (no user's configuration), which reparents windows into
// frames, places and focuses them, and acts on EWMH requests (ewmh.h).
//
//   x11::VirtualDisplay display({1920, 1080});
//   x11::WindowManager manager;                 // openbox on $DISPLAY, the display above
//   x11::WindowManager tiling(x11::Manager::I3);
//   ASSERT_TRUE(manager.ready()) << manager.error();
//
// Settings that tests rely on, for every kind: a new window gets the focus; focus does not
// follow the mouse; one desktop, no panel or task bar; a left click in a window focuses it;
// Alt+F4 is the close action (openbox: Alt+Tab goes to the next window). Each kind keeps its
// own placement (openbox centres, i3 tiles)
// and its own bindings; i3 takes Alt+Enter before any program sees it (its default setup
// starts a terminal there; here it does nothing). The manager runs with HOME in a directory
// of its own, so it neither reads nor writes the user's files; xfwm4, which reads its
// settings over D-Bus, gets a private bus and a settings daemon of its own on it (xfconfd,
// reading Debian's defaults, Alt+F4 among them). kwin gets such a bus too, with KDE's
// shortcut daemon on it (kglobalaccel5, which holds kwin's keys, Alt+F4 among them); kwin
// runs with compositing off, Qt on X11 and Breeze frames.
// Thread rule: construct and destroy on one thread, as the display. Not copyable: it owns
// the manager's process (and the bus).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/child_process/child_process.h"

namespace x11 {

// The kinds of manager, of different families: stacking (openbox, xfwm4, icewm, fluxbox),
// tiling (i3) and a compositing desktop's own (KDE's kwin, its compositing off); and the
// tests' own (late_manager.cpp), which shows a new window at once but activates it late:
// LateActivating some 400 ms after, ActivatingWhenAsked only at a requestActivate (ewmh.h).
enum class Manager {
  Openbox,
  Xfwm4,
  Icewm,
  Fluxbox,
  I3,
  Kwin,
  LateActivating,
  ActivatingWhenAsked
};
// How long LateActivating waits before it activates a new window: longer than a window
// takes to open and the engine to centre the pointer, so the activation comes after both.
inline constexpr int kLateActivationMs = 400;
// "openbox", "xfwm4", ..., "kwin_x11", "late_manager": the program's name.
const char* managerName(Manager kind);

class WindowManager {
 public:
  // Starts the manager on $DISPLAY and returns once it manages the screen: its
  // _NET_SUPPORTING_WM_CHECK is up (for openbox, the root's _OPENBOX_PID names this
  // process), it frames and shows a new window and lets go of it once it is gone (for kwin,
  // its Alt+F4 is held on the screen too).
  explicit WindowManager(Manager kind = Manager::Openbox);
  // Ends the manager by its process id; in a forked child (a death test) it does nothing,
  // the manager belongs to the parent.
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool ready() const { return ready_; }
  // Ends the manager now, by its process id, as a session's end does (SIGTERM: it gives
  // its windows back to the screen as they were before it managed them), and waits for it;
  // any process it started is ended by its id too.
  void stop();
  // Why it is not ready, with the manager's own complaints; empty when it is.
  const std::string& error() const { return error_; }
  // -1 when it did not start.
  pid_t pid() const { return process_ ? process_->pid() : -1; }
  Manager kind() const { return kind_; }

 private:
  // The program and its arguments, settings files written; empty on failure (error_ says).
  std::vector<std::string> commandLine();
  // A private session bus for xfwm4 or kwin; its address, or empty on failure.
  std::string startBus();
  // xfwm4's settings daemon on the bus at address; false on failure (error_ says).
  bool startXfconf(const std::string& address);

  Manager kind_;
  std::string settingsDirectory_;         // holds the settings files (and HOME) while it runs
  pid_t owner_ = -1;                      // the process that started the manager
  std::optional<ChildProcess> bus_;       // xfwm4's or kwin's D-Bus daemon; ended last
  std::optional<ChildProcess> settings_;  // xfwm4's settings or kwin's shortcut daemon
  std::optional<ChildProcess> process_;
  bool ready_ = false;
  std::string error_;
};

}  // namespace x11
