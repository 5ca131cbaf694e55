// Where the frame shows in a window of another size (full screen on the desktop's mode, a
// maximised or enlarged window), and how positions map between the two. The same for every
// driver that scales: the frame keeps square pixels, is centred, and the rest is black.
//
// The scale is the largest whole factor that fits. When none above 1 does, the frame is
// fitted exactly instead (a fractional factor, larger or smaller than 1, the same on both
// axes up to a pixel), so that the frame still fills the window as far as its shape allows:
// 640 x 480 on 1920 x 1080 shows at 2x (1280 x 960), on 1024 x 768 at 1.6x (1024 x 768).
//
// Screen pixel sx shows frame column floor((sx - x) * frameWidth / width): nearest-neighbour
// sampling, and the same rule maps a pointer position back, so what is under the pointer is
// what the game is told. Positions in the black border map outside the frame (negative left
// of or above it), as positions outside a window do.
//
// Thread rule: plain values, no state; any thread.
#pragma once

#include <cstdint>

namespace eng {

struct FramePlacement {
  int32_t frameWidth = 0;  // the frame, in its own pixels
  int32_t frameHeight = 0;
  int32_t x = 0;  // the frame's picture in the window, in window pixels
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  bool operator==(const FramePlacement&) const = default;

  // The frame shown pixel for pixel at the window's top left (the window is its size).
  bool identity() const { return x == 0 && y == 0 && width == frameWidth && height == frameHeight; }

  // Window pixel to frame pixel (either axis), by the sampling rule above.
  int32_t frameX(int32_t windowX) const;
  int32_t frameY(int32_t windowY) const;
  // Frame pixel to the window pixel at the middle of those that show it: where a pointer
  // placed on that frame pixel goes. At scales of 1 and more it maps back to that pixel.
  int32_t windowX(int32_t frameX) const;
  int32_t windowY(int32_t frameY) const;
};

// The frame's placement in a window of windowWidth x windowHeight; a window of the frame's
// own size gives the identity. Sizes must be positive.
FramePlacement placeFrame(int32_t frameWidth, int32_t frameHeight, int32_t windowWidth,
                          int32_t windowHeight);

}  // namespace eng
