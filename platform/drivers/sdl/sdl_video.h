// Owners of SDL's video subsystem and of the window.
//
// Thread rule: an SdlVideo and every handle made while it lives belong to the one thread
// that created it (the window thread, or the short-lived thread that lists display modes
// when no window is open); only one SdlVideo exists at a time in the process.
#pragma once

#include <SDL_video.h>

#include <memory>
#include <string>

namespace eng::sdl {

class SdlVideo {
 public:
  // Sets the process-wide hints (no signal handlers, no quit on the last window closing),
  // starts the video subsystem, then chooses the window surface's path for its driver (the
  // window system's image under X11, a renderer where that is the only one, on Wayland). Without
  // SDL_VIDEODRIVER naming one, the "offscreen" and "dummy" drivers are refused: they
  // "open" windows nobody sees, so with no display there must be no window.
  SdlVideo();
  // Stops the video subsystem, and SDL entirely unless the sound still uses it.
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  bool ok() const { return ok_; }
  // Why the video subsystem did not start, SDL's reasons included; empty when it did.
  const std::string& error() const { return error_; }

 private:
  bool ok_ = false;
  std::string error_;
};

// True while SDL's Wayland driver runs: no client moves the pointer there (a warp does
// nothing), and SDL never learns where its window is (it says 0, 0).
// Thread rule: any thread that may call SDL while the video subsystem runs.
bool onWayland();

struct SdlWindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
using SdlWindowHandle = std::unique_ptr<SDL_Window, SdlWindowDeleter>;

}  // namespace eng::sdl
