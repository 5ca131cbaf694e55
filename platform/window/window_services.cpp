// The gfx* operations, once for every driver: checks and result codes, the frame buffer and
// its lock, exact change tracking, the text layer, the event queue, the display-mode list and
// the close at process exit. The driver (driver.h) only translates and presents.
//
// Everything here runs on the engine's thread, but for the title, which any thread may set,
// and the exit step, which runs on whatever thread ends the process: a driver's window thread
// when the platform gives up there, a game's own thread, the signals' thread
// (termination_signals.h).
#include "platform/window/front_end_access.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <engine/gamepad.h>
#include <engine/gfx.h>
#include <engine/rt.h>

#include "platform/runtime/print_column.h"
#include "platform/runtime/process_end.h"
#include "platform/text/text_layer.h"
#include "platform/window/driver.h"
#include "platform/window/immortal.h"
#include "platform/window/replay_tap.h"
#include "platform/window/termination_signals.h"
#include "platform/window/utf8_title.h"

namespace eng {

namespace {

// The only page count: one frame buffer, drawn into and shown.
constexpr int32_t kFramePages = 1;
// How long an end on another thread waits for the engine's thread to come out of its pass:
// a pass takes about a millisecond, so one still running after this is stuck in game code.
constexpr auto kEngineStopLimit = std::chrono::seconds(2);
// How often that wait looks: the engine's thread stops within a pass's sleep of 1 ms.
constexpr auto kEngineStopPoll = std::chrono::milliseconds(1);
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
  // A recording or a replay of this run (replay_tap.h); null for none.
  ReplayTap* replay = nullptr;
  // The thread that opened the window: the engine's. None before the first open.
  std::atomic<std::thread::id> engineThread{};
  // The engine's thread waits on the frame or the window side, or has stopped for the end
  // of the process: it touches nothing until it has checked for an end (EngineWait).
  std::atomic<bool> engineWaiting{false};
  // Game code has the raw buffer: any row may have changed at any unlock.
  bool handedOut = false;
  // The open window's WindowFlags bits.
  int32_t flags = 0;
  // The pace signal's count at the start of the pass (its gfxPollEvent): what a paced
  // sleep counts from.
  uint64_t paceSeen = 0;
  GfxObserver* const observer = activeDriver().observer();

  // The title, which any thread may set (windowSetTitle): the lock guards title and
  // titleShown and is held across the driver's setTitle, so that what the window shows is
  // the last title set, and no setTitle meets the driver's open or close.
  std::mutex titleMutex;
  std::string title;                 // the game's; empty: the program's name
  bool titleShown = false;           // a window is open and shows title
  std::vector<int32_t> listedModes;  // the list gfxListModes walks, encoded
  size_t nextListedMode = 0;
  // The record the last gfxPollEvent took an event into; null when it took none.
  const InputEvent* lastTaken = nullptr;
};

// Never destroyed (immortal.h): gfx* calls from static destructors after the exit step
// still find a valid, closed front end.
FrontEnd& frontEnd() {
  static Immortal<FrontEnd> instance;
  return instance.get();
}

// Any thread, before the driver's close: no title goes to the driver from now on.
void stopShowingTitles(FrontEnd& f) {
  const std::lock_guard lock(f.titleMutex);
  f.titleShown = false;
}

// Engine's thread.
void close(FrontEnd& f) {
  if (!f.open) {
    return;
  }
  if (f.replay != nullptr) f.replay->closing();
  stopShowingTitles(f);
  activeDriver().close();
  f.text.reset();
  f.frame.release();
  f.events.clear();
  f.host.held().reset();
  // The window's pads end with it: a pad told after this is no longer its.
  f.host.input().pads().reset();
  f.open = false;
  f.handedOut = false;
  f.flags = 0;
}

// Engine's thread: when another thread ends the process, the engine's thread stops for
// good at its next gfx call or wait on the window side, holding nothing the teardown frees.
void stopIfEndingElsewhere(FrontEnd& f) {
  if (rtEndingElsewhere()) {
    f.engineWaiting.store(true);
    rtWaitForEnd();
  }
}

// Engine's thread, around a wait on the frame or the window side: a thread ending the
// process meanwhile need not wait for it, since it stops as the wait ends.
class EngineWait {
 public:
  explicit EngineWait(FrontEnd& f) : f_(f) { f_.engineWaiting.store(true); }
  ~EngineWait() {
    f_.engineWaiting.store(false);
    // After the store: an end that began before it is seen here, one after it waits for
    // the engine's next stop.
    stopIfEndingElsewhere(f_);
  }
  EngineWait(const EngineWait&) = delete;
  EngineWait& operator=(const EngineWait&) = delete;

 private:
  FrontEnd& f_;
};

// Takes the frame for the engine, as a wait that an end on another thread may stop; true
// when this call took it, false when the engine already held it.
bool lockFrameForEngine(FrontEnd& f) {
  const EngineWait wait(f);
  return f.frame.lockForEngine();
}

// The exit step on a thread that is not the engine's, which may be inside a pass or in game
// code: it is waited for until it stops (above), so the teardown frees nothing it uses; its
// state is left as it is. One that does not come back from game code in time gets the
// window closed under it, and the process ends without the teardown, saying so.
void closeFromOtherThread(FrontEnd& f) {
  Driver& driver = activeDriver();
  driver.endingElsewhere();
  const auto deadline = std::chrono::steady_clock::now() + kEngineStopLimit;
  bool stopped = f.engineWaiting.load();
  while (!stopped && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kEngineStopPoll);
    stopped = f.engineWaiting.load();
  }
  // The engine's thread is out of its pass: a recording can be completed under it.
  if (stopped && f.replay != nullptr) f.replay->closing();
  if (!driver.onWindowThread()) {
    // A setTitle under way has been released by endingElsewhere, so the lock comes free.
    stopShowingTitles(f);
    driver.close();
  }
  // An engine's thread in a paced sleep need not sleep on: it stops as the sleep ends.
  f.host.pace().notify();
  if (!stopped) {
    rtWriteStandardError(rtProgramName() +
                         ": the engine's thread did not stop for the end of the process; "
                         "ended without the engine's teardown\n");
    rtEndNow();
  }
}

// A browser runs every exit step on its main thread, for the engine's worker too, and that
// thread may never wait for another: there the window closes as on the engine's thread.
#if defined(__EMSCRIPTEN__)
constexpr bool kExitStepsOnOneThread = true;
#else
constexpr bool kExitStepsOnOneThread = false;
#endif

void closeAtExit() {
  if (!rtClaimExitSequence()) {
    rtWaitForEnd();
  }
  FrontEnd& f = frontEnd();
  const std::thread::id engine = f.engineThread.load();
  if (!kExitStepsOnOneThread && engine != std::thread::id{} &&
      engine != std::this_thread::get_id()) {
    closeFromOtherThread(f);
    return;
  }
  close(f);
}

bool validRequest(int32_t width, int32_t height, int32_t depth, int32_t pages) {
  return width > 0 && height > 0 && width <= kMaxWindowSide && height <= kMaxWindowSide &&
         depth == kFrameDepth && pages == kFramePages;
}

// The title a window opens with: the game's, or the program's name.
std::string titleToOpenWith(FrontEnd& f) {
  const std::lock_guard lock(f.titleMutex);
  return f.title.empty() ? validUtf8(rtProgramName()) : f.title;
}

// Engine's thread, once the window is open: titles go to the driver from now on, and one set
// on another thread while the window opened is shown at once.
void showTitlesFrom(FrontEnd& f, const std::string& openedWith) {
  const EngineWait wait(f);
  const std::lock_guard lock(f.titleMutex);
  f.titleShown = true;
  if (!f.title.empty() && f.title != openedWith) {
    activeDriver().setTitle(f.title);
  }
}

void reportOpenFailure(const std::string& reason) {
  std::fprintf(stderr, "%s: the window could not be opened: %s\n", rtProgramName().c_str(),
               reason.c_str());
}

// "unknown flags 0x2 (known: 0x1 Fullscreen, 0x4 NoSwitch, 0x8 VSync, 0x10 FramePaced, 0x20
// Gamepads)".
std::string unknownFlagsText(int32_t flags) {
  constexpr std::size_t kCapacity = 128;  // the text below with the widest hexadecimal value
  std::array<char, kCapacity> text{};
  std::snprintf(
      text.data(), text.size(),
      "unknown flags 0x%X (known: 0x%X Fullscreen, 0x%X NoSwitch, 0x%X VSync, 0x%X FramePaced, "
      "0x%X Gamepads)",
      static_cast<unsigned>(flags & ~kKnownWindowFlags),
      static_cast<unsigned>(WindowFlags::Fullscreen), static_cast<unsigned>(WindowFlags::NoSwitch),
      static_cast<unsigned>(WindowFlags::VSync), static_cast<unsigned>(WindowFlags::FramePaced),
      static_cast<unsigned>(WindowFlags::Gamepads));
  return text.data();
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

void setReplayTap(ReplayTap* tap) {
  frontEnd().replay = tap;
}

ReplayTap* replayTap() {
  return frontEnd().replay;
}

int32_t openWindowFlags() {
  return frontEnd().flags;
}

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
  f.host.held().reset();
  {
    const std::lock_guard lock(f.titleMutex);
    f.title.clear();
  }
  termination_signals::reset();
  f.listedModes.clear();
  f.nextListedMode = 0;
}

int32_t pendingEvents() {
  return frontEnd().events.size();
}

const TextLayer* textLayer() {
  const FrontEnd& f = frontEnd();
  return f.open ? &*f.text : nullptr;
}

void setTitle(std::string_view title) {
  FrontEnd& f = frontEnd();
  // Window systems take UTF-8 titles; other bytes would be dropped or leak in conversion.
  // They take them as C strings too, so every driver shows a title up to its first NUL.
  const std::string shown = validUtf8(title.substr(0, title.find('\0')));
  // On the engine's thread the wait for the driver is one that an end elsewhere may stop;
  // declared first, so that it stops (if it does) after the lock has been given back.
  std::optional<EngineWait> wait;
  if (f.engineThread.load() == std::this_thread::get_id()) wait.emplace(f);
  const std::lock_guard lock(f.titleMutex);
  f.title = shown;
  if (f.titleShown) {
    activeDriver().setTitle(shown);
  }
}

bool tookIntoLastPoll(const InputEvent* event) {
  return event != nullptr && frontEnd().lastTaken == event;
}

bool rumble(int32_t pad, int32_t lowFrequency, int32_t highFrequency, int32_t milliseconds) {
  FrontEnd& f = frontEnd();
  if (!f.open) {
    return false;
  }
  const int32_t handle = f.host.held().padIdentity(pad).handle;
  if (handle < 0) {
    return false;
  }
  const EngineWait wait(f);
  return activeDriver().rumble(handle, std::clamp(lowFrequency, 0, kPadAxisMax),
                               std::clamp(highFrequency, 0, kPadAxisMax),
                               std::max(milliseconds, 0));
}

void paintFrame(PaintRoutine paint, const void* context) {
  FrontEnd& f = frontEnd();
  if (!f.open) {
    return;
  }
  const bool tookLock = lockFrameForEngine(f);
  const Canvas canvas{f.frame.pixels(), f.frame.width(), f.frame.height()};
  releaseAfterText(f, paint(canvas, *f.text, context), tookLock);
}

}  // namespace window_services

}  // namespace eng

// The game's gfx* calls, over the front end above: global names of the game API, defined
// with the engine's own in reach.
using namespace eng;

int32_t gfxOpenWindow(int32_t width, int32_t height, int32_t depth, int32_t pages, int32_t flags,
                      int32_t refreshRate) {
  FrontEnd& f = frontEnd();
  if (f.observer != nullptr) {
    f.observer->openCalled(width, height, depth, pages, flags, refreshRate);
  }
  if (!validRequest(width, height, depth, pages)) {
    return GfxResult::BadArgument;
  }
  if ((flags & ~kKnownWindowFlags) != 0) {
    reportOpenFailure(unknownFlagsText(flags));
    return GfxResult::UnknownFlags;
  }
  if (f.open) {
    return GfxResult::AlreadyOpen;
  }
  // Before the driver's open, which may end the process on the window side (a display
  // lost), and after the engine's teardown was set up during static construction, so that
  // it runs before it.
  f.engineThread.store(std::this_thread::get_id());
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(closeAtExit); });
  if (!f.frame.allocate(width, height)) {
    reportOpenFailure("out of memory for " + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels");
    return GfxResult::OpenFailed;
  }
  f.host.input().reset();
  f.host.input().pads().enable((flags & WindowFlags::Gamepads) != 0);
  f.host.resetFramesShown();
  // Before the open, which may switch the display's mode: a signal from then on comes as a
  // close request that the first pass takes.
  termination_signals::install(f.host);
  std::string openedWith = titleToOpenWith(f);
  std::string error;
  {
    const EngineWait wait(f);
    error = activeDriver().open({width, height, flags, openedWith}, f.host);
  }
  if (!error.empty()) {
    f.frame.release();
    reportOpenFailure(error);
    return GfxResult::OpenFailed;
  }
  f.text.emplace(f.frame.pixels(), width, height);
  f.open = true;
  f.flags = flags;
  showTitlesFrom(f, openedWith);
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
  if (!f.open) {
    return;
  }
  const bool took = lockFrameForEngine(f);
  if (took && f.observer != nullptr) {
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
  if (!f.open) return 0;
  const uint32_t shown = f.host.framesShown();
  return f.replay != nullptr ? f.replay->framesShown(shown) : shown;
}

int32_t gfxPollEvent(InputEvent* event) {
  FrontEnd& f = frontEnd();
  if (f.observer != nullptr) {
    f.observer->pollStarting();
  }
  f.lastTaken = nullptr;
  if (!f.open || event == nullptr) {
    return 0;
  }
  stopIfEndingElsewhere(f);
  // Read before the queue: an event posted after this poll looked is one that ends a paced
  // sleep.
  f.paceSeen = f.host.pace().count();
  const bool took = f.replay != nullptr
                        ? f.replay->poll(f.events, f.host.held(), f.host.framesShown(), event)
                        : f.events.poll(event);
  if (took) f.lastTaken = event;
  termination_signals::polled(took && event->kind == EventKind::CloseRequest);
  return took ? -1 : 0;
}

int32_t gfxSleepFramePaced(int32_t minimumMs) {
  FrontEnd& f = frontEnd();
  if (!f.open || (f.flags & WindowFlags::FramePaced) == 0) {
    return 0;
  }
  const auto now = std::chrono::steady_clock::now();
  const auto until = f.frame.nextFrameAt(now);
  if (until <= now) {
    // No window side keeps a cadence (the scripted driver shows a frame at every unlock):
    // the plain sleep, which a game test's stepped clock skips.
    rtSleep(minimumMs, 1);
    return -1;
  }
  // An event posted or a frame shown since this pass's poll ends the sleep, but not before
  // the plain sleep's time: one wait for both, so the thread wakes once a frame.
  const EngineWait wait(f);
  const auto earliest = now + std::chrono::milliseconds(std::max(minimumMs, 0));
  f.host.pace().waitUntil(f.paceSeen, earliest, std::max(until, earliest));
  return -1;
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
  const EngineWait wait(f);
  activeDriver().setPointer(request);
  if (request.move) {
    f.host.held().placed(request.x, request.y);
  }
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
    std::vector<DisplayMode> modes;
    {
      const EngineWait wait(f);
      modes = activeDriver().listModes();
    }
    for (const DisplayMode& mode : modes) {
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
  const bool tookLock = lockFrameForEngine(f);
  releaseAfterText(f, f.text->write(bytes), tookLock);
}

int32_t gfxTextColumns() {
  const FrontEnd& f = frontEnd();
  return f.open ? f.text->columns() : 0;
}
