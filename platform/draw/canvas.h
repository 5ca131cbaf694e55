// Drawing over a 32-bit frame buffer in memory: what <engine/draw.h> does, without windows,
// locks or threads. Every operation clips at the buffer's edges and returns the pixel rows
// it drew on.
//
// Thread rule: none of its own. The caller serialises the calls and holds whatever lock
// guards the buffer (the frame lock in the front end).
#pragma once

#include <cstdint>

#include <engine/draw.h>
#include <engine/image.h>

#include "platform/window/pixel_rows.h"

namespace eng {

struct Canvas {
  uint32_t* pixels = nullptr;  // width x height, 0x00RRGGBB, no row padding
  int32_t width = 0;
  int32_t height = 0;
};

namespace canvas {

PixelRows clear(const Canvas& canvas, uint32_t colour);
PixelRows pixel(const Canvas& canvas, int32_t x, int32_t y, uint32_t colour);
PixelRows line(const Canvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
               uint32_t colour);
PixelRows rectangle(const Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t colour);
PixelRows filledRectangle(const Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height,
                          uint32_t colour);
PixelRows image(const Canvas& canvas, const Image& image, int32_t sourceX, int32_t sourceY,
                int32_t width, int32_t height, int32_t x, int32_t y, const BlitOptions& options);

}  // namespace canvas

}  // namespace eng
