// Whether a window manager runs on the display the window thread uses.
//
// Without one nobody acts on a window's requests to its manager (full screen among them):
// the driver then places and sizes the window itself.
//
// Thread rule: the window thread, after the video subsystem started. windowManagerPresent()
// asks the X server on a short connection of its own, so call it when a window opens, not
// per event; windowFramed() takes one round trip on SDL's connection: call it per change.
#pragma once

struct SDL_Window;

namespace eng::sdl {

// True where there is one, and on every video driver other than X11 (Wayland compositors
// manage every window).
bool windowManagerPresent();

// True while a manager holds the window in a frame of its own (on X11, the window's parent
// is not the root window); always on other video drivers. A window that was framed and is
// no longer was let go by its manager (the manager ended), and nobody acts on its requests
// to be full screen any more.
bool windowFramed(SDL_Window* window);

// Whether the manager publishes the size of the frames it draws (its _NET_SUPPORTED lists
// _NET_FRAME_EXTENTS) and has not yet done so for this window: it has not finished framing
// it. Some (kwin) show a new window before that, at a place they then change. False off X11.
// Thread rule: the window thread; asks over SDL's own connection to the server.
bool frameSizePending(SDL_Window* window);

// Whether the server has the window's inside at (x, y) on the screen now (SDL takes a place
// it asked for as the window's at once). True off X11.
// Thread rule: the window thread; asks over SDL's own connection to the server.
bool insidePlacedAt(SDL_Window* window, int x, int y);

}  // namespace eng::sdl
