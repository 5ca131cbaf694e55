// Whether a window manager runs on the display the window thread uses.
//
// Without one nobody acts on a window's requests to its manager (full screen among them):
// the driver then places and sizes the window itself.
//
// Thread rule: the window thread, after the video subsystem started; it asks the X server
// once per call (its own short connection), so call it when a window opens, not per event.
#pragma once

// True where there is one, and on every video driver other than X11 (Wayland compositors
// manage every window).
bool windowManagerPresent();
