/*
 * Fetches pixels through the connection and passes them with their dimensions to eng::decodeText;
 * the waiting loop repeats the window read afresh each round.
 */
#include "harness/x11/window_text.h"

#include <thread>

#include "platform/text/text_decode.h"

namespace {

// Between reads of a window still changing: the window thread refreshes about every 10 ms.
constexpr std::chrono::milliseconds kReadInterval{10};

}  // namespace

std::vector<std::string> windowText(x11::XConnection& x, ::Window window) {
  const x11::Rect box = x.geometry(window);
  const std::vector<uint32_t> pixels = x.pixels(window);
  // pixels() asks for the geometry again, so a resize between the two calls can leave a count that
  // doesn't fit box (640 x 480 needs 307200).
  if (box.width <= 0 || box.height <= 0 ||
      pixels.size() != static_cast<size_t>(box.width) * static_cast<size_t>(box.height)) {
    return {};
  }
  return eng::decodeText(pixels.data(), box.width, box.height);
}

std::vector<std::string> frameText(x11::XConnection& x, x11::Rect picture, int32_t frameWidth,
                                   int32_t frameHeight) {
  const std::vector<uint32_t> pixels = x.framePixels(picture, frameWidth, frameHeight);
  // A non-empty result holds exactly frameWidth x frameHeight pixels, so this check is enough.
  if (pixels.empty()) {
    return {};
  }
  return eng::decodeText(pixels.data(), frameWidth, frameHeight);
}

std::vector<std::string> waitForText(
    x11::XConnection& x, ::Window window,
    const std::function<bool(const std::vector<std::string>&)>& done,
    std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::vector<std::string> text = windowText(x, window);
    // done runs before the clock is checked, so even a zero timeout gets one read.
    if (done(text) || std::chrono::steady_clock::now() >= deadline) {
      return text;
    }
    std::this_thread::sleep_for(kReadInterval);
  }
}
