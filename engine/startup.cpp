// engineStart: opens the window, centres and hides the pointer, seeds the generator and hands
// control to the game through onInit.
#include <engine/engine.h>

namespace {
constexpr int32_t kWindowDepth = 32;      // bits per pixel of the one frame buffer
constexpr int32_t kWindowPages = 1;       // the engine draws into one page
constexpr int32_t kRefreshRate = 0;       // the display's own rate
constexpr int32_t kPointerHidden = 0;     // gfxSetPointer visibility
constexpr int32_t kKeepPointerClip = -1;  // leave the pointer's confinement as it is
constexpr int32_t kMersenneTwister = 0;   // rtRandomize algorithm
}  // namespace

int32_t engineStart(int32_t width, int32_t height, int32_t fullscreen, int32_t extraFlags) {
  if (initialized != 0) return -1;
  const int32_t flags = fullscreen != 0 ? (extraFlags | WindowFlags::Fullscreen) : extraFlags;
  // The window services, not the result, tell whether a window is open; asking them does not
  // hand the frame buffer out, so the window keeps showing only what changed.
  static_cast<void>(gfxOpenWindow(width, height, kWindowDepth, kWindowPages, flags, kRefreshRate));
  if (gfxWindowIsOpen() == 0) return 0;
  static_cast<void>(gfxSetPointer(rtRoundToInt(width / 2.0), rtRoundToInt(height / 2.0),
                                  kPointerHidden, kKeepPointerClip));
  rtRandomize(rtTimer(), kMersenneTwister);
  // Set before onInit, so a handler calling engineStart again returns at once.
  initialized = -1;
  onInit.invoke();
  return -1;
}

int32_t engineStartWithSize(const ScreenSize& size, int32_t fullscreen, int32_t extraFlags) {
  return engineStart(size.width, size.height, fullscreen, extraFlags);
}
