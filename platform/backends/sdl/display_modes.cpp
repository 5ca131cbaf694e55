/*
 * Turns SDL's modes for display 0 into a sorted list of packed sizes, either on the calling thread
 * or on a short-lived one that starts SDL's video itself.
 */
#include "display_modes.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

#include "sdl_video.h"

namespace {

// (width << 16) | height must stay a positive int32: width fits in 15 bits, height in 16.
constexpr int32_t kMaxListedWidth = 0x7FFF;
constexpr int32_t kMaxListedHeight = 0xFFFF;

}  // namespace

int32_t modeDepth(uint32_t sdlFormat) {
  const int32_t bits = SDL_BITSPERPIXEL(sdlFormat);
  if (bits == 24 && SDL_BYTESPERPIXEL(sdlFormat) == 4) {
    return 32;
  }
  return bits;
}

std::vector<int32_t> listDisplayModes(int32_t depth) {
  std::vector<int32_t> sizes;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(0, i, &mode) != 0 || modeDepth(mode.format) != depth) {
      continue;
    }
    if (mode.w <= 0 || mode.h <= 0 || mode.w > kMaxListedWidth || mode.h > kMaxListedHeight) {
      continue;
    }
    // 1920 x 1080 becomes 1920 * 65536 + 1080 = 125830200.
    sizes.push_back((mode.w << 16) | mode.h);
  }
  std::sort(sizes.begin(), sizes.end());
  // unique drops only equal neighbours, so it needs the sort; modes differing only in refresh rate
  // merge here.
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

std::vector<int32_t> listDisplayModesWithoutWindow(int32_t depth) {
  std::vector<int32_t> sizes;
  std::jthread lister([&sizes, depth] {
    const SdlVideo video;
    if (video.ok()) {
      sizes = listDisplayModes(depth);
    }
  });
  // The lister writes sizes by reference, so it must finish before sizes is returned.
  lister.join();
  return sizes;
}
