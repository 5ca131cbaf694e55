/*
 * Works out a new window's corner one axis at a time from the display's bounds, and reads an
 * existing window's box from the X server, or from SDL where that gives no answer.
 */
#include "platform/drivers/sdl/window_placement.h"

#include <SDL_video.h>

#include "platform/drivers/sdl/x11/xlib.h"

namespace eng::sdl {

namespace {

// The display SDL centres new windows on.
constexpr int kFirstDisplay = 0;

int32_t placeOnAxis(int32_t displayStart, int32_t displayLength, int32_t workStart,
                    int32_t length) {
  // On a display from 0 to 800 with the work area from 30, a length of 1000 centres at -100 and is
  // moved to 30, while 600 stays at 100.
  const int32_t centred = displayStart + (displayLength - length) / 2;
  return centred < workStart ? workStart : centred;
}

}  // namespace

WindowPlacement placeWindow(int32_t width, int32_t height) {
  SDL_Rect display{};
  if (SDL_GetDisplayBounds(kFirstDisplay, &display) != 0) {
    return {static_cast<int32_t>(SDL_WINDOWPOS_CENTERED),
            static_cast<int32_t>(SDL_WINDOWPOS_CENTERED)};
  }
  SDL_Rect work = display;
  if (SDL_GetDisplayUsableBounds(kFirstDisplay, &work) != 0) {
    // With no work area known, an oversized window starts at the display's own edge.
    work = display;
  }
  return {placeOnAxis(display.x, display.w, work.x, width),
          placeOnAxis(display.y, display.h, work.y, height)};
}

WindowBox windowBox(SDL_Window* window) {
  WindowBox box;
  SDL_GetWindowPosition(window, &box.x, &box.y);
  SDL_GetWindowSize(window, &box.width, &box.height);
  return box;
}

WindowBox windowOnScreen(SDL_Window* window) {
  if (const std::optional<WindowBox> asked = xlib::onScreen(window)) {
    return *asked;
  }
  return windowBox(window);
}

}  // namespace eng::sdl
