// A stand-in for the window services' text layer: records what the runtime writes to file 0.
// Test thread only.
#pragma once

#include <cstdint>
#include <string>

namespace fake_text {

// Forgets the bytes written and sets the columns gfxTextColumns reports (0: no window).
void reset(int32_t columns);

// Every byte passed to gfxWriteText since the last reset.
const std::string& written();

}  // namespace fake_text
