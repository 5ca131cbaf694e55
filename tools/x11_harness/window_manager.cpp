#include "tools/x11_harness/window_manager.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/x11_harness/ewmh.h"
#include "tools/x11_harness/plain_window.h"
#include "tools/x11_harness/wait_until.h"
#include "tools/x11_harness/x_connection.h"

namespace x11 {
namespace {

// A loaded machine (or a sanitizer build beside it) can take seconds to start the manager.
constexpr std::chrono::milliseconds kStartTimeout{10000};
// How long one probe window waits to be framed before another is tried: a running manager
// frames a window in a few milliseconds.
constexpr std::chrono::milliseconds kProbeWait{200};

// What tests rely on (see the header), and the usual bindings for the rest: clicks focus
// and raise, the title bar moves, the frame's buttons do what they show. No plain button
// binding in the Frame context, which covers the client too: openbox would keep those
// presses, and the program under the pointer would never see a left click.
constexpr const char* kSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus>
    <focusNew>yes</focusNew><followMouse>no</followMouse>
    <focusLast>yes</focusLast><underMouse>no</underMouse>
  </focus>
  <placement><policy>Smart</policy><center>yes</center><monitor>Primary</monitor></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout><keepBorder>yes</keepBorder></theme>
  <desktops><number>1</number><firstdesk>1</firstdesk></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>500</doubleClickTime>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
      <mousebind button="Left" action="DoubleClick"><action name="ToggleMaximize"/></mousebind>
    </context>
    <context name="Maximize">
      <mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

// The pid the manager announces on the root; -1 when none.
long announcedPid(XConnection& x) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(x.display(), x.root(), XInternAtom(x.display(), "_OPENBOX_PID", False), 0,
                         1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32 && count == 1) {
      pid = *reinterpret_cast<const long*>(data);
    }
    XFree(data);
  }
  return pid;
}

}  // namespace

WindowManager::WindowManager() : owner_(getpid()) {
  XConnection x;
  if (!x.connected()) {
    error_ = "no X server on DISPLAY for the window manager";
    return;
  }
  if (supportingWmCheck(x)) {
    error_ = "the display has a window manager already";
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "engine-wm-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot make a directory for the window manager's settings";
    return;
  }
  settingsDirectory_ = pattern;
  const std::string settings = settingsDirectory_ + "/rc.xml";
  std::ofstream(settings) << kSettings;
  process_.emplace("openbox",
                   ChildOptions{.arguments = {"--sm-disable", "--config-file", settings}});
  if (!process_->started()) {
    error_ = process_->error() + " (is openbox installed? scripts/ensure-packages.sh)";
    return;
  }
  const pid_t pid = process_->pid();
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  const auto left = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
  };
  bool ended = false;
  const auto running = [&] {
    ended = process_->waitForExit(std::chrono::milliseconds(0)).has_value();
    return !ended;
  };
  bool announced = waitUntil(
      [&] { return running() && supportingWmCheck(x) && announcedPid(x) == pid; }, left());
  // Openbox announces itself before it takes every map request: a window mapped in between
  // stays unmanaged. A probe window that it frames shows that it now manages new windows.
  while (announced && !ready_ && running() && left().count() > 0) {
    const PlainWindow probe(x, "window manager probe", {0, 0, 1, 1});
    ready_ = waitUntil([&] { return frameOf(x, probe.window()) != probe.window(); },
                       std::min(kProbeWait, left()));
  }
  if (!ready_) {
    error_ = std::string(ended ? "openbox ended before it managed the screen"
                               : "openbox did not manage the screen in time") +
             "; it said: " + process_->standardError();
  }
}

WindowManager::~WindowManager() {
  if (getpid() != owner_) {
    return;
  }
  process_.reset();
  if (!settingsDirectory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(settingsDirectory_, ignored);
  }
}

}  // namespace x11
