// The sound front end seen from inside, for drivers and tests that need more than the
// game's audio* calls (the scripted driver's reset). Games never include it.
//
// Thread rule: the engine's thread.
#pragma once

#include <cstdint>

namespace eng::audio_services {

// Back to the state at process start: the output closed, master volume 1.
void reset();

// Voices playing now (0 when closed).
int32_t voicesPlaying();

}  // namespace eng::audio_services
