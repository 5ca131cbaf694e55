// The system's monotonic clock, one file per platform (clock_linux.cpp, clock_win32.cpp);
// rtTimer reads it unless a game test set a clock of its own.
//
// Thread rule: any thread.
#pragma once

namespace eng {

// Seconds from the system's monotonic high-resolution counter; only differences mean
// anything.
double wallSeconds();

}  // namespace eng
