#include "harness/x11/keyboard_layout.h"

#include <chrono>
#include <thread>

#include "harness/child_process/child_process.h"

namespace x11 {

namespace {

// setxkbmap compiles a key map and loads it: well under a second on a loaded machine.
constexpr auto kSetLimit = std::chrono::seconds(10);
// Clients handle the MappingNotify with their next events: a few event loops' worth.
constexpr auto kSettle = std::chrono::milliseconds(300);

}  // namespace

std::string setKeyboardLayout(const std::string& layout) {
  ChildProcess set("setxkbmap", ChildOptions{.arguments = {"-model", "pc105", "-layout", layout}});
  if (!set.started()) {
    return "setxkbmap: " + set.error() +
           " (is x11-xkb-utils installed? scripts/ensure-packages.sh)";
  }
  const auto end = set.waitForExit(kSetLimit);
  if (!end) {
    return "setxkbmap " + layout + " did not end";
  }
  if (!end->exited || end->status != 0) {
    return "setxkbmap " + layout + ": " + end->describe() + ": " + set.standardError();
  }
  return {};
}

void settleAfterLayoutChange() {
  std::this_thread::sleep_for(kSettle);
}

}  // namespace x11
