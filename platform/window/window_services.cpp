// The gfx* operations, once for every driver: checks and result codes, the frame buffer and
// its lock, exact change tracking, the text layer, the event queue, the display-mode list and
// the close at process exit. The driver (driver.h) only translates and presents.
//
// Everything here runs on the engine's thread, but for the exit step, which may run on a
// driver's window thread when the platform ends the process from there.
#include "platform/window/front_end_access.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include <engine/gfx.h>
#include <engine/rt.h>

#include "platform/text/text_layer.h"
#include "platform/window/driver.h"
#include "platform/window/immortal.h"

namespace {

// The only page count: one frame buffer, drawn into and shown.
constexpr int32_t kFramePages = 1;
// Exit status when the process is ended from a driver's window thread: a platform library
// gave up on its display there (the X library exits so), and 1 is what it asks for.
constexpr int kEndedOnWindowThreadStatus = 1;
// (width << 16) | height must stay a positive int32: width fits in 15 bits, height in 16.
constexpr int32_t kMaxListedWidth = 0x7FFF;
constexpr int32_t kMaxListedHeight = 0xFFFF;

struct FrontEnd {
  FrontEnd() = default;
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  FrameBuffer frame;
  EventQueue events;
  WindowHost host{frame, events};
  std::optional<TextLayer> text;
  bool open = false;
  // Game code has the raw buffer: any row may have changed at any unlock.
  bool handedOut = false;
  GfxObserver* const observer = activeDriver().observer();

  std::vector<int32_t> listedModes;  // the list gfxListModes walks, encoded
  size_t nextListedMode = 0;
};

// Never destroyed (immortal.h): gfx* calls from static destructors after the exit step
// still find a valid, closed front end.
FrontEnd& frontEnd() {
  static Immortal<FrontEnd> instance;
  return instance.get();
}

void close(FrontEnd& f) {
  if (!f.open) {
    return;
  }
  Driver& driver = activeDriver();
  if (driver.onWindowThread()) {
    // The platform is ending the process on the window thread, while the engine's thread
    // goes on with its pass: the rest of the exit sequence would tear the engine down under
    // it. End at once.
    std::_Exit(kEndedOnWindowThreadStatus);
  }
  driver.close();
  f.text.reset();
  f.frame.release();
  f.events.clear();
  f.open = false;
  f.handedOut = false;
}

void closeAtExit() {
  close(frontEnd());
}

bool validRequest(int32_t width, int32_t height, int32_t depth, int32_t pages) {
  return width > 0 && height > 0 && width <= kMaxWindowSide && height <= kMaxWindowSide &&
         depth == kFrameDepth && pages == kFramePages;
}

void reportOpenFailure(const std::string& reason) {
  std::fprintf(stderr, "%s: the window could not be opened: %s\n", rtProgramName().c_str(),
               reason.c_str());
}

// Marks what text changed and releases a lock that text output took for itself.
void releaseAfterText(FrontEnd& f, PixelRows changed, bool tookLock) {
  if (!tookLock) {
    f.frame.markChanged(changed);
  } else if (f.frame.unlockForEngine(changed)) {
    activeDriver().wake();
  }
}

}  // namespace

namespace window_services {

const FrameBuffer& frame() {
  return frontEnd().frame;
}

WindowHost& host() {
  return frontEnd().host;
}

void reset() {
  FrontEnd& f = frontEnd();
  close(f);
  f.events.clear();
  f.listedModes.clear();
  f.nextListedMode = 0;
}

int32_t pendingEvents() {
  return frontEnd().events.size();
}

}  // namespace window_services

int32_t gfxOpenWindow(int32_t width, int32_t height, int32_t depth, int32_t pages, int32_t flags,
                      int32_t refreshRate) {
  FrontEnd& f = frontEnd();
  if (f.observer != nullptr) {
    f.observer->openCalled(width, height, depth, pages, flags, refreshRate);
  }
  if (!validRequest(width, height, depth, pages)) {
    return GfxResult::BadArgument;
  }
  if (f.open) {
    return GfxResult::AlreadyOpen;
  }
  if (!f.frame.allocate(width, height)) {
    reportOpenFailure("out of memory for " + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels");
    return GfxResult::OpenFailed;
  }
  f.host.input().reset();
  f.host.resetFramesShown();
  const std::string error = activeDriver().open({width, height, flags, rtProgramName()}, f.host);
  if (!error.empty()) {
    f.frame.release();
    reportOpenFailure(error);
    return GfxResult::OpenFailed;
  }
  f.text.emplace(f.frame.pixels(), width, height);
  f.open = true;
  // Registered after the engine's teardown (set up during static construction), so it runs
  // before it.
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(closeAtExit); });
  rtResetPrintColumn();
  return GfxResult::Ok;
}

uint32_t* gfxScreenBuffer() {
  FrontEnd& f = frontEnd();
  if (!f.open) {
    return nullptr;
  }
  f.handedOut = true;
  return f.frame.pixels();
}

int32_t gfxWindowIsOpen() {
  return frontEnd().open ? -1 : 0;
}

void gfxLock() {
  FrontEnd& f = frontEnd();
  if (f.open && f.frame.lockForEngine() && f.observer != nullptr) {
    f.observer->lockTaken();
  }
}

void gfxUnlock(int32_t firstRow, int32_t lastRow) {
  FrontEnd& f = frontEnd();
  if (!f.open || !f.frame.heldByEngine()) {
    return;
  }
  const int32_t lastPixelRow = f.frame.height() - 1;
  const PixelRows rows{firstRow < 0 ? 0 : std::min(firstRow, lastPixelRow),
                       lastRow < 0 ? lastPixelRow : std::min(lastRow, lastPixelRow)};
  if (f.observer != nullptr) {
    f.observer->unlockCalled(rows.first, rows.last);
  }
  // Text marks its own rows as it writes them; only a game with the raw buffer can have
  // changed anything else.
  if (f.frame.unlockForEngine(f.handedOut ? rows : PixelRows{})) {
    activeDriver().wake();
  }
}

uint32_t gfxFramesShown() {
  FrontEnd& f = frontEnd();
  return f.open ? f.host.framesShown() : 0;
}

int32_t gfxPollEvent(InputEvent* event) {
  FrontEnd& f = frontEnd();
  if (f.observer != nullptr) {
    f.observer->pollStarting();
  }
  if (!f.open || event == nullptr) {
    return 0;
  }
  return f.events.poll(event) ? -1 : 0;
}

int32_t gfxSetPointer(int32_t x, int32_t y, int32_t visibility, int32_t clip) {
  FrontEnd& f = frontEnd();
  if (f.observer != nullptr) {
    f.observer->pointerCalled(x, y, visibility, clip);
  }
  if (!f.open) {
    return GfxResult::NoWindow;
  }
  PointerRequest request;
  request.move = x >= 0;
  request.x = std::clamp(x, 0, f.frame.width() - 1);
  request.y = std::clamp(y, 0, f.frame.height() - 1);
  request.visible = visibility != 0;
  request.clip = clip;
  activeDriver().setPointer(request);
  return GfxResult::Ok;
}

int32_t gfxListModes(int32_t depth) {
  FrontEnd& f = frontEnd();
  if (depth < 0) {
    return 0;
  }
  if (depth > 0) {
    f.listedModes.clear();
    f.nextListedMode = 0;
    for (const DisplayMode& mode : activeDriver().listModes()) {
      if (mode.depth == depth && mode.width > 0 && mode.height > 0 &&
          mode.width <= kMaxListedWidth && mode.height <= kMaxListedHeight) {
        f.listedModes.push_back((mode.width << 16) | mode.height);
      }
    }
    // The encoding orders by width, then height.
    std::sort(f.listedModes.begin(), f.listedModes.end());
    f.listedModes.erase(std::unique(f.listedModes.begin(), f.listedModes.end()),
                        f.listedModes.end());
  }
  if (f.nextListedMode >= f.listedModes.size()) {
    return 0;
  }
  return f.listedModes[f.nextListedMode++];
}

void gfxWriteText(std::string_view bytes) {
  FrontEnd& f = frontEnd();
  if (!f.open) {
    return;
  }
  const bool tookLock = f.frame.lockForEngine();
  releaseAfterText(f, f.text->write(bytes), tookLock);
}

int32_t gfxTextColumns() {
  const FrontEnd& f = frontEnd();
  return f.open ? f.text->columns() : 0;
}
