// The gfx* operations of the SDL2 back-end. Everything here runs on the engine's thread;
// SDL itself is only ever called on the window thread (window_thread.h) or, for display
// modes while no window exists, on a short-lived thread of its own (display_modes.h); the
// one exception is the window thread's wake-up (WindowThread::wake).
#include <SDL_events.h>
#include <SDL_mouse.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "display_modes.h"
#include "event_queue.h"
#include "frame_buffer.h"
#include "gfx.h"
#include "immortal.h"
#include "rt.h"
#include "text_layer.h"
#include "window_thread.h"

namespace {

// Error codes of gfxOpenWindow and gfxSetPointer.
constexpr int32_t kErrorBadArgument = 1;
constexpr int32_t kErrorAlreadyOpen = 2;
constexpr int32_t kErrorOpenFailed = 3;
constexpr int32_t kErrorNoWindow = 4;

// The frame buffer is always 32 bits per pixel; other depths are refused.
constexpr int32_t kFrameDepth = 32;
// Exit status when the display goes away under the window: what the X library exits with.
constexpr int kLostDisplayStatus = 1;
// X servers and SDL surfaces refuse windows larger than this on a side.
constexpr int32_t kMaxWindowSide = 16384;

// The process's window services. Never destroyed (immortal.h).
struct Backend {
  Backend() = default;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // Engine's thread. Closes the window and ends its thread; the frame-buffer lock may be
  // held for good (the process ending inside a pass) and does not stop it.
  void close() {
    if (window.isWindowThread()) {
      // The process is ending on the window thread itself: the X library does that when the
      // connection to the server is lost. The engine's thread goes on running its pass, so
      // the rest of the exit sequence would tear the engine down under it. End at once, with
      // the status the X library asked for.
      std::_Exit(kLostDisplayStatus);
    }
    window.close();
    text.reset();
    frame.release();
    open = false;
  }

  FrameBuffer frame;
  EventQueue events;
  WindowThread window{frame, events};
  std::optional<TextLayer> text;
  bool open = false;

  std::vector<int32_t> listedModes;  // the list gfxListModes walks
  size_t nextListedMode = 0;
};

Backend& backend() {
  static Immortal<Backend> instance;
  return instance.get();
}

void closeAtExit() {
  backend().close();
}

int32_t clampInto(int32_t value, int32_t size) {
  return std::clamp(value, 0, size - 1);
}

}  // namespace

int32_t gfxOpenWindow(int32_t width, int32_t height, int32_t depth, int32_t pages, int32_t flags,
                      int32_t refreshRate) {
  (void)pages;        // one page is all there is
  (void)refreshRate;  // the display's own rate
  if (width <= 0 || height <= 0 || width > kMaxWindowSide || height > kMaxWindowSide ||
      depth != kFrameDepth) {
    return kErrorBadArgument;
  }
  Backend& b = backend();
  if (b.open) {
    return kErrorAlreadyOpen;
  }
  if (!b.frame.allocate(width, height)) {
    std::fprintf(stderr, "%s: the window could not be opened: out of memory for %d x %d pixels\n",
                 rtProgramName().c_str(), width, height);
    return kErrorOpenFailed;
  }
  b.events.clear();
  const std::string error = b.window.open({width, height, flags, rtProgramName()});
  if (!error.empty()) {
    b.frame.release();
    std::fprintf(stderr, "%s: the window could not be opened: %s\n", rtProgramName().c_str(),
                 error.c_str());
    return kErrorOpenFailed;
  }
  b.text.emplace(b.frame.pixels(), width, height);
  b.open = true;
  // Registered after the engine's teardown, so it runs before it.
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(closeAtExit); });
  rtResetPrintColumn();
  return 0;
}

uint32_t* gfxScreenBuffer() {
  Backend& b = backend();
  return b.open ? b.frame.pixels() : nullptr;
}

void gfxLock() {
  Backend& b = backend();
  if (b.open) {
    b.frame.lockForEngine();
  }
}

void gfxUnlock(int32_t firstRow, int32_t lastRow) {
  Backend& b = backend();
  if (!b.open) {
    return;
  }
  const int32_t lastPixelRow = b.frame.height() - 1;
  if (b.frame.unlockForEngine(
          {firstRow < 0 ? 0 : firstRow, lastRow < 0 ? lastPixelRow : lastRow})) {
    b.window.wake();
  }
}

int32_t gfxPollEvent(InputEvent* event) {
  Backend& b = backend();
  if (!b.open || event == nullptr) {
    return 0;
  }
  return b.events.poll(event) ? -1 : 0;
}

int32_t gfxSetPointer(int32_t x, int32_t y, int32_t visibility, int32_t clip) {
  Backend& b = backend();
  if (!b.open) {
    return kErrorNoWindow;
  }
  const int32_t width = b.frame.width();
  const int32_t height = b.frame.height();
  b.window.call([&](SDL_Window* window) {
    if (x >= 0) {
      SDL_WarpMouseInWindow(window, clampInto(x, width), clampInto(y, height));
    }
    // A hidden cursor is hidden over the window only: SDL shows it elsewhere.
    SDL_ShowCursor(visibility != 0 ? SDL_ENABLE : SDL_DISABLE);
    if (clip >= 0) {
      SDL_SetWindowMouseGrab(window, clip > 0 ? SDL_TRUE : SDL_FALSE);
    }
  });
  return 0;
}

int32_t gfxListModes(int32_t depth) {
  Backend& b = backend();
  if (depth < 0) {
    return 0;
  }
  if (depth > 0) {
    b.listedModes.clear();
    b.nextListedMode = 0;
    if (!b.window.call([&](SDL_Window*) { b.listedModes = listDisplayModes(depth); })) {
      b.listedModes = listDisplayModesWithoutWindow(depth);
    }
  }
  if (b.nextListedMode >= b.listedModes.size()) {
    return 0;
  }
  return b.listedModes[b.nextListedMode++];
}

void gfxWriteText(std::string_view bytes) {
  Backend& b = backend();
  if (!b.open) {
    return;
  }
  const bool held = b.frame.heldByEngine();
  if (!held) {
    b.frame.lockForEngine();
  }
  const PixelRows changed = b.text->write(bytes);
  if (held) {
    b.frame.markChanged(changed);
  } else if (b.frame.unlockForEngine(changed)) {
    b.window.wake();
  }
}

int32_t gfxTextColumns() {
  Backend& b = backend();
  return b.open ? b.text->columns() : 0;
}

#if defined(__SANITIZE_ADDRESS__)
// Leak checking: SDL starts libdbus (screen saver, input methods) and leaves its one-time
// allocations behind at SDL_Quit, on purpose, since other libraries may share it. Only
// those are exempt; it lives here because every program with a window links this file.
// The list of suppressions used is not printed: a program's standard error carries only
// real reports.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif
