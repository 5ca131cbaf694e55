/*
 * Runs weston as a child process in a temporary runtime directory of its own and waits until
 * clients can use it. The constructor writes the settings, starts the process through env, then
 * polls for the socket file, the output window and, if asked for, the Xwayland display in the
 * child's log. A failed step leaves ready_ false and its reason in error_. The destructor ends the
 * process before it removes the directory.
 */
#include "harness/wayland/weston.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/x11/wait_until.h"
#include "harness/x11/x_connection.h"

namespace {

// The Xwayland display weston's log announces (":3"), or empty before it has.
std::string announcedDisplay(const std::string& log) {
  constexpr std::string_view kAnnounced = "xserver listening on display :";
  const std::size_t at = log.find(kAnnounced);
  if (at == std::string::npos) {
    return {};
  }
  // With ":3" at the end of the announcement, the scan stops just past the 3. The substring starts
  // one character before the digits, because the colon is the last character of kAnnounced, and
  // gives ":3". No digits gives an empty string.
  std::size_t end = at + kAnnounced.size();
  while (end < log.size() && log[end] >= '0' && log[end] <= '9') {
    ++end;
  }
  const std::size_t digits = at + kAnnounced.size();
  return end > digits ? log.substr(digits - 1, end - digits + 1) : std::string{};
}

// A loaded machine (or a sanitizer build beside it) can take seconds to start weston.
constexpr std::chrono::milliseconds kStartTimeout{10000};
// The title weston gives its output window under X11.
constexpr const char* kOutputTitle = "Weston Compositor - screen0";

std::string settings(WestonShell shell) {
  std::string text = "[core]\nshell=";
  text += shell == WestonShell::Kiosk ? "kiosk-shell.so" : "desktop-shell.so";
  // No on-screen keyboard client; no panel, a black desktop.
  text += "\n[input-method]\npath=\n[shell]\npanel-position=none\nbackground-color=0xff000000\n";
  return text;
}

}  // namespace

Weston::Weston(WestonOptions options) : owner_(getpid()) {
  // Not const: mkdtemp writes the name it chose over the X's in place.
  std::string pattern = (std::filesystem::temp_directory_path() / "engine-weston-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot make a runtime directory for weston";
    return;
  }
  // Set only once the directory exists, so after a failed mkdtemp the destructor has nothing to
  // remove.
  directory_ = pattern;
  chmod(directory_.c_str(), 0700);  // the Wayland libraries insist on it
  const std::string config = directory_ + "/weston.ini";
  std::ofstream(config) << settings(options.shell);
  std::vector<std::string> arguments{"XDG_RUNTIME_DIR=" + directory_,
                                     "weston",
                                     "--config=" + config,
                                     "--backend=x11-backend.so",
                                     "--socket=" + socket_,
                                     "--width=" + std::to_string(options.width),
                                     "--height=" + std::to_string(options.height),
                                     "--idle-time=0"};
  if (options.xwayland) {
    arguments.push_back("--xwayland");
  }
  // Through env, which runs weston in its own place: the process id stays weston's.
  process_.emplace("env", ChildOptions{.arguments = arguments});
  if (!process_->started()) {
    error_ = process_->error() + " (is weston installed? scripts/ensure-packages.sh)";
    return;
  }
  x11::XConnection x;
  if (!x.connected()) {
    error_ = "no X server on DISPLAY for weston's output";
    return;
  }
  bool ended = false;
  ready_ = x11::waitUntil(
      [&] {
        // A zero wait only asks whether weston has ended. If so, returning true stops the polling
        // at once instead of running out the timeout, and ended marks that as a failure below.
        if (process_->waitForExit(std::chrono::milliseconds(0))) {
          ended = true;
          return true;
        }
        std::error_code ignored;
        if (!std::filesystem::exists(directory_ + "/" + socket_, ignored)) {
          return false;
        }
        // Kept between polls: once the window is found, later rounds don't search for it again.
        if (output_ == 0) {
          output_ = x.findWindow(kOutputTitle).value_or(0);
          if (output_ == 0) {
            return false;
          }
        }
        if (options.xwayland && xwaylandDisplay_.empty()) {
          xwaylandDisplay_ = announcedDisplay(process_->standardError());
          if (xwaylandDisplay_.empty()) {
            return false;
          }
        }
        return true;
      },
      kStartTimeout);
  ready_ = ready_ && !ended;
  if (!ready_) {
    error_ =
        std::string(ended ? "weston ended before it was ready" : "weston was not ready in time") +
        "; it said: " + process_->standardError();
  }
}

Weston::~Weston() {
  // A forked child holds a copy of this object; cleaning up there would remove the directory its
  // parent still uses.
  if (getpid() != owner_) {
    return;
  }
  process_.reset();
  if (!directory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}
