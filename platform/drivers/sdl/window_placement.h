// Where a new window goes on the screen.
//
// Thread rule: the thread that owns the live SdlVideo (the window thread).
#pragma once

#include <cstdint>

struct SDL_Window;

struct WindowPlacement {
  int32_t x = 0;  // the drawing area's top left corner on the screen
  int32_t y = 0;
};

// Centred on the first display, as SDL centres windows; but on an axis where centring would
// put the top left corner before the start of the work area (the window is larger than the
// screen), at the work area's start, so that the corner, where the text begins, shows.
// SDL's own centring when the display's bounds are unknown.
WindowPlacement placeWindow(int32_t width, int32_t height);

// Where a window's drawing area is on the screen now, and its size, as SDL knows them.
struct WindowBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
WindowBox windowBox(SDL_Window* window);
