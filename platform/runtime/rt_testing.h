// Test hooks of the runtime services, for the engine's tests and the game-test support.
// Not installed.
#pragma once

#include <cstdint>

namespace eng {

// Lets the next `successes` calls of rtReallocate that allocate succeed and makes every one
// after them fail, until disarmed with a negative value. Freeing never fails.
// When disarmed (the default) the check is one relaxed atomic load. Thread-safe.
void rtFailAllocationsAfter(int64_t successes);

// Reseeds and forgets the last drawn value and any test seed, as at process start
// (rtRandom(0) gives 0 again).
void rtResetRandom();

// Makes the next rtRandomize seed with seed's low 32 bits instead of the value it is given
// (engineStart's seed is the clock's reading), once; a negative seed takes that back.
// Engine's thread, as rtRandomize.
void rtSetTestSeed(int64_t seed);

// Sets what rtTimer reads, so that a game test sees the same times every run: the clock
// stands at seconds and moves only by rtAdvanceTestClock (on any other clock that does
// nothing), and rtSleep on the thread that set it returns at once, so the test runs at CPU
// speed (other threads sleep as ever). rtUseWallClock goes back to the plain wall clock and
// real sleeps (the default). Engine's thread, as rtTimer.
void rtSetTestClock(double seconds);
void rtAdvanceTestClock(double seconds);
void rtUseWallClock();

}  // namespace eng
