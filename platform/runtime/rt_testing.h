// Test hooks of the runtime services, for the engine's tests and for games' own tests.
#pragma once

#include <cstdint>

// Lets the next `successes` calls of rtReallocate that allocate succeed and makes every one
// after them fail, until disarmed with a negative value. Freeing never fails.
// When disarmed (the default) the check is one relaxed atomic load. Thread-safe.
void rtFailAllocationsAfter(int64_t successes);

// Reseeds and forgets the last drawn value, as at process start (rtRandom(0) gives 0 again).
void rtResetRandom();
