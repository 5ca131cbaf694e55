// The SDL2 driver.
//
// Implemented: a window of the frame's size, centred, titled, framed by a window manager or
// not; changed rows shown about every 10 ms and at once after a still spell, at 1x or scaled
// with square pixels; full screen at a mode of the frame's size or scaled on the desktop's,
// by flag, Alt+Enter or maximising (none with NoSwitch); pointer moves, crossings, focus,
// five buttons, double clicks, both wheels, keys as PC set 1 with code page 437 characters,
// the close button; pointer placement, hiding and confinement; the display's modes; with
// WindowFlags::Gamepads, SDL's game controllers (hot-plug, SDL's mapping database) and their
// rumble.
// Not possible here: hiding the pointer outside the window (SDL shows it there).
//
// Everything here runs on the engine's thread; SDL itself is only ever
// called on the window thread (sdl_window_thread.h) or, for display modes while no window
// exists, on a short-lived thread of its own (sdl_display_modes.h); the one exception is the
// window thread's wake-up (WindowThread::wake).
#include <SDL_events.h>
#include <SDL_mouse.h>
#include <SDL_video.h>

#include <optional>

#include "platform/drivers/sdl/pointer_position.h"
#include "platform/drivers/sdl/sdl_display_modes.h"
#include "platform/drivers/sdl/sdl_test_hook.h"
#include "platform/drivers/sdl/sdl_window_thread.h"
#include "platform/drivers/sdl/standard_error_capture.h"
#include "platform/drivers/sdl/window_placement.h"
#include "platform/drivers/sdl/x11/xlib.h"
#include "platform/window/driver.h"

namespace eng::sdl {

namespace {

class SdlDriver final : public Driver {
 public:
  SdlDriver() = default;

  std::string open(const WindowRequest& request, WindowHost& host) override {
    host_ = &host;
    // The engine's one line says why an open failed; what the video driver's libraries
    // wrote meanwhile goes into it instead of lines of their own.
    StandardErrorCapture capture;
    const std::string error =
        window_.open({request.width, request.height, request.flags, request.title}, host);
    const std::string said = capture.end();
    if (error.empty()) {
      StandardErrorCapture::passOn(said);
      return error;
    }
    const std::string line = StandardErrorCapture::asOneLine(said);
    return line.empty() ? error : error + " (the video driver said: " + line + ")";
  }

  void close() override { window_.close(); }

  void setPointer(const PointerRequest& request) override {
    window_.call([&](SDL_Window* window) {
      // The compositor's pointer stays where the user has it (see pointer_position.h).
      if (request.move && !pointerOwnedByCompositor()) {
        // Frame pixels to the window's: the frame may be shown scaled.
        const FramePlacement& placement = window_.placement();
        const int toX = placement.windowX(request.x);
        const int toY = placement.windowY(request.y);
        const WindowBox box = windowOnScreen(window);
        // Only the X server says where the pointer is (and SDL warps it only there): off
        // X11 the input rules are told nothing, and the pointer's own arrival enters.
        // Where it is already, the warp moves nothing and nothing will report it. The input
        // rules are the window side's; this task runs there, its posts kept.
        if (const std::optional<ScreenPoint> at = xlib::pointer(window)) {
          if (at->x != box.x + toX || at->y != box.y + toY) {
            host_->input().pointerPlacedByEngine(request.x, request.y);
          } else {
            host_->input().pointerPlacedByEngineWhereItIs(request.x, request.y, at->x, at->y);
          }
        }
        SDL_WarpMouseInWindow(window, toX, toY);
      }
      // A hidden cursor is hidden over the window only: SDL shows it elsewhere.
      SDL_ShowCursor(request.visible ? SDL_ENABLE : SDL_DISABLE);
      if (request.clip >= 0) {
        SDL_SetWindowMouseGrab(window, request.clip > 0 ? SDL_TRUE : SDL_FALSE);
      }
    });
  }

  std::vector<DisplayMode> listModes() override {
    std::vector<DisplayMode> modes;
    if (!window_.call([&](SDL_Window*) { modes = sdlDisplayModes(); })) {
      modes = sdlDisplayModesWithoutWindow();
    }
    return modes;
  }

  void wake() override { window_.wake(); }

  void setTitle(const std::string& title) override {
    window_.call([&](SDL_Window* window) {
      SDL_SetWindowTitle(window, title.c_str());
      xlib::showTitle(window, title);
    });
  }

  bool rumble(int32_t handle, int32_t low, int32_t high, int32_t milliseconds) override {
    return window_.rumble(handle, low, high, milliseconds);
  }

  bool onWindowThread() const override { return window_.isWindowThread(); }

  // The test hook (sdl_test_hook.h).
  bool runOnWindowThread(const std::function<void()>& task) {
    return window_.call([&](SDL_Window*) { task(); });
  }

  void endingElsewhere() override {
    window_.abandonRequests();
    StandardErrorCapture::passOn(StandardErrorCapture::endActive());
  }

 private:
  WindowThread window_;
  WindowHost* host_ = nullptr;  // set by open, before the window thread starts
};

}  // namespace

}  // namespace eng::sdl

namespace eng {

namespace {

sdl::SdlDriver& sdlDriver() {
  static Immortal<sdl::SdlDriver> instance;
  return instance.get();
}

}  // namespace

Driver& activeDriver() {
  return sdlDriver();
}

bool sdl::runOnWindowThread(const std::function<void()>& task) {
  return sdlDriver().runOnWindowThread(task);
}

}  // namespace eng

ENGINE_DRIVER_DEFINITION(sdl)

#if defined(__SANITIZE_ADDRESS__)
// Leak checking: SDL starts libdbus (screen saver, input methods) and leaves its one-time
// allocations behind at SDL_Quit, on purpose, since other libraries may share it. SDL's
// PulseAudio back end leaves one block of libpulse's behind (88 bytes) when it closes a
// device it played on. And in a program that keeps the C locale (as games do), X11's
// conversion of a title with characters beyond ASCII keeps its converted copy, a few bytes
// per title set. Only those are exempt; it lives here because every program with a window
// links this file. The list of suppressions used is not printed: a program's standard error
// carries only real reports.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libX11.so\nleak:libpulse.so\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

#if defined(__SANITIZE_THREAD__)
// Race checking: SDL's PulseAudio back end uses libpulse on its audio thread and on its
// thread that watches for devices, and the checker takes their reads of the server's socket
// inside libpulse for a race; no engine code is on either side. On Wayland SDL draws through
// Mesa's software GL, whose own rendering threads share its fences with the thread that made
// them; there too no engine code is on either side. Only races inside libpulse and inside
// Mesa's software driver are exempt.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpulsecommon\nrace:libpulse.so\nrace:swrast_dri.so\n";
}
#endif
