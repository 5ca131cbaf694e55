#include "harness/wayland/sway.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness/x11/wait_until.h"

namespace {

// A loaded machine (or a sanitizer build beside it) can take seconds to start sway.
constexpr std::chrono::milliseconds kStartTimeout{10000};
// An IPC command or a screen copy: a few milliseconds, far longer under load.
constexpr std::chrono::milliseconds kCommandTimeout{10000};
// The uid sway runs as in its own user namespace when started as root: any but 0.
constexpr int kNamespaceUser = 1000;

std::string settings(const SwayOptions& options, const std::string& directory) {
  std::ostringstream text;
  text << "output * resolution " << options.width << "x" << options.height << " position 0 0 scale "
       << options.scale << "\n"
       << "default_border none\ndefault_floating_border none\n"
       << "focus_follows_mouse no\nmouse_warping none\n"
       << "gaps inner 0\ngaps outer " << options.outerGaps << "\n"
       << "xwayland " << (options.xwayland ? "enable" : "disable") << "\n";
  if (options.xwayland) {
    // sway hands its Xwayland's display to what it starts.
    text << "exec echo $DISPLAY > " << directory << "/display\n";
  }
  return text.str();
}

// The first file in directory whose name starts with prefix and does not end with
// notSuffix; empty when there is none.
std::string findFile(const std::string& directory, const std::string& prefix,
                     const std::string& notSuffix) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) &&
        !(name.size() >= notSuffix.size() && name.ends_with(notSuffix))) {
      return name;
    }
  }
  return {};
}

// The integer after `"key": ` at or after from; nullopt when there is none before limit.
std::optional<int32_t> numberAfter(const std::string& text, const std::string& key,
                                   std::size_t from) {
  const std::size_t at = text.find("\"" + key + "\": ", from);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  return static_cast<int32_t>(std::strtol(text.c_str() + at + key.size() + 4, nullptr, 10));
}

}  // namespace

Sway::Sway(SwayOptions options) : options_(options), owner_(getpid()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "engine-sway-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot make a runtime directory for sway";
    return;
  }
  directory_ = pattern;
  chmod(directory_.c_str(), 0700);  // the Wayland libraries insist on it
  const std::string config = directory_ + "/config";
  std::ofstream(config) << settings(options, directory_);
  // Not nested in the test's own display, whatever it has.
  std::vector<std::string> arguments{"-u",
                                     "WAYLAND_DISPLAY",
                                     "-u",
                                     "DISPLAY",
                                     "XDG_RUNTIME_DIR=" + directory_,
                                     "HOME=" + directory_,
                                     "WLR_BACKENDS=headless",
                                     "WLR_RENDERER=pixman",
                                     "WLR_LIBINPUT_NO_DEVICES=1"};
  if (geteuid() == 0) {
    // No fork: the process id stays sway's.
    for (const char* word : {"unshare", "--user"}) {
      arguments.emplace_back(word);
    }
    arguments.push_back("--map-user=" + std::to_string(kNamespaceUser));
    arguments.push_back("--map-group=" + std::to_string(kNamespaceUser));
  }
  for (const std::string& word : {std::string("sway"), "--config=" + config}) {
    arguments.push_back(word);
  }
  process_.emplace("env", ChildOptions{.arguments = arguments});
  if (!process_->started()) {
    error_ = process_->error() + " (is sway installed? scripts/ensure-packages.sh)";
    return;
  }
  bool ended = false;
  ready_ = x11::waitUntil(
      [&] {
        if (process_->waitForExit(std::chrono::milliseconds(0))) {
          ended = true;
          return true;
        }
        if (ipc_.empty()) {
          ipc_ = findFile(directory_, "sway-ipc.", ".lock");
          if (ipc_.empty()) return false;
          ipc_ = directory_ + "/" + ipc_;
        }
        const std::string found = findFile(directory_, "wayland-", ".lock");
        if (found.empty()) return false;
        socket_ = found;
        if (options_.xwayland && xwaylandDisplay_.empty()) {
          std::ifstream file(directory_ + "/display");
          std::string line;
          if (!std::getline(file, line) || !line.starts_with(":")) return false;
          xwaylandDisplay_ = line;
        }
        bool ok = false;
        swaymsg({"-t", "get_outputs"}, &ok);
        return ok;
      },
      kStartTimeout);
  ready_ = ready_ && !ended;
  if (!ready_) {
    error_ = std::string(ended ? "sway ended before it was ready" : "sway was not ready in time") +
             "; it said: " + process_->standardError();
  }
}

Sway::~Sway() {
  if (getpid() != owner_) {
    return;
  }
  process_.reset();
  if (!directory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

std::string Sway::swaymsg(const std::vector<std::string>& arguments, bool* ok) {
  std::vector<std::string> words{"-s", ipc_, "-r"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  ChildProcess run("swaymsg", ChildOptions{.arguments = words});
  const std::optional<ChildExit> end = run.waitForExit(kCommandTimeout);
  *ok = end && end->exited && end->status == 0;
  return run.standardOutput();
}

bool Sway::command(const std::string& words) {
  bool ok = false;
  swaymsg({words}, &ok);
  return ok;
}

std::optional<SwayWindow> Sway::window(const std::string& title) {
  bool ok = false;
  const std::string tree = swaymsg({"-t", "get_tree"}, &ok);
  const std::size_t named = tree.find("\"name\": \"" + title + "\"");
  if (!ok || named == std::string::npos) {
    return std::nullopt;
  }
  // A node's rectangle comes before its name, its children after.
  const std::size_t rect = tree.rfind("\"rect\": {", named);
  const std::size_t node = tree.rfind("\"id\": ", named);
  if (rect == std::string::npos || node == std::string::npos || rect < node) {
    return std::nullopt;
  }
  SwayWindow w;
  w.x = numberAfter(tree, "x", rect).value_or(0);
  w.y = numberAfter(tree, "y", rect).value_or(0);
  w.width = numberAfter(tree, "width", rect).value_or(0);
  w.height = numberAfter(tree, "height", rect).value_or(0);
  w.fullscreen = numberAfter(tree, "fullscreen_mode", named).value_or(0) != 0;
  // Its own type: floating_con for a floating window, con for a tiled one.
  w.floating = tree.find("\"type\": \"floating_con\"", node) < named;
  return w;
}

std::vector<uint32_t> Sway::screen() {
  ChildProcess grim(
      "env", ChildOptions{.arguments = {"XDG_RUNTIME_DIR=" + directory_,
                                        "WAYLAND_DISPLAY=" + socket_, "grim", "-t", "ppm", "-"}});
  const std::optional<ChildExit> end = grim.waitForExit(kCommandTimeout);
  if (!end || !end->exited || end->status != 0) {
    return {};
  }
  // P6, width, height, 255, one byte of white space, then RGB.
  const std::string image = grim.standardOutput();
  std::istringstream header(image);
  std::string magic;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  header >> magic >> width >> height >> depth;
  const auto start = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (magic != "P6" || depth != 255 || width != options_.width ||
      image.size() < start + count * 3) {
    return {};
  }
  std::vector<uint32_t> pixels(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(image.data() + start + i * 3);
    pixels[i] = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
  }
  return pixels;
}
