// The full-screen display sizes that gfxListModes walks.
#pragma once

#include <SDL_video.h>

#include <cstdint>
#include <vector>

// The depth a display mode counts as: SDL reports 32-bit modes as 24 bits per pixel stored
// in 4 bytes, and those are 32-bit modes to callers. Any thread.
int32_t modeDepth(uint32_t sdlFormat);

// Sizes of the first display's modes at depth, each once, as (width << 16) | height in
// ascending order (by width, then height). Sizes that do not fit that encoding are left out.
// Thread rule: the thread that owns the live SdlVideo.
std::vector<int32_t> listDisplayModes(int32_t depth);

// As listDisplayModes, for when no window (and so no window thread) exists: a short-lived
// thread starts SDL's video, lists the modes and shuts SDL down again, so that every SDL
// call stays on a thread that owns SDL at that moment. Empty without a display.
// Thread rule: the engine's thread, while no window is open.
std::vector<int32_t> listDisplayModesWithoutWindow(int32_t depth);
