// Shows the frame in the window's client area with GDI: at 1x, the rows that differ from
// what the window shows (SetDIBitsToDevice); scaled with square pixels (frame_placement.h),
// the whole picture when any row differs (StretchDIBits). It keeps its own copy of what is
// shown, so a repaint (WM_PAINT, a new size) needs neither the frame nor its lock.
//
// Thread rule: the window thread only; draw() while it holds the frame's window lock.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/window/driver.h"

namespace eng::win32 {

class Presenter {
 public:
  Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // The frame's size and the client area's; the placement follows. Nothing drawn.
  void resize(int32_t frameWidth, int32_t frameHeight, int32_t clientWidth, int32_t clientHeight);
  const FramePlacement& placement() const { return placement_; }

  // Copies the rows of pixels (frameWidth x frameHeight) that differ from the shown copy and
  // shows them; every row the first time.
  void draw(HDC dc, const uint32_t* pixels, PixelRows rows);
  // Shows everything again from the copy, the black border included.
  void paintAll(HDC dc);

 private:
  void show(HDC dc, int32_t firstRow, int32_t rowCount);

  FramePlacement placement_;
  int32_t clientWidth_ = 0;
  int32_t clientHeight_ = 0;
  std::vector<uint32_t> shown_;  // what the window shows, frame row after frame row
  bool shownValid_ = false;      // shown_ holds it (false until the first draw)
};

}  // namespace eng::win32
