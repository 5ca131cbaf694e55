#include "platform/drivers/win32/win32_presenter.h"

#include <algorithm>
#include <cstring>

namespace eng::win32 {

namespace {

// Frame pixels are 0x00RRGGBB words: in memory B, G, R, 0, a 32-bit DIB as it is.
BITMAPINFO frameBitmap(int32_t width, int32_t rows) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -rows;  // top-down: the first row is the top one
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace

void Presenter::resize(int32_t frameWidth, int32_t frameHeight, int32_t clientWidth,
                       int32_t clientHeight) {
  clientWidth_ = std::max(clientWidth, 1);
  clientHeight_ = std::max(clientHeight, 1);
  placement_ = placeFrame(frameWidth, frameHeight, clientWidth_, clientHeight_);
  const size_t size = static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight);
  if (shown_.size() != size) {
    shown_.assign(size, 0);
    shownValid_ = false;
    copyAll_ = true;
    runs_.clear();
  }
}

void Presenter::showRows(HDC dc, int32_t firstRow, int32_t rowCount) {
  const int32_t width = placement_.frameWidth;
  if (placement_.identity()) {
    const BITMAPINFO info = frameBitmap(width, rowCount);
    SetDIBitsToDevice(dc, 0, firstRow, static_cast<DWORD>(width), static_cast<DWORD>(rowCount), 0,
                      0, 0, static_cast<UINT>(rowCount),
                      shown_.data() + static_cast<size_t>(firstRow) * width, &info, DIB_RGB_COLORS);
    return;
  }
  // Scaled, every picture pixel from one frame pixel: no smoothing, as on the other drivers.
  const BITMAPINFO info = frameBitmap(width, placement_.frameHeight);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, placement_.x, placement_.y, placement_.width, placement_.height, 0, 0, width,
                placement_.frameHeight, shown_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

PixelRows Presenter::takeRowsToCopy(PixelRows changed) {
  if (!copyAll_) return changed;
  copyAll_ = false;
  // The copy's rows are taken whether or not they differ: the first show paints them all.
  shownValid_ = true;
  paintAllNext_ = true;
  return {0, placement_.frameHeight - 1};
}

void Presenter::copy(const uint32_t* pixels, PixelRows rows) {
  const int32_t width = placement_.frameWidth;
  const int32_t height = placement_.frameHeight;
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  const int32_t first = std::max(rows.first, 0);
  const int32_t last = std::min(rows.last, height - 1);
  if (rows.empty() || first > last) return;
  const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
  for (int32_t y = first; y <= last; ++y) {
    const uint32_t* from = pixels + static_cast<size_t>(y) * width;
    uint32_t* seen = shown_.data() + static_cast<size_t>(y) * width;
    // The engine marks every row on each pass; most are unchanged, and only runs of
    // changed rows go to the window.
    if (std::memcmp(from, seen, rowBytes) == 0) continue;
    std::memcpy(seen, from, rowBytes);
    if (!runs_.empty() && runs_.back().first + runs_.back().count == y) {
      ++runs_.back().count;
    } else {
      runs_.push_back({y, 1});
    }
  }
}

void Presenter::show(HDC dc) {
  if (paintAllNext_) {
    paintAll(dc);
  } else if (placement_.identity()) {
    for (const Run& run : runs_) showRows(dc, run.first, run.count);
  } else if (!runs_.empty()) {
    showRows(dc, 0, placement_.frameHeight);
  }
  paintAllNext_ = false;
  runs_.clear();
}

void Presenter::paintAll(HDC dc) {
  const FramePlacement& p = placement_;
  const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  if (!p.identity() || !shownValid_) {
    // The border around the picture: above, below, left and right of it.
    const RECT parts[] = {{0, 0, clientWidth_, p.y},
                          {0, p.y + p.height, clientWidth_, clientHeight_},
                          {0, p.y, p.x, p.y + p.height},
                          {p.x + p.width, p.y, clientWidth_, p.y + p.height}};
    for (const RECT& part : parts) {
      if (part.right > part.left && part.bottom > part.top) FillRect(dc, &part, black);
    }
  }
  if (shownValid_) {
    showRows(dc, 0, p.frameHeight);
  } else {
    const RECT picture{p.x, p.y, p.x + p.width, p.y + p.height};
    FillRect(dc, &picture, black);
  }
}

}  // namespace eng::win32
