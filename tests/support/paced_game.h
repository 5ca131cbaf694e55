// The input table's paced game (Action::PacedDrawing, harness/input_probe/paced_drawing.h)
// for runners whose game is the test's own process.
//
// Thread rule: the engine's thread (the test's), with the window open and the frame not held.
#pragma once

#include <cstdint>
#include <functional>

#include "tests/support/input_table.h"

namespace input_table {

// Draws `drawings` frames, or as many as come in a bound of time, a pass a millisecond as the
// engine's loop sleeps; then lets the window show the last one and reads it back with
// windowShows (the frame's centre pixel as the platform shows it, 0x00RRGGBB). between runs
// after every pass (a Windows test pumps its own windows' messages there).
Paced runPacedGame(int32_t drawings, uint32_t shownAtOpen,
                   const std::function<uint32_t()>& windowShows,
                   const std::function<void()>& between = {});

}  // namespace input_table
