#include "platform/drivers/sdl/sdl_video.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

#include "platform/drivers/sdl/sdl_subsystems.h"

namespace eng::sdl {

namespace {

// Drivers that succeed without any display ("evdev" is the dummy display with evdev input).
bool isHeadlessDriver(std::string_view name) {
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

// Without either variable the Wayland client library has no socket to try, and says so on
// standard error itself, which would add a second, stray line to the reason we print.
bool waylandUnreachable(std::string_view name) {
  return name == "wayland" && std::getenv("WAYLAND_DISPLAY") == nullptr &&
         std::getenv("XDG_RUNTIME_DIR") == nullptr;
}

std::string describeFailure(std::string_view driver, std::string_view error) {
  // SDL's reason usually names the driver already ("x11 not available").
  if (error.substr(0, driver.size()) == driver) {
    return std::string(error);
  }
  return std::string(driver) + ": " + std::string(error.empty() ? "failed" : error);
}

// Two clicks count as a double click within this time (ms), as on common desktops.
constexpr const char* kDoubleClickTimeMs = "500";
// ... and this many pixels of each other, so a shaky hand still double-clicks.
constexpr const char* kDoubleClickRadius = "4";

void setHints() {
  // The process ends only through the engine: SDL must not turn a signal or the last
  // window closing into a quit of its own.
  eng::sdl_subsystems::setProcessHints();
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A full-screen window stays when it loses the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The click that activates the window is a click, as on every driver: SDL would drop one
  // that comes within a few milliseconds of the focus, which makes it depend on timing.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, kDoubleClickTimeMs);
  SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, kDoubleClickRadius);
  // Wayland lets no client move the pointer. SDL would fake a warp with relative mode, which
  // hides the pointer's leaving and reports made-up motion: the warp does nothing instead.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
  // Nor can a client change the output's mode: SDL would offer the frame's size as one and
  // stretch the window to the output. Only the desktop's size is offered, so full screen
  // shows the frame scaled by the engine with square pixels, as without a matching mode.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_MODE_EMULATION, "0");
}

// After the video subsystem started: how the window surface is made, which SDL reads when
// the first window asks for one. Under X11 it is the window system's own image, since a
// renderer on software OpenGL costs far more when idle. The Wayland driver has no surface of
// its own and gives none unless SDL may make it through a renderer.
void chooseSurfacePath() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, onWayland() ? "1" : "0");
}

}  // namespace

SdlVideo::SdlVideo() {
  // The sound may start or stop SDL's audio meanwhile, on another thread.
  const auto hold = eng::sdl_subsystems::hold();
  setHints();
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if (named != nullptr && *named != '\0') {
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!ok_) {
      error_ = std::string("video driver \"") + named + "\": " + SDL_GetError();
    } else {
      chooseSurfacePath();
    }
    return;
  }
  std::string reasons;
  const int drivers = SDL_GetNumVideoDrivers();
  for (int i = 0; i < drivers && !ok_; ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (name == nullptr || isHeadlessDriver(name)) {
      continue;
    }
    std::string failure;
    if (waylandUnreachable(name)) {
      failure = "wayland: neither WAYLAND_DISPLAY nor XDG_RUNTIME_DIR is set";
    } else {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        ok_ = true;
        chooseSurfacePath();
        break;
      }
      failure = describeFailure(name, SDL_GetError());
    }
    reasons += (reasons.empty() ? "" : "; ") + failure;
  }
  if (!ok_) {
    const char* display = std::getenv("DISPLAY");
    error_ = std::string("no display available (DISPLAY=") +
             (display != nullptr ? "\"" + std::string(display) + "\"" : "unset") + "; " +
             (reasons.empty() ? std::string("no video driver") : reasons) + ")";
  }
}

bool onWayland() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::string_view(driver) == "wayland";
}

SdlVideo::~SdlVideo() {
  const auto hold = eng::sdl_subsystems::hold();
  // SDL as a whole goes only when the sound has let go of it too.
  eng::sdl_subsystems::stop(SDL_INIT_VIDEO);
}

}  // namespace eng::sdl
