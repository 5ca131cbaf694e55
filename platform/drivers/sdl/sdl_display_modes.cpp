#include "platform/drivers/sdl/sdl_display_modes.h"

#include <SDL.h>

#include <system_error>
#include <thread>

#include "platform/drivers/sdl/sdl_video.h"
#include "platform/drivers/sdl/standard_error_capture.h"

namespace eng::sdl {

int32_t modeDepth(uint32_t sdlFormat) {
  const int32_t bits = SDL_BITSPERPIXEL(sdlFormat);
  if (bits == 24 && SDL_BYTESPERPIXEL(sdlFormat) == 4) {
    return 32;
  }
  return bits;
}

std::vector<DisplayMode> sdlDisplayModes() {
  std::vector<DisplayMode> modes;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) == 0) {
      modes.push_back({mode.w, mode.h, modeDepth(mode.format)});
    }
  }
  return modes;
}

std::vector<DisplayMode> sdlDisplayModesWithoutWindow() {
  std::vector<DisplayMode> modes;
  // Listing without a display reports nothing but an empty list: the video driver's own
  // complaints about the missing display are not passed on then.
  StandardErrorCapture capture;
  try {
    std::jthread lister([&modes] {
      const SdlVideo video;
      if (video.ok()) {
        modes = sdlDisplayModes();
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: no modes, as without a display.
  }
  const std::string said = capture.end();
  if (!modes.empty()) {
    StandardErrorCapture::passOn(said);
  }
  return modes;
}

}  // namespace eng::sdl
