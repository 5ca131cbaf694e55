// Debian's sway, a tiling Wayland compositor of the wlroots family, for one test process: on
// its headless back-end (no display, no GPU: pixman draws), with settings of the harness's
// own (no bar, no borders, focus that does not follow the mouse), optionally with Xwayland.
//
//   Sway sway({.width = 1920, .height = 1080});
//   ASSERT_TRUE(sway.ready()) << sway.error();
//   VirtualInput input(sway.socketPath(), {1920, 1080});   // its seat's pointer and keyboard
//   sway.command("[title=\"game\"] kill");                  // what its IPC takes
//   std::vector<uint32_t> shown = sway.screen();            // the output read back
//
// sway refuses to run as root: as root it runs in a user namespace of its own in which it is
// an ordinary user (the files it makes are still root's outside). Its sockets are in a
// runtime directory of its own, and its Xwayland takes the first display number free, as
// Xvfb does, so tests beside it keep theirs.
// Thread rule: construct and destroy on one thread. Not copyable: it owns the compositor,
// which it ends by its process id (Xwayland ends with it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harness/child_process/child_process.h"

struct SwayOptions {
  int32_t width = 1920;  // the output's size
  int32_t height = 1080;
  int32_t scale = 1;  // the output's scale: clients draw at this many pixels a point
  bool xwayland = false;
  // Empty space round the tiles: with none a tiled window covers the output, and the
  // pointer has nowhere to go outside it.
  int32_t outerGaps = 0;
};

// A window as sway's tree has it: its place on the output and whether it is full screen or
// floating.
struct SwayWindow {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool fullscreen = false;
  bool floating = false;
};

class Sway {
 public:
  // Starts sway and returns once clients can connect (with Xwayland, once its display is
  // known; Xwayland itself starts with the first X client).
  explicit Sway(SwayOptions options = {});
  ~Sway();
  Sway(const Sway&) = delete;
  Sway& operator=(const Sway&) = delete;

  bool ready() const { return ready_; }
  const std::string& error() const { return error_; }
  // WAYLAND_DISPLAY and XDG_RUNTIME_DIR for its clients, and the socket's full path.
  const std::string& socket() const { return socket_; }
  const std::string& runtimeDirectory() const { return directory_; }
  std::string socketPath() const { return directory_ + "/" + socket_; }
  // ":N", its Xwayland's display; empty without one.
  const std::string& xwaylandDisplay() const { return xwaylandDisplay_; }

  // Runs one IPC command (swaymsg's words); true when sway carried it out.
  bool command(const std::string& words);
  // The window titled so, from sway's tree; nullopt when there is none.
  std::optional<SwayWindow> window(const std::string& title);
  // The output's pixels as 0x00RRGGBB, row after row, read back through wlroots' screen
  // copy (grim); empty on failure.
  std::vector<uint32_t> screen();
  int32_t width() const { return options_.width; }
  int32_t height() const { return options_.height; }

 private:
  std::string swaymsg(const std::vector<std::string>& arguments, bool* ok);

  SwayOptions options_;
  std::string directory_;  // its runtime directory (sockets, settings), removed at the end
  std::string socket_ = "wayland-engine-test";
  std::string ipc_;  // its IPC socket
  std::string xwaylandDisplay_;
  pid_t owner_ = -1;
  std::optional<ChildProcess> process_;
  bool ready_ = false;
  std::string error_;
};
