// Shows the frame in the window's client area with GDI: at 1x, the rows that differ from
// what the window shows (SetDIBitsToDevice); scaled with square pixels (frame_placement.h),
// the whole picture when any row differs (StretchDIBits). It keeps its own copy of what is
// shown, so a repaint (WM_PAINT, a new size) needs neither the frame nor its lock.
//
// The work is split in two so that GDI, which may wait on the display server (Wine's goes
// to the X server), is never called with the frame buffer held: copy() compares the frame's
// rows with the copy and takes those that differ, and only it needs the frame-buffer lock;
// show() hands what copy() took to GDI.
//
// Thread rule: the window thread only; copy() while it holds the frame's window lock.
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

  // The rows to copy for the changed ones: every row until the copy first holds the frame.
  PixelRows takeRowsToCopy(PixelRows changed);
  // Copies the rows of pixels (frameWidth x frameHeight) that differ from the shown copy
  // into it; the next show() shows them. Rows copied by consecutive calls join as by one.
  void copy(const uint32_t* pixels, PixelRows rows);
  // Shows what copy() took since the last show(); the first time the whole client area.
  void show(HDC dc);
  // Shows everything again from the copy, the black border included.
  void paintAll(HDC dc);

 private:
  struct Run {
    int32_t first;
    int32_t count;
  };
  void showRows(HDC dc, int32_t firstRow, int32_t rowCount);

  FramePlacement placement_;
  int32_t clientWidth_ = 0;
  int32_t clientHeight_ = 0;
  std::vector<uint32_t> shown_;  // what the window shows, frame row after frame row
  bool shownValid_ = false;      // shown_ holds the frame (false until the first copy of all)
  bool copyAll_ = true;          // the next copy takes every row
  bool paintAllNext_ = false;    // the next show() paints the whole client area
  std::vector<Run> runs_;        // copied rows that the next show() shows
};

}  // namespace eng::win32
