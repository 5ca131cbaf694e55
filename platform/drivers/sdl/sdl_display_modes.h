// The platform's full-screen display modes, for the front end's gfxListModes.
#pragma once

#include <SDL_video.h>

#include <cstdint>
#include <vector>

#include "platform/window/driver.h"

namespace eng::sdl {

// The depth a display mode counts as: SDL reports 32-bit modes as 24 bits per pixel stored
// in 4 bytes, and those are 32-bit modes to callers. Any thread.
int32_t modeDepth(uint32_t sdlFormat);

// The first display's modes, as SDL lists them.
// Thread rule: the thread that owns the live SdlVideo.
std::vector<DisplayMode> sdlDisplayModes();

// As sdlDisplayModes, for when no window (and so no window thread) exists: a short-lived
// thread starts SDL's video, lists the modes and shuts SDL down again, so that every SDL
// call stays on a thread that owns SDL at that moment. Empty without a display, or when no
// thread can be started.
// Thread rule: the engine's thread, while no window is open.
std::vector<DisplayMode> sdlDisplayModesWithoutWindow();

}  // namespace eng::sdl
