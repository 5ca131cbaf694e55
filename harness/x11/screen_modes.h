// The screen's display modes, through RandR. Xvfb offers only the size it started with; a
// test adds the modes it needs, as a monitor would list them, and watches full screen
// switch between them.
//
//   x11::addScreenMode(x, 640, 480);     // before the program under test starts SDL
//   x11::currentScreenSize(x);           // {640, 480} while a 640 x 480 mode is in use
//
// Thread rule: that of the connection.
#pragma once

#include <cstdint>

#include "harness/x11/x_connection.h"

namespace x11 {

// Adds a mode of width x height (about 60 Hz) to the screen's first output; false when the
// server has no RandR or refuses.
bool addScreenMode(XConnection& x, int32_t width, int32_t height);

// The screen's size as the server has it now: a mode switch changes it, and the
// connection's own figures (screenSize) are those of the time it connected.
Point currentScreenSize(XConnection& x);

}  // namespace x11
