// The scripted driver: no display; the caller feeds events and reads back every call made
// (engine/scripted.h). The minimal driver, and the one to copy for a new platform.
//
// Implemented: open (or a scripted failure), close, the display-mode list a test sets,
// pointer calls recorded, events posted by the test on the engine's thread.
// Not possible without a display: a picture, real input, a window thread (wake does nothing).
#include "platform/drivers/scripted/scripted_driver.h"

#include "platform/drivers/scripted/scripted_audio.h"
#include "platform/window/driver.h"

namespace eng {

namespace {

// The depth the scripted display's modes have, as on common desktops.
constexpr int32_t kModeDepth = 32;

}  // namespace

ScriptedDriver& scriptedDriver() {
  static Immortal<ScriptedDriver> instance;
  return instance.get();
}

Driver& activeDriver() {
  return scriptedDriver();
}

std::string ScriptedDriver::open(const WindowRequest& request, WindowHost& host) {
  if (failNextOpen) {
    failNextOpen = false;
    return "scripted open failure (scripted::failNextOpen)";
  }
  showTitle(request.title);
  host_ = &host;
  // No platform focus here: pads count as focused until a test says otherwise.
  host.input().pads().assumeFocused();
  // The window's first picture, black, as every driver shows it at open.
  host.frameShown();
  return {};
}

void ScriptedDriver::setPointer(const PointerRequest& request) {
  if (request.move) {
    host_->input().pointerPlacedByEngine(request.x, request.y);
  }
}

std::vector<DisplayMode> ScriptedDriver::listModes() {
  std::vector<DisplayMode> listed;
  listed.reserve(modes.size());
  for (const scripted::Mode& mode : modes) {
    listed.push_back({mode.width, mode.height, kModeDepth});
  }
  return listed;
}

void ScriptedDriver::openCalled(int32_t width, int32_t height, int32_t depth, int32_t pages,
                                int32_t flags, int32_t refreshRate) {
  openCalls.push_back({width, height, depth, pages, flags, refreshRate});
}

void ScriptedDriver::pointerCalled(int32_t x, int32_t y, int32_t visibility, int32_t clip) {
  pointerCalls.push_back({x, y, visibility, clip});
}

void ScriptedDriver::unlockCalled(int32_t firstRow, int32_t lastRow) {
  unlockCalls.push_back({firstRow, lastRow});
  if (host_ != nullptr) {
    host_->frameShown();
  }
}

void ScriptedDriver::pollStarting() {
  scriptedAudioPoll();
  if (runGuard != nullptr) runGuard();
  // A copy: the hook may replace itself (setPollHook, reset) while it runs.
  if (const auto hook = pollHook) {
    hook(polls++);
  } else {
    ++polls;
  }
}

void ScriptedDriver::forget() {
  pollHook = nullptr;
  polls = 0;
  failNextOpen = false;
  modes.clear();
  showTitle({});
  openCalls.clear();
  pointerCalls.clear();
  lockCalls = 0;
  unlockCalls.clear();
}

std::string ScriptedDriver::title() const {
  const std::lock_guard lock(titleMutex_);
  return title_;
}

void ScriptedDriver::showTitle(const std::string& shown) {
  const std::lock_guard lock(titleMutex_);
  title_ = shown;
}

}  // namespace eng

// Marks this object as the program's driver; a second driver library defines the same name,
// and the link fails there (driver_guard.h).
ENGINE_DRIVER_DEFINITION(scripted)
