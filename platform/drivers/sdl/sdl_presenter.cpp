#include "platform/drivers/sdl/sdl_presenter.h"

#include <SDL_pixels.h>

#include <algorithm>
#include <cstring>

namespace eng::sdl {

namespace {

// The frame buffer's pixels: 0x00RRGGBB in 32 bits.
constexpr uint32_t kFrameFormat = SDL_PIXELFORMAT_RGB888;

}  // namespace

FramePlacement Presenter::setSurface(SDL_Surface* surface, int32_t frameWidth,
                                     int32_t frameHeight) {
  surface_ = surface;
  if (surface_ == nullptr) {
    return placement_;
  }
  SDL_FillRect(surface_, nullptr, 0);
  placement_ = placeFrame(frameWidth, frameHeight, surface_->w, surface_->h);
  sameFormat_ = surface_->format->format == kFrameFormat;
  copyAll_ = true;
  sendAll_ = true;
  count_ = 0;
  joinRow_ = -1;
  if (!placement_.identity() || !sameFormat_) {
    shown_.resize(static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight));
    rowShown_.assign(static_cast<size_t>(frameHeight), 0);
  }
  if (!placement_.identity()) {
    sourceColumn_.resize(static_cast<size_t>(placement_.width));
    for (int32_t i = 0; i < placement_.width; ++i) {
      sourceColumn_[static_cast<size_t>(i)] = placement_.frameX(placement_.x + i);
    }
    // firstRow_[y] is the first picture row showing frame row y; the next one's ends it.
    firstRow_.assign(static_cast<size_t>(frameHeight) + 1, placement_.height);
    int32_t row = 0;
    for (int32_t j = 0; j < placement_.height; ++j) {
      for (const int32_t source = placement_.frameY(placement_.y + j); row <= source; ++row) {
        firstRow_[static_cast<size_t>(row)] = j;
      }
    }
    scaledRow_.resize(static_cast<size_t>(placement_.width));
  }
  return placement_;
}

PixelRows Presenter::takeRowsToCopy(PixelRows changed) {
  if (!copiesAll()) {
    return changed;
  }
  copyAll_ = false;
  return {0, placement_.frameHeight - 1};
}

void Presenter::copy(const uint32_t* pixels, PixelRows rows) {
  if (surface_ == nullptr || pixels == nullptr) {
    return;
  }
  const bool identity = placement_.identity();
  const int32_t frameWidth = placement_.frameWidth;
  // Pixel for pixel the frame may be a pixel narrower or shorter than the surface, never
  // wider; scaled, the picture lies inside the surface by construction.
  const int32_t lineWidth = identity ? std::min(frameWidth, surface_->w) : placement_.width;
  const int32_t first = std::max(rows.first, 0);
  const int32_t last = std::min({rows.last, placement_.frameHeight - 1,
                                 identity ? surface_->h - 1 : placement_.frameHeight - 1});
  if (first > last || lineWidth <= 0) {
    return;
  }
  const bool mustLock = SDL_MUSTLOCK(surface_);
  if (mustLock && SDL_LockSurface(surface_) != 0) {
    return;
  }
  // The surface holds the frame's own pixels: it is compared with the frame directly. Else
  // the frame as last copied is kept to compare with.
  const bool direct = identity && sameFormat_;
  const size_t rowBytes = static_cast<size_t>(frameWidth) * sizeof(uint32_t);
  const size_t lineBytes = static_cast<size_t>(lineWidth) * sizeof(uint32_t);
  const int bytesPerPixel = surface_->format->BytesPerPixel;
  uint8_t* const target = static_cast<uint8_t*>(surface_->pixels);
  // Rows copied by the call before, up to the row before this one, run on into these.
  bool joined = first == joinRow_;
  joinRow_ = -1;
  for (int32_t y = first; y <= last; ++y) {
    const uint32_t* from = pixels + static_cast<size_t>(y) * frameWidth;
    if (direct) {
      uint8_t* to = target + static_cast<size_t>(y) * surface_->pitch;
      if (std::memcmp(from, to, lineBytes) == 0) {
        joined = false;
        continue;
      }
      std::memcpy(to, from, lineBytes);
      addRows(y, y + 1, lineWidth, joined);
      joined = true;
      joinRow_ = y + 1;
      continue;
    }
    uint32_t* seen = shown_.data() + static_cast<size_t>(y) * frameWidth;
    uint8_t& valid = rowShown_[static_cast<size_t>(y)];
    if (valid != 0 && std::memcmp(from, seen, rowBytes) == 0) {
      joined = false;
      continue;
    }
    valid = 1;
    std::memcpy(seen, from, rowBytes);
    const int32_t top = identity ? y : placement_.y + firstRow_[static_cast<size_t>(y)];
    const int32_t bottom = identity ? y + 1 : placement_.y + firstRow_[static_cast<size_t>(y) + 1];
    if (top >= bottom) {
      if (joined) joinRow_ = y + 1;
      continue;  // shrunk: this row is not shown
    }
    const uint32_t* line = from;
    if (!identity) {
      for (size_t i = 0; i < scaledRow_.size(); ++i) {
        scaledRow_[i] = from[sourceColumn_[i]];
      }
      line = scaledRow_.data();
    }
    for (int32_t r = top; r < bottom; ++r) {
      uint8_t* to = target + static_cast<size_t>(r) * surface_->pitch +
                    static_cast<size_t>(placement_.x) * bytesPerPixel;
      if (sameFormat_) {
        std::memcpy(to, line, lineBytes);
      } else {
        SDL_ConvertPixels(lineWidth, 1, kFrameFormat, line, lineWidth * 4, surface_->format->format,
                          to, surface_->pitch);
      }
    }
    addRows(top, bottom, lineWidth, joined);
    joined = true;
    joinRow_ = y + 1;
  }
  if (mustLock) {
    SDL_UnlockSurface(surface_);
  }
}

void Presenter::addRows(int32_t top, int32_t bottom, int32_t width, bool joined) {
  if (count_ > 0 && (joined || count_ == kMaxUpdateRects)) {
    // Joined, or out of rectangles: the last one stretches over the rows between.
    SDL_Rect& rect = rects_[count_ - 1];
    const int32_t from = std::min(rect.y, top);
    rect.h = std::max(rect.y + rect.h, bottom) - from;
    rect.y = from;
    return;
  }
  rects_[count_++] = {placement_.x, top, width, bottom - top};
}

void Presenter::show(SDL_Window* window) {
  if (sendAll_) {
    SDL_UpdateWindowSurface(window);
  } else if (count_ > 0) {
    SDL_UpdateWindowSurfaceRects(window, rects_.data(), static_cast<int>(count_));
  }
  sendAll_ = false;
  count_ = 0;
  joinRow_ = -1;
}

}  // namespace eng::sdl
