// The full-screen display sizes as an owned list of exactly as many entries as it holds.
#include <engine/engine.h>

namespace {
constexpr int32_t kModeDepth = 32;   // the engine's only frame-buffer depth
constexpr int32_t kNextMode = 0;     // gfxListModes: next entry of the same enumeration
constexpr int32_t kHeightBits = 16;  // a mode is (width << 16) | height
constexpr uint32_t kHeightMask = 0xFFFF;
}  // namespace

ScreenSizeList listDisplayModes() {
  ScreenSizeList list{0, nullptr};
  for (int32_t mode = gfxListModes(kModeDepth); mode != 0; mode = gfxListModes(kNextMode)) {
    const auto bits = static_cast<uint32_t>(mode);
    appendScreenSize(&list, static_cast<int32_t>(bits >> kHeightBits),
                     static_cast<int32_t>(bits & kHeightMask));
  }
  return list;
}

void appendScreenSize(ScreenSizeList* list, int32_t width, int32_t height) {
  if (list == nullptr) return;
  void* grown = list->count == INT32_MAX
                    ? nullptr
                    : rtReallocate(list->sizes, sizeof(ScreenSize) *
                                                    (static_cast<std::size_t>(list->count) + 1));
  // The list keeps its old array and count, so it stays valid for the teardown.
  if (grown == nullptr) {
    rtRaiseError(kRtErrorOutOfMemory, kAppendScreenSizeOutOfMemoryLine, "engine");
  }
  list->sizes = static_cast<ScreenSize*>(grown);
  list->sizes[list->count] = ScreenSize{width, height};
  ++list->count;
}

void freeScreenSizeList(ScreenSizeList* list) {
  if (list == nullptr) return;
  rtFree(list->sizes);
  list->sizes = nullptr;
  list->count = 0;
}
