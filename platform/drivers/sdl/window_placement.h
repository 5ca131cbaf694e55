// Where a new window goes on the screen.
//
// Thread rule: the thread that owns the live SdlVideo (the window thread).
#pragma once

#include <cstdint>

struct SDL_Window;

namespace eng::sdl {

struct WindowPlacement {
  int32_t x = 0;  // the drawing area's top left corner on the screen
  int32_t y = 0;
};

// Centred on the first display, as SDL centres windows; but on an axis where centring would
// put the top left corner before the start of the work area (the window is larger than the
// screen), at the work area's start, so that the corner, where the text begins, shows.
// SDL's own centring when the display's bounds are unknown.
WindowPlacement placeWindow(int32_t width, int32_t height);

// Where a window's drawing area is on the screen and its size.
struct WindowBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const WindowBox&) const = default;
};
// As SDL counts them: its surface, and so the frame's placement in it, follow these.
WindowBox windowBox(SDL_Window* window);
// As the window system has them now. SDL's figures lag behind them, and miss what it learns
// in an order it does not expect (a window manager that ends unframes the window and hands
// it back its own size, while SDL, still counting it full screen, sizes it to the display
// again in its own figures). On X11 the server is asked (a round trip: ask per change, not
// per event); elsewhere SDL's.
WindowBox windowOnScreen(SDL_Window* window);

}  // namespace eng::sdl
