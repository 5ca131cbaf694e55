// The front end seen from inside, for drivers and tests that need more than the game's gfx*
// calls give (the scripted driver reads the frame back for tests). Games never include it.
//
// Thread rule: the engine's thread.
#pragma once

#include <cstdint>

#include "platform/window/driver.h"
#include "platform/window/frame_buffer.h"

namespace window_services {

// The frame, whether or not a window is open (no pixels then). Reading it does not count as
// handing the buffer to game code, so change tracking stays exact.
const FrameBuffer& frame();

// The front end as drivers see it; a driver with no window side (scripted) posts through
// it at any time, window open or not.
WindowHost& host();

// Back to the state at process start: the window closed as the exit step closes it (driver
// closed, frame freed), no events waiting, no display-mode list being walked.
void reset();

// Events waiting now.
int32_t pendingEvents();

}  // namespace window_services
