// A real window manager on the test's display: Debian's openbox, with settings of the
// harness's own (no user's configuration), which reparents windows into frames, places
// and focuses them, and acts on EWMH requests (ewmh.h).
//
//   x11::VirtualDisplay display({1920, 1080});
//   x11::WindowManager manager;                 // on $DISPLAY, the display above
//   ASSERT_TRUE(manager.ready()) << manager.error();
//
// Settings that tests rely on: a new window gets the focus; focus does not follow the
// mouse; one desktop, no margins, no edge resistance; a left click in a window focuses and
// raises it; Alt+F4 is the close action. Thread rule: construct and destroy on one thread,
// as the display. Not copyable: it owns the manager's process.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "tools/child_process/child_process.h"

namespace x11 {

class WindowManager {
 public:
  // Starts openbox on $DISPLAY and returns once it manages the screen: its
  // _NET_SUPPORTING_WM_CHECK is up and the root's _OPENBOX_PID names this process.
  WindowManager();
  // Ends the manager by its process id; in a forked child (a death test) it does nothing,
  // the manager belongs to the parent.
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool ready() const { return ready_; }
  // Why it is not ready, with the manager's own complaints; empty when it is.
  const std::string& error() const { return error_; }
  // -1 when it did not start.
  pid_t pid() const { return process_ ? process_->pid() : -1; }

 private:
  std::string settingsDirectory_;  // holds the settings file while the manager runs
  pid_t owner_ = -1;               // the process that started the manager
  std::optional<ChildProcess> process_;
  bool ready_ = false;
  std::string error_;
};

}  // namespace x11
