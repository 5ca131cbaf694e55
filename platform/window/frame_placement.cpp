#include "platform/window/frame_placement.h"

#include <algorithm>

namespace eng {

namespace {

// Rounds towards minus infinity, so that positions left of the picture stay negative.
int64_t floorDivide(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// From picture pixel to source pixel: floor(offset * source / shown).
int32_t sample(int32_t offset, int32_t source, int32_t shown) {
  return static_cast<int32_t>(
      floorDivide(static_cast<int64_t>(offset) * source, static_cast<int64_t>(shown)));
}

// The first picture pixel that shows source pixel i: ceil(i * shown / source).
int64_t firstShowing(int64_t i, int32_t source, int32_t shown) {
  return -floorDivide(-i * shown, source);
}

// The middle of the picture pixels that show source pixel i (the lower one of two).
int32_t middle(int32_t i, int32_t source, int32_t shown) {
  return static_cast<int32_t>(
      (firstShowing(i, source, shown) + firstShowing(int64_t{i} + 1, source, shown) - 1) / 2);
}

}  // namespace

int32_t FramePlacement::frameX(int32_t windowX) const {
  return sample(windowX - x, frameWidth, width);
}

int32_t FramePlacement::frameY(int32_t windowY) const {
  return sample(windowY - y, frameHeight, height);
}

int32_t FramePlacement::windowX(int32_t frame) const {
  return x + middle(frame, frameWidth, width);
}

int32_t FramePlacement::windowY(int32_t frame) const {
  return y + middle(frame, frameHeight, height);
}

FramePlacement placeFrame(int32_t frameWidth, int32_t frameHeight, int32_t windowWidth,
                          int32_t windowHeight) {
  FramePlacement placement{frameWidth, frameHeight, 0, 0, frameWidth, frameHeight};
  const int32_t whole = std::min(windowWidth / frameWidth, windowHeight / frameHeight);
  if (whole >= 2) {
    placement.width = frameWidth * whole;
    placement.height = frameHeight * whole;
  } else if (static_cast<int64_t>(windowWidth) * frameHeight <=
             static_cast<int64_t>(windowHeight) * frameWidth) {
    // The width is the tighter side: it is filled, the height follows the frame's shape.
    placement.width = windowWidth;
    placement.height = std::max<int32_t>(
        1, static_cast<int32_t>(static_cast<int64_t>(frameHeight) * windowWidth / frameWidth));
  } else {
    placement.height = windowHeight;
    placement.width = std::max<int32_t>(
        1, static_cast<int32_t>(static_cast<int64_t>(frameWidth) * windowHeight / frameHeight));
  }
  placement.x = (windowWidth - placement.width) / 2;
  placement.y = (windowHeight - placement.height) / 2;
  return placement;
}

}  // namespace eng
