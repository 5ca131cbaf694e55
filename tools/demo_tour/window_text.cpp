/*
 * Fetches pixels over the X connection and hands them to decodeText; without usable pixels the
 * result is no rows.
 */
#include "window_text.h"

#include "text_decode.h"

std::vector<std::string> windowText(x11::XConnection& x, ::Window window) {
  const x11::Rect box = x.geometry(window);
  const std::vector<uint32_t> pixels = x.pixels(window);
  // Size and pixels come from separate calls and may disagree; decodeText gets a bare pointer, so
  // the count must match first.
  if (box.width <= 0 || box.height <= 0 ||
      pixels.size() != static_cast<size_t>(box.width) * static_cast<size_t>(box.height)) {
    return {};
  }
  return decodeText(pixels.data(), box.width, box.height);
}

std::vector<std::string> frameText(x11::XConnection& x, x11::Rect picture, int32_t frameWidth,
                                   int32_t frameHeight) {
  const std::vector<uint32_t> pixels = x.framePixels(picture, frameWidth, frameHeight);
  if (pixels.empty()) {
    return {};
  }
  return decodeText(pixels.data(), frameWidth, frameHeight);
}
