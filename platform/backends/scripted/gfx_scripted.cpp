// The gfx* operations over the scripted state: no display, no window thread.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>

#include "gfx.h"
#include "rt.h"
#include "scripted.h"
#include "scripted_state.h"

using scripted::State;
using scripted::state;

namespace {

// (width << 16) | height must stay a positive int32, so a listed width fits in 15 bits.
constexpr int32_t kMaxListedWidth = 0x7FFF;
constexpr int32_t kMaxListedHeight = 0xFFFF;
// The only depth with display modes, as on the real back-end's desktops.
constexpr int32_t kModeDepth = 32;

void closeAtExit() {
  scripted::closeWindow(state());
}

}  // namespace

int32_t gfxOpenWindow(int32_t width, int32_t height, int32_t depth, int32_t pages, int32_t flags,
                      int32_t refreshRate) {
  State& s = state();
  s.openCalls.push_back({width, height, depth, pages, flags, refreshRate});
  if (s.failNextOpen) {
    s.failNextOpen = false;
    return scripted::kErrorOpenFailed;
  }
  if (width <= 0 || height <= 0 || width > scripted::kMaxWindowSide ||
      height > scripted::kMaxWindowSide) {
    return scripted::kErrorBadSize;
  }
  if (s.open) {
    return scripted::kErrorAlreadyOpen;
  }
  try {
    s.frame.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kTextPaper);
  } catch (const std::bad_alloc&) {
    s.frame = {};
    return scripted::kErrorOpenFailed;
  }
  s.width = width;
  s.height = height;
  s.text.emplace(s.frame.data(), width, height);
  s.locked = false;
  s.open = true;
  // The window closes before static destructors of anything constructed before the first
  // open (the engine's state), as the real window does at process exit.
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(closeAtExit); });
  rtResetPrintColumn();
  return 0;
}

uint32_t* gfxScreenBuffer() {
  State& s = state();
  return s.open ? s.frame.data() : nullptr;
}

void gfxLock() {
  State& s = state();
  if (!s.open || s.locked) {
    return;
  }
  s.locked = true;
  ++s.lockCalls;
}

void gfxUnlock(int32_t firstRow, int32_t lastRow) {
  State& s = state();
  if (!s.open || !s.locked) {
    return;
  }
  const int32_t lastPixelRow = s.height - 1;
  firstRow = firstRow < 0 ? 0 : std::min(firstRow, lastPixelRow);
  lastRow = lastRow < 0 ? lastPixelRow : std::min(lastRow, lastPixelRow);
  s.unlockCalls.push_back({firstRow, lastRow});
  s.locked = false;
}

int32_t gfxPollEvent(InputEvent* event) {
  State& s = state();
  // A copy: the hook may replace itself (setPollHook, reset) while it runs.
  if (const auto hook = s.pollHook) {
    hook(s.polls++);
  } else {
    ++s.polls;
  }
  if (!s.open || event == nullptr) {
    return 0;
  }
  return s.events.poll(event) ? -1 : 0;
}

int32_t gfxSetPointer(int32_t x, int32_t y, int32_t visibility, int32_t clip) {
  State& s = state();
  s.pointerCalls.push_back({x, y, visibility, clip});
  return s.open ? 0 : scripted::kErrorNoWindow;
}

int32_t gfxListModes(int32_t depth) {
  State& s = state();
  if (depth < 0) {
    return 0;
  }
  if (depth > 0) {
    s.listedModes.clear();
    s.nextListedMode = 0;
    if (depth == kModeDepth) {
      std::vector<scripted::Mode> modes;
      std::copy_if(s.modes.begin(), s.modes.end(), std::back_inserter(modes), [](auto m) {
        return m.width > 0 && m.height > 0 && m.width <= kMaxListedWidth &&
               m.height <= kMaxListedHeight;
      });
      for (const scripted::Mode& m : modes) {
        s.listedModes.push_back((m.width << 16) | m.height);
      }
      // The encoding orders by width, then height.
      std::sort(s.listedModes.begin(), s.listedModes.end());
      s.listedModes.erase(std::unique(s.listedModes.begin(), s.listedModes.end()),
                          s.listedModes.end());
    }
  }
  if (s.nextListedMode >= s.listedModes.size()) {
    return 0;
  }
  return s.listedModes[s.nextListedMode++];
}

void gfxWriteText(std::string_view bytes) {
  State& s = state();
  if (!s.open) {
    return;
  }
  // Nothing refreshes here, so the rows text changes need no marking; the lock text output
  // takes for itself is not one of the caller's lock calls and is not recorded.
  s.text->write(bytes);
}

int32_t gfxTextColumns() {
  const State& s = state();
  return s.open ? s.text->columns() : 0;
}
