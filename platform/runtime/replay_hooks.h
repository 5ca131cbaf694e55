// What a replay needs of the runtime: every clock reading, and the seed the generator got.
// The recorder keeps them; a replay gives its own readings back.
//
// Thread rule: the engine's thread, as rtTimer and rtRandomize.
#pragma once

#include <cstdint>

namespace eng {

// Sees every rtTimer reading (after a test's clock, if one is set) and returns what rtTimer
// gives instead. Null (the default) costs one test a reading.
using ClockTap = double (*)(double reading);
void rtSetClockTap(ClockTap tap);
// The clock as rtTimer reads it before the tap: for a driver that keeps time beside the game
// (the scripted sound device), whose readings are no part of the game's play.
double rtClockUntapped();

// While set, rtSleep returns at once: a replay runs its passes as fast as they go, since the
// time the game sees is the recording's. Reading it is one relaxed atomic load; any thread.
void rtSkipSleeps(bool skip);
bool rtSleepsSkipped();

// The 32-bit word the generator was last seeded with.
uint32_t rtLastSeed();

}  // namespace eng
