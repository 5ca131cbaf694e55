#include "harness/x11/window_manager.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "harness/x11/ewmh.h"
#include "harness/x11/plain_window.h"
#include "harness/x11/wait_until.h"
#include "harness/x11/x_connection.h"
#include "harness/x11/xtest_input.h"

namespace x11 {
namespace {

// A loaded machine (or a sanitizer build beside it) can take seconds to start the manager.
constexpr std::chrono::milliseconds kStartTimeout{10000};
// A manager that has not ended this long after SIGTERM is killed.
constexpr std::chrono::milliseconds kStopTimeout{5000};
// How long a probe window waits to be framed before another is tried: a running manager
// frames a window in a few milliseconds.
constexpr std::chrono::milliseconds kProbeWait{200};

// Openbox: what tests rely on (see the header), and the usual bindings for the rest: clicks
// focus and raise, the title bar moves, the frame's buttons do what they show. No plain button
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
    <keybind key="A-Tab"><action name="NextWindow"><dialog>no</dialog><finalactions>
      <action name="Focus"/><action name="Raise"/></finalactions></action></keybind>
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

// Fluxbox: its resources, with the key and menu files beside them (written there).
constexpr const char* kFluxboxInit = R"(session.screen0.toolbar.visible: false
session.screen0.slit.autoHide: true
session.screen0.workspaces: 1
session.screen0.focusModel: ClickFocus
session.screen0.focusNewWindows: true
session.screen0.edgeSnapThreshold: 0
session.screen0.windowPlacement: RowSmartPlacement
session.screen0.defaultDeco: NORMAL
session.screen0.rootCommand:
)";
// Fluxbox restores a wallpaper at start through fbsetbg, which, finding no setter program,
// opens a message window of its own (a stray window, and a process nobody ends): a
// do-nothing fbsetbg comes first on the manager's PATH.
constexpr const char* kFluxboxWallpaperSetter = "#!/bin/sh\nexit 0\n";
constexpr const char* kFluxboxKeys = R"(OnWindow Mouse1 :MacroCmd {Focus} {Raise}
OnTitlebar Mouse1 :MacroCmd {Focus} {Raise} {ActivateTab}
OnTitlebar Move1 :StartMoving
Mod1 F4 :Close
)";

// IceWM: its preferences; no task bar, click to focus, new windows focused, and none of its
// own status windows (the workspace's name at start, a place during moves) over the screen.
constexpr const char* kIcewmPreferences = R"(ShowTaskBar=0
ShowWorkspaceStatus=0
ShowMoveSizeStatus=0
ClickToFocus=1
FocusOnMap=1
FocusOnAppRaise=1
RequestFocusOnAppRaise=1
RaiseOnClickClient=1
EdgeResistance=0
WorkspaceNames=" 1 "
KeyWinClose="Alt+F4"
)";

// i3: no bar; Alt+Enter kept as i3's own (its default setup starts a terminal there), and the
// IPC socket in the settings directory, which goes with it.
constexpr const char* kI3Config = R"(font pango:monospace 8
focus_follows_mouse no
mouse_warping none
focus_on_window_activation focus
bindsym Mod1+Return nop
bindsym Mod1+F4 kill
)";

// KWin: compositing off (no GPU here, and it would only slow the pictures), its own Breeze
// frames, one desktop, click to focus, every new window focused (no focus-stealing
// prevention), no snapping and no screen-edge actions.
constexpr const char* kKwinSettings = R"([Compositing]
Enabled=false

[Desktops]
Number=1
Rows=1

[Windows]
FocusPolicy=ClickToFocus
FocusStealingPreventionLevel=0
BorderSnapZone=0
WindowSnapZone=0
CenterSnapZone=0
ElectricBorders=0
ElectricBorderMaximize=false
ElectricBorderTiling=false

[org.kde.kdecoration2]
library=org.kde.breeze
)";
// A session bus that starts no services by itself: the harness starts xfwm4's settings
// daemon and kwin's shortcut daemon on it, and nothing else runs.
constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@DIR@</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/>
  </policy>
</busconfig>
)";
// How long the bus may take to print its address.
constexpr std::chrono::milliseconds kBusTimeout{5000};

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

// Whether some other client holds the key Alt+F4 on the root (kwin's shortcut daemon, once
// kwin has told it its bindings): a grab of our own is refused then. Tried and let go with
// the server held, so the probe never keeps the daemon from its own grab.
bool closeKeyTaken(XConnection& x) {
  Display* display = x.display();
  const int keycode = XKeysymToKeycode(display, XK_F4);
  XGrabServer(display);
  const uint64_t before = x.errorCount();
  XGrabKey(display, keycode, Mod1Mask, x.root(), False, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  const bool refused = x.errorCount() != before;
  if (!refused) {
    XUngrabKey(display, keycode, Mod1Mask, x.root());
  }
  XUngrabServer(display);
  XSync(display, False);
  return refused;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

// Every process below pid, children before their own children; read from /proc.
std::vector<pid_t> descendantsOf(pid_t pid) {
  std::vector<pid_t> found;
  std::error_code ignored;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child = 0; children >> child;) {
      found.push_back(child);
    }
  }
  for (size_t i = 0, direct = found.size(); i < direct; ++i) {
    const std::vector<pid_t> below = descendantsOf(found[i]);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

// Whether pid is gone or only waits to be reaped (by its parent, which the harness is not).
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) {
    return true;
  }
  const size_t name = line.rfind(')');
  return name == std::string::npos || line.substr(name + 2, 1) == "Z";
}

// Ends processes that a manager started (the harness did not start them itself), each by
// its id: SIGTERM, then SIGKILL for those still there.
void endAll(const std::vector<pid_t>& pids, std::chrono::milliseconds timeout) {
  for (const pid_t pid : pids) {
    ::kill(pid, SIGTERM);
  }
  waitUntil([&] { return std::all_of(pids.begin(), pids.end(), ended); }, timeout);
  for (const pid_t pid : pids) {
    if (!ended(pid)) {
      ::kill(pid, SIGKILL);
    }
  }
}

}  // namespace

const char* managerName(Manager kind) {
  switch (kind) {
    case Manager::Openbox:
      return "openbox";
    case Manager::Xfwm4:
      return "xfwm4";
    case Manager::Icewm:
      return "icewm";
    case Manager::Fluxbox:
      return "fluxbox";
    case Manager::I3:
      return "i3";
    case Manager::Kwin:
      return "kwin_x11";
    case Manager::LateActivating:
    case Manager::ActivatingWhenAsked:
      return "late_manager";
  }
  return "?";
}

std::string WindowManager::startBus() {
  const std::string config = settingsDirectory_ + "/bus.conf";
  std::string text = kBusConfig;
  text.replace(text.find("@DIR@"), 5, settingsDirectory_);
  writeFile(config, text);
  bus_.emplace("dbus-daemon", ChildOptions{.pipeOutput = true,
                                           .arguments = {"--config-file=" + config, "--nofork",
                                                         "--print-address"}});
  if (!bus_->started()) {
    error_ = bus_->error() + " (is dbus-daemon installed? scripts/ensure-packages.sh)";
    return {};
  }
  // The address is one line; read until its end or the time is up.
  std::string address;
  const int fd = bus_->outputPipe();
  const auto deadline = std::chrono::steady_clock::now() + kBusTimeout;
  while (address.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 50) <= 0) {
      continue;
    }
    char chunk[256];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) {
      break;
    }
    address.append(chunk, static_cast<size_t>(got));
  }
  const size_t end = address.find('\n');
  if (end == std::string::npos) {
    error_ =
        std::string("the session bus for ") + managerName(kind_) +
        " printed no address (is dbus-daemon installed? scripts/ensure-packages.sh); it said: " +
        bus_->standardError();
    return {};
  }
  return address.substr(0, end);
}

bool WindowManager::startXfconf(const std::string& address) {
  // Where Debian puts xfwm4's settings daemon (under the architecture's library folder).
  std::error_code ignored;
  std::string daemon;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", ignored)) {
    const auto candidate = entry.path() / "xfce4/xfconf/xfconfd";
    if (std::filesystem::exists(candidate, ignored)) {
      daemon = candidate.string();
    }
  }
  if (daemon.empty()) {
    error_ = "no xfconfd for xfwm4's settings (is xfconf installed? scripts/ensure-packages.sh)";
    return false;
  }
  settings_.emplace(
      "env", ChildOptions{
                 .arguments = {"DBUS_SESSION_BUS_ADDRESS=" + address, "HOME=" + settingsDirectory_,
                               "XDG_CONFIG_HOME=" + settingsDirectory_ + "/config", daemon}});
  if (!settings_->started()) {
    error_ = "xfconfd: " + settings_->error();
    return false;
  }
  return true;
}

std::vector<std::string> WindowManager::commandLine() {
  const std::string& dir = settingsDirectory_;
  // Through env, which runs the manager in its own place: the process id stays the
  // manager's, and only the manager sees these variables.
  std::vector<std::string> command{"env", "HOME=" + dir, "XDG_CONFIG_HOME=" + dir + "/config",
                                   "XDG_CACHE_HOME=" + dir + "/cache", "NO_AT_BRIDGE=1"};
  switch (kind_) {
    case Manager::Openbox:
      writeFile(dir + "/rc.xml", kSettings);
      command.insert(command.end(), {"openbox", "--sm-disable", "--config-file", dir + "/rc.xml"});
      break;
    case Manager::Xfwm4: {
      const std::string address = startBus();
      if (address.empty() || !startXfconf(address)) {
        return {};
      }
      command.insert(command.end(), {"DBUS_SESSION_BUS_ADDRESS=" + address, "SESSION_MANAGER=",
                                     "xfwm4", "--compositor=off", "--sm-client-disable"});
      break;
    }
    case Manager::Icewm:
      writeFile(dir + "/preferences", kIcewmPreferences);
      command.insert(command.end(), {"ICEWM_PRIVCFG=" + dir, "icewm"});
      break;
    case Manager::Fluxbox:
      writeFile(dir + "/keys", kFluxboxKeys);
      writeFile(dir + "/init", std::string(kFluxboxInit) + "session.keyFile: " + dir +
                                   "/keys\nsession.menuFile: " + dir + "/menu\n");
      writeFile(dir + "/menu", "[begin] (menu)\n[end]\n");
      std::filesystem::create_directory(dir + "/bin");
      writeFile(dir + "/bin/fbsetbg", kFluxboxWallpaperSetter);
      std::filesystem::permissions(dir + "/bin/fbsetbg", std::filesystem::perms::owner_all);
      command.push_back("PATH=" + dir + "/bin:" +
                        (std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin"));
      command.insert(command.end(), {"fluxbox", "-no-slit", "-no-toolbar", "-rc", dir + "/init"});
      break;
    case Manager::I3:
      writeFile(dir + "/i3.conf", std::string(kI3Config) + "ipc-socket " + dir + "/ipc\n");
      command.insert(command.end(), {"i3", "-c", dir + "/i3.conf"});
      break;
    case Manager::Kwin: {
      const std::string address = startBus();
      if (address.empty()) {
        return {};
      }
      writeFile(dir + "/config/kwinrc", kKwinSettings);
      // KWIN_COMPOSE=N keeps it from trying OpenGL at all; Qt on X11 whatever the session.
      const std::vector<std::string> environment{"HOME=" + dir,
                                                 "XDG_CONFIG_HOME=" + dir + "/config",
                                                 "XDG_CACHE_HOME=" + dir + "/cache",
                                                 "XDG_RUNTIME_DIR=" + dir + "/runtime",
                                                 "DBUS_SESSION_BUS_ADDRESS=" + address,
                                                 "SESSION_MANAGER=",
                                                 "QT_QPA_PLATFORM=xcb",
                                                 "WAYLAND_DISPLAY="};
      std::vector<std::string> shortcuts = environment;
      shortcuts.push_back("kglobalaccel5");
      settings_.emplace("env", ChildOptions{.arguments = shortcuts});
      if (!settings_->started()) {
        error_ = "kglobalaccel5: " + settings_->error();
        return {};
      }
      command.insert(command.end(), environment.begin(), environment.end());
      command.insert(command.end(), {"KWIN_COMPOSE=N", "kwin_x11"});
      break;
    }
    case Manager::LateActivating:
      command.insert(command.end(),
                     {ENGINE_LATE_MANAGER, "--activate-after", std::to_string(kLateActivationMs)});
      break;
    case Manager::ActivatingWhenAsked:
      command.insert(command.end(), {ENGINE_LATE_MANAGER, "--activate-when-asked"});
      break;
  }
  return command;
}

WindowManager::WindowManager(Manager kind) : kind_(kind), owner_(getpid()) {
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
  if (kind_ == Manager::Kwin) {
    // The server tells every client that the keyboard changed when keys first come from the
    // test's input device rather than its own, and kwin's shortcut daemon then gives up
    // its key grabs and takes them again: a key pressed in between (a test's first Alt+F4)
    // would reach the window. The change happens here, before the daemon runs.
    XTestInput(x).tap(XK_Shift_L);
  }
  for (const char* sub : {"/config", "/cache", "/runtime"}) {
    std::filesystem::create_directory(settingsDirectory_ + sub);
  }
  std::filesystem::permissions(settingsDirectory_ + "/runtime", std::filesystem::perms::owner_all);
  std::vector<std::string> command = commandLine();
  if (command.empty()) {
    return;
  }
  const std::string program = command.front();
  command.erase(command.begin());
  process_.emplace(program, ChildOptions{.arguments = command});
  if (!process_->started()) {
    error_ = process_->error() + " (is " + managerName(kind_) +
             " installed? scripts/ensure-packages.sh)";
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
      [&] {
        return running() && supportingWmCheck(x) &&
               (kind_ != Manager::Openbox || announcedPid(x) == pid);
      },
      left());
  // A manager announces itself before it takes every map request: a window mapped in
  // between stays unmanaged, and another is tried. A probe window that it frames and shows
  // proves that it now manages new windows. A framed probe goes only once it is shown, and
  // ready waits for the manager to let go of it: fluxbox, given a window destroyed between
  // its framing and its showing, keeps it on its list for good and ignores the next window
  // of that id, which the next connection's first window gets.
  while (announced && !ready_ && running() && left().count() > 0) {
    std::optional<PlainWindow> probe(std::in_place, x, "window manager probe", Rect{0, 0, 1, 1});
    const ::Window id = probe->window();
    const auto mapped = std::chrono::steady_clock::now();
    waitUntil(
        [&] {
          const bool framed = frameOf(x, id) != id;
          ready_ = framed && x.isMapped(id);
          const bool missed = !framed && std::chrono::steady_clock::now() - mapped > kProbeWait;
          return ready_ || missed || !running();
        },
        left());
    probe.reset();
    if (ready_) {
      ready_ = waitUntil(
          [&] {
            const std::vector<::Window> managed = clientList(x);
            return std::find(managed.begin(), managed.end(), id) == managed.end();
          },
          left());
    }
  }
  // kwin's key bindings come through its shortcut daemon, in their own time.
  if (ready_ && kind_ == Manager::Kwin) {
    ready_ = waitUntil([&] { return running() && closeKeyTaken(x); }, left());
    if (!ready_ && !ended) {
      error_ = "kwin's shortcut daemon never took Alt+F4; it said: " + settings_->standardError();
      return;
    }
  }
  if (!ready_) {
    error_ =
        std::string(managerName(kind_)) +
        (ended ? " ended before it managed the screen" : " did not manage the screen in time") +
        "; it said: " + process_->standardError();
  }
}

void WindowManager::stop() {
  if (!process_ || !process_->started()) {
    return;
  }
  const std::vector<pid_t> helpers = descendantsOf(process_->pid());
  ::kill(process_->pid(), SIGTERM);
  if (!process_->waitForExit(kStopTimeout)) {
    process_->kill();
  }
  endAll(helpers, kStopTimeout);
}

WindowManager::~WindowManager() {
  if (getpid() != owner_) {
    return;
  }
  const std::vector<pid_t> helpers =
      process_ ? descendantsOf(process_->pid()) : std::vector<pid_t>{};
  process_.reset();
  endAll(helpers, kStopTimeout);
  settings_.reset();
  bus_.reset();
  if (!settingsDirectory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(settingsDirectory_, ignored);
  }
}

}  // namespace x11
