// The one place that copies frame-buffer rows to the SDL window surface, pixel for pixel or
// scaled (frame_placement.h), and sends what changed to the window.
//
// The work is split in two so that the window is sent its picture without the frame buffer
// being held: copy() reads the frame's pixels into the surface, and only it needs the
// frame-buffer lock; show() hands the surface to the window system, which may have to wait
// on the display server.
//
// Thread rule: the window thread only (it owns the surface); copy() with the frame-buffer
// lock held by the window, setSurface() and show() with or without it. Apart from show(), it
// makes no call on a window, so it runs on any software surface.
#pragma once

#include <SDL_rect.h>
#include <SDL_surface.h>
#include <SDL_video.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/window/driver.h"

namespace eng::sdl {

// Rectangles sent per refresh: each is a request to the window system; past this many, the
// rest of the changed rows go as one.
inline constexpr size_t kMaxUpdateRects = 32;

class Presenter {
 public:
  Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // A new surface (first use, size change), owned by whoever made it: filled black, every
  // row to copy (takeRowsToCopy) and the whole surface to send. Returns where the frame of
  // frameWidth x frameHeight shows in it. A null surface (none to be had) means nothing is
  // copied until the next one.
  FramePlacement setSurface(SDL_Surface* surface, int32_t frameWidth, int32_t frameHeight);
  bool hasSurface() const { return surface_ != nullptr; }

  // The window lost its picture (exposed): the next show() sends the whole surface.
  void showAllNext() { sendAll_ = true; }

  // Whether a new surface waits for every frame row, whatever changed.
  bool copiesAll() const { return surface_ != nullptr && copyAll_; }
  // The rows to copy for the changed ones: every row once after a new surface.
  PixelRows takeRowsToCopy(PixelRows changed);

  // Copies the frame rows `rows` (clamped into the frame and the surface) from pixels,
  // frameWidth x frameHeight as given to setSurface, to the surface. Only rows that differ
  // from what the surface shows are copied; they make the rectangles the next show() sends,
  // rows copied by consecutive calls joined as by one.
  void copy(const uint32_t* pixels, PixelRows rows);

  // What the next show() sends: empty when it sends the whole surface or nothing.
  std::span<const SDL_Rect> pendingRects() const { return {rects_.data(), count_}; }
  // Whether the next show() sends the whole surface.
  bool sendsAll() const { return sendAll_; }

  // Sends the copied rows (or the whole surface) to the window the surface belongs to, then
  // forgets them. A picture whose copy stopped part way goes as far as it was copied.
  void show(SDL_Window* window);

 private:
  // Adds surface rows [top, bottom), `width` pixels from the picture's left, to the
  // rectangles: joined to the last one when the frame row before was copied too.
  void addRows(int32_t top, int32_t bottom, int32_t width, bool joined);

  SDL_Surface* surface_ = nullptr;
  FramePlacement placement_;
  bool sameFormat_ = false;  // the surface's pixels are the frame's: rows are plain copies
  bool copyAll_ = false;     // a new surface: every row to copy
  bool sendAll_ = false;     // the whole surface to send
  std::array<SDL_Rect, kMaxUpdateRects> rects_{};
  size_t count_ = 0;      // rectangles of rects_ to send
  int32_t joinRow_ = -1;  // the frame row after the last one copied, while they run on
  // The frame as last copied, row by row, where the surface cannot be compared with the
  // frame itself (scaled or in another pixel format):
  std::vector<uint32_t> shown_;
  std::vector<uint8_t> rowShown_;      // per frame row: shown_ holds it (none after a new surface)
  std::vector<int32_t> sourceColumn_;  // frame column shown by each picture column
  std::vector<int32_t> firstRow_;      // first picture row of each frame row, and the end
  std::vector<uint32_t> scaledRow_;    // one frame row, scaled to the picture's width
};

}  // namespace eng::sdl
