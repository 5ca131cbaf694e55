/// @file
/// Drawing into the window's frame buffer: clear, pixels, lines, rectangles and images, each
/// clipped at the frame's edges. Coordinates are frame pixels, (0, 0) top left; colours are
/// 0x00RRGGBB (the top byte is ignored).
///
/// Each call marks exactly the pixel rows it drew on as changed, as text output does, so a
/// game that draws only through these calls (and never takes gfxScreenBuffer) keeps the
/// window's exact change tracking: an idle screen shows nothing anew and costs nothing.
///
/// Thread and lock rule, as for printing: the engine's thread only. Outside gfxLock a call
/// takes the lock by itself and its drawing shows at the next refresh; inside (every handler
/// of a main-loop pass) it shows after gfxUnlock. Without a window nothing is drawn.
#pragma once

#include <cstdint>

#include <engine/image.h>

/// Fills the whole frame, text cells and any remainder strip alike. The text cursor stays.
void drawClear(uint32_t colour);

/// The pixel at (x, y).
void drawPixel(int32_t x, int32_t y, uint32_t colour);

/// Both ends included; every pixel is the one nearest the ideal line in the longer direction.
void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);

/// The rectangle width x height pixels from (x, y): its one-pixel outline, or all of it.
/// Width or height <= 0 draws nothing.
///@{
void drawRectangle(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
void drawFilledRectangle(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
///@}

/// Which image pixels drawImage leaves out. A value that names none of these leaves none out,
/// as None.
enum class Transparency : int32_t {
  None,       ///< every pixel is drawn
  ColourKey,  ///< pixels whose colour (low 24 bits) equals the key are left out
  AlphaTest,  ///< pixels whose alpha is below the threshold are left out
};

/// How drawImage and drawImagePart draw an image's pixels.
struct BlitOptions {
  Transparency transparency = Transparency::None;  ///< which pixels are left out
  uint32_t key = 0;                                ///< ColourKey: the colour left out, 0x00RRGGBB
  uint32_t alphaThreshold = 128;                   ///< AlphaTest: lowest alpha drawn, 0 to 255
};

/// The part of image from (sourceX, sourceY), width x height pixels (cut to the image), with
/// its top left at frame pixel (x, y).
void drawImagePart(const Image& image, int32_t sourceX, int32_t sourceY, int32_t width,
                   int32_t height, int32_t x, int32_t y, const BlitOptions& options = {});

/// All of image with its top left at (x, y).
inline void drawImage(const Image& image, int32_t x, int32_t y, const BlitOptions& options = {}) {
  drawImagePart(image, 0, 0, image.width, image.height, x, y, options);
}
