// Where the pointer is on the screen, now.
//
// SDL's own answers are kept from earlier: its position within the window is the one it
// last saw, measured from where the window was then, and on X11 its global position is
// cached until raw input arrives. After the window moves under a still pointer (placed by
// a window manager, switched to or from full screen) neither says where the pointer is; on
// X11 the server is asked instead.
//
// Thread rule: the window thread, which owns the window and SDL's connection.
#pragma once

#include <SDL_video.h>

#include <optional>

namespace eng::sdl {

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// The pointer's screen position; SDL's global one where the server cannot be asked.
ScreenPoint pointerPosition(SDL_Window* window);

// Whether a Wayland compositor owns the pointer: on SDL's Wayland driver, and for an X
// client of Xwayland (asked of the server once per process). No warp moves it there, and only SDL's
// own crossings are true: the position asked of the window system is the last one it saw over the
// window.
bool pointerOwnedByCompositor();

}  // namespace eng::sdl
