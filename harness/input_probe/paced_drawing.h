// A game paced by gfxFramesShown, as the README recommends, one pass at a time: the input
// table's paced row (tests/support/input_table.h) runs it in the test's own process and in
// the input probe. Each pass holds the frame as the engine's loop does and marks every row
// at the unlock; it fills the frame with pacedColour(k) only in a pass that finds the count
// moved since its drawing k - 1 (its first pass draws).
//
// Thread rule: the engine's thread, with the window open and the frame not held.
#pragma once

#include <algorithm>
#include <cstdint>

#include <engine/gfx.h>

namespace paced_drawing {

// The colour of drawing k: a new one each time, every channel lit, so that a read-back tells
// it from black and from the drawings around it.
constexpr uint32_t colour(int32_t k) {
  return 0x404040u + ((static_cast<uint32_t>(k) * 0x0B1D2Fu) & 0x3F3F3Fu);
}

struct Game {
  uint32_t start = gfxFramesShown();  // the count when the game began
  uint32_t drawnAt = start - 1;       // the count at the last drawing
  int32_t drawn = 0;
  uint32_t lastColour = 0;

  // One pass over a frame of width x height pixels.
  void pass(int32_t width, int32_t height) {
    gfxLock();
    const uint32_t shown = gfxFramesShown();
    if (shown != drawnAt) {
      drawnAt = shown;
      lastColour = colour(drawn++);
      uint32_t* pixels = gfxScreenBuffer();
      std::fill(pixels, pixels + static_cast<int64_t>(width) * height, lastColour);
    }
    gfxUnlock(-1, -1);
  }
};

}  // namespace paced_drawing
