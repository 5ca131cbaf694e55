// Test hooks of the runtime services, for the engine's tests and the game-test support.
// Not installed.
#pragma once

#include <cstdint>

// Lets the next `successes` calls of rtReallocate that allocate succeed and makes every one
// after them fail, until disarmed with a negative value. Freeing never fails.
// When disarmed (the default) the check is one relaxed atomic load. Thread-safe.
void rtFailAllocationsAfter(int64_t successes);

// Reseeds and forgets the last drawn value, as at process start (rtRandom(0) gives 0 again).
void rtResetRandom();

// Sets what rtTimer reads, so that a game test sees the same times every run. Stepped: the
// clock stands at seconds and moves only by rtAdvanceTestClock. Otherwise it runs at the
// wall clock's pace from seconds. rtUseWallClock goes back to the plain wall clock (the
// default). Engine's thread, as rtTimer.
void rtSetTestClock(double seconds, bool stepped);
// Moves a stepped clock on by seconds; does nothing to any other.
void rtAdvanceTestClock(double seconds);
void rtUseWallClock();
