// A private X server for one test process: Xvfb on a display number of its own choosing.
//
//   VirtualDisplay display;            // starts Xvfb, waits until it accepts clients
//   ASSERT_TRUE(display.ready()) << display.error();
//   // DISPLAY now names it; SDL and the probes below connect to it.
//
// Thread rule: construct and destroy on one thread, before and after any other thread uses
// the display. Not copyable: it owns the server process.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace x11 {

struct ScreenGeometry {
  int32_t width = 1024;
  int32_t height = 768;
};

class VirtualDisplay {
 public:
  // Starts Xvfb with one screen of the given size at 24 bits per pixel and without the named
  // extensions (as Xvfb's -extension takes them, "RANDR" say), lets it pick a free display
  // number (-displayfd), waits until it is ready and sets DISPLAY for this process.
  explicit VirtualDisplay(ScreenGeometry screen = {},
                          const std::vector<std::string>& withoutExtensions = {});
  // Ends the server by its process id and restores DISPLAY; in a forked child (a death
  // test) it does nothing, the server belongs to the parent.
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ready() const { return ready_; }
  // Why the server is not ready; empty when it is.
  const std::string& error() const { return error_; }
  // ":<number>"
  const std::string& name() const { return name_; }
  ScreenGeometry screen() const { return screen_; }
  // The server's process id, for tests that signal it (stop and continue it, or end it
  // under its clients); -1 when it did not start. The destructor reaps it either way.
  pid_t pid() const { return pid_; }

 private:
  void stop();

  ScreenGeometry screen_;
  pid_t pid_ = -1;
  pid_t owner_ = -1;  // the process that started the server; forked children leave it be
  bool ready_ = false;
  std::string name_;
  std::string error_;
  bool hadDisplay_ = false;
  std::string previousDisplay_;
};

}  // namespace x11
