// The system's sleep, one file per platform (sleep_linux.cpp, sleep_win32.cpp,
// sleep_web.cpp); rtSleep calls it unless a game test's stepped clock stands still.
//
// Thread rule: any thread, no lock.
#pragma once

#include <cstdint>

namespace eng {

// Sleeps ms (> 0) milliseconds.
void sleepMilliseconds(int32_t ms);

}  // namespace eng
