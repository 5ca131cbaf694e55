#include "platform/drivers/sdl/window_thread.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include <engine/gfx.h>

#include "platform/drivers/sdl/fullscreen_switch.h"
#include "platform/drivers/sdl/input_translation.h"
#include "platform/drivers/sdl/pointer_position.h"
#include "platform/drivers/sdl/presenter.h"
#include "platform/drivers/sdl/sdl_video.h"
#include "platform/drivers/sdl/window_manager_presence.h"
#include "platform/drivers/sdl/window_placement.h"
#include "platform/drivers/sdl/x11_errors.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window shows frame-buffer changes this often: about one display refresh.
constexpr auto kRefreshPeriod = std::chrono::milliseconds(10);
// Refresh rates taken from the display for WindowFlags::VSync: outside these it is no rate
// a display runs at, and the usual period is kept.
constexpr int kMinDisplayHz = 20;
constexpr int kMaxDisplayHz = 1000;
// SDL's wait without a time limit.
constexpr int kWaitForever = -1;
// How long opening waits for a new window to be on the screen, framed by a window manager
// if there is one: a manager frames a window in milliseconds, so longer means none answers.
constexpr Uint32 kShowTimeoutMs = 1000;
// Moves asked for to put the inside where it belongs under a manager that publishes no frame
// size: once where it belongs, once more against a frame moved there instead.
constexpr int kPlaceAttempts = 2;
// Polling interval of that wait: short against the manager's reaction.
constexpr Uint32 kShowPollMs = 1;

// Whether SDL's queue holds a window event of that kind; leaves the queue as it is.
bool windowEventWaiting(Uint8 which) {
  std::array<SDL_Event, 64> events{};
  const int count = SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_PEEKEVENT,
                                   SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  return std::any_of(events.begin(), events.begin() + std::max(count, 0),
                     [which](const SDL_Event& e) { return e.window.event == which; });
}

// Window thread, just after creating a window at `place`. Under X11 a window manager frames
// a new window and puts the frame, not the inside, where SDL asked: once the window is on
// the screen (exposed) the inside is moved there again, so the drawing area is what sits in
// the middle, and the pointer placed right after opening lands where it is meant to.
// Without a manager the window is exposed where it was asked for, with no frame, and
// nothing moves.
void placeInsideFrame(SDL_Window* window, WindowPlacement place) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0 ||
      (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
    return;
  }
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    SDL_PumpEvents();
    if (windowEventWaiting(SDL_WINDOWEVENT_EXPOSED) || SDL_GetTicks() - start > kShowTimeoutMs) {
      break;
    }
    SDL_Delay(kShowPollMs);
  }
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
      (top != 0 || left != 0)) {
    // SDL takes the borders into account once it knows them, and waits for the move.
    SDL_SetWindowPosition(window, place.x, place.y);
    return;
  }
  // A manager that publishes no frame size (i3, weston) puts its frame where the window
  // asked at first, the inside off by the frame's borders: asked again, some move the
  // inside there, others the frame once more, which the second correction undoes.
  for (int attempt = 0; attempt < kPlaceAttempts; ++attempt) {
    SDL_PumpEvents();
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (x == place.x && y == place.y) {
      return;
    }
    SDL_SetWindowPosition(window, attempt == 0 ? place.x : 2 * place.x - x,
                          attempt == 0 ? place.y : 2 * place.y - y);
  }
}

int waitMilliseconds(Clock::time_point until, Clock::duration period) {
  // Rounded up: a wait of 0 returns at once, and the rest of a millisecond would spin.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  // Bounded by the refresh period, so requests never wait longer than one tick.
  const auto most = std::chrono::ceil<std::chrono::milliseconds>(period);
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, most.count()));
}

// The refresh period: the display's own with WindowFlags::VSync when SDL knows its rate.
Clock::duration refreshPeriod(SDL_Window* window, int32_t flags) {
  SDL_DisplayMode mode{};
  if ((flags & WindowFlags::VSync) == 0 || SDL_GetWindowDisplayMode(window, &mode) != 0 ||
      mode.refresh_rate < kMinDisplayHz || mode.refresh_rate > kMaxDisplayHz) {
    return kRefreshPeriod;
  }
  return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / mode.refresh_rate;
}

}  // namespace

// Makes the window thread's wake event known to wake() while SDL's event queue exists.
// Window thread.
class WindowThread::WakeRegistration {
 public:
  // SDL runs. A type of 0 (none left to register) leaves wake() without effect: requests and
  // changes then wait for the next tick.
  WakeRegistration(WindowThread& owner, Uint32 type) : owner_(owner) {
    std::lock_guard lock(owner_.wakeMutex_);
    owner_.wakeEvent_ = type;
  }
  ~WakeRegistration() {
    std::lock_guard lock(owner_.wakeMutex_);
    owner_.wakeEvent_ = 0;
  }
  WakeRegistration(const WakeRegistration&) = delete;
  WakeRegistration& operator=(const WakeRegistration&) = delete;

 private:
  WindowThread& owner_;
};

// What the window thread keeps while the window exists: the event loop. Window thread only.
class WindowThread::Loop {
 public:
  Loop(WindowThread& owner, SDL_Window* window, const WindowSettings& settings, Uint32 wakeEvent,
       bool managed)
      : owner_(owner),
        window_(window),
        canSwitch_((settings.flags & WindowFlags::NoSwitch) == 0),
        period_(refreshPeriod(window, settings.flags)),
        wakeEvent_(wakeEvent),
        frame_(owner.host_->frame()),
        translator_(*owner.host_),
        switch_(window, translator_, owner.placement_, managed) {
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    translator_.setWindowPosition(x, y);
    owner_.host_->keepPosts(true);
  }
  ~Loop() { owner_.host_->keepPosts(false); }
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // Full screen from the start where no window manager makes it so: the window covers the
  // display before its first picture.
  void coverDisplay() {
    setFullscreen(true);
    SDL_PumpEvents();
  }

  // The window's first picture: every row, while nothing else uses the buffer yet.
  bool showFirstFrame() {
    if (!takeSurface()) {
      return false;
    }
    presenter_.copy(frame_.pixels(), frame_.takeChangedRows());
    presenter_.show(window_);
    owner_.host_->frameShown();
    // Nothing is left to show: the engine's first drawing wakes the window at once.
    frame_.refreshDue(true);
    return true;
  }

  // Nothing here waits on the display server while holding the frame buffer: events are
  // pumped and handled (pointer queries, surfaces, full-screen switches) without the lock,
  // what the input rules make of them is kept (WindowHost::keepPosts), and under the lock
  // only kept events are posted and changed rows copied; the window is sent its picture
  // after the unlock.
  void run(const std::stop_token& stop) {
    const auto interrupted = [&] { return stop.stop_requested() || owner_.requests_.pending(); };
    auto nextTick = Clock::now() + period_;
    bool batch = false;  // events were handled and wait for the lock to be posted
    while (!stop.stop_requested()) {
      owner_.requests_.serve();
      if (!batch) {
        // Wakes as soon as an event arrives, so events are posted without waiting for a tick.
        // With nothing to show and wakes working, it waits for an event or a wake alone.
        const bool idle = wakeEvent_ != 0 && !presentAll_ && frame_.waitingForChanges();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event,
                                 idle ? kWaitForever : waitMilliseconds(nextTick, period_)) != 0 &&
            event.type != wakeEvent_) {
          handle(event);
          while (SDL_PollEvent(&event) != 0) {
            handle(event);
          }
          afterWindowChanges();
          translator_.flush();
          batch = true;
        }
      }
      const bool tick = Clock::now() >= nextTick;
      // Checked on every turn: a wake for changes is served between ticks.
      const bool refreshDue = frame_.refreshDue(tick) || (tick && presentAll_);
      if (tick) {
        // A steady cadence: the next tick a period after this one was due, not after the
        // time this one took; after a stall it starts again from now.
        nextTick += period_;
        if (nextTick <= Clock::now()) {
          nextTick = Clock::now() + period_;
        }
      } else if (refreshDue) {
        nextTick = Clock::now() + period_;
      }
      if (!batch && !refreshDue) {
        continue;
      }
      if (presenter_.hasSurface()) {
        followWindowSize();
      }
      if (!presenter_.hasSurface()) {
        takeSurface();  // asks the display server: before the lock
      }
      // Handled events wait (kept, and the rest in SDL's queue) while the engine holds the
      // frame buffer.
      if (!frame_.lockForWindow(interrupted)) {
        continue;
      }
      owner_.host_->postKept();
      batch = false;
      const PixelRows rows = frame_.takeChangedRows();
      presenter_.copy(frame_.pixels(), rows);
      frame_.unlockForWindow();
      if (presentAll_) {
        presenter_.showAllNext();
        presentAll_ = false;
      }
      // A frame is shown when the window is up to date with marked rows, whether or not
      // they differed from what it showed: a game that drew the same picture again is shown
      // it too, and may draw the next.
      const bool shown = presenter_.hasSurface() && !rows.empty();
      presenter_.show(window_);
      if (shown) {
        owner_.host_->frameShown();
      }
    }
  }

 private:
  // Without the lock; the host keeps what the input rules make of the event.
  void handle(const SDL_Event& event) {
    if (event.type == wakeEvent_) {
      return;
    }
    if (switch_.settleIfOverdue()) {
      pointerStale_ = false;
    }
    if (switch_.active() && FullscreenSwitch::isPointerEvent(event)) {
      return;  // the switch moves the window under the pointer; settling says where it is
    }
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // At once: positions later in this batch map through the new placement.
          takeSurface();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          presentAll_ = true;
          break;
        case SDL_WINDOWEVENT_MAXIMIZED:
          // Maximising means full screen, at the drawing area's size. A window that does
          // not switch keeps its size: some managers maximise it on request regardless of
          // its fixed size hints.
          SDL_RestoreWindow(window_);
          if (canSwitch_) {
            setFullscreen(true);
          }
          break;
        default:
          break;
      }
    } else if (event.type == SDL_KEYDOWN && canSwitch_ &&
               event.key.keysym.scancode == SDL_SCANCODE_RETURN &&
               (event.key.keysym.mod & KMOD_ALT) != 0) {
      if (event.key.repeat == 0) {
        setFullscreen(!switch_.isFullscreen());
      }
      swallowEnterUp_ = true;
      return;
    } else if (event.type == SDL_KEYUP && swallowEnterUp_ &&
               event.key.keysym.scancode == SDL_SCANCODE_RETURN) {
      // The switch's own Enter posts nothing, its release included.
      swallowEnterUp_ = false;
      return;
    } else if (event.type == SDL_QUIT) {
      // Only the engine ends the process; the close button already came as a window event.
      return;
    } else if (event.type == SDL_MOUSEMOTION && pointerStale_) {
      const ScreenPoint pointer = pointerPosition(window_);
      if (placeStillPointer(pointer)) {
        return;
      }
      lastPointer_ = pointer;
      translator_.translate(pointerNow(event));
      return;
    } else if (event.type == SDL_MOUSEMOTION) {
      int x = 0;
      int y = 0;
      SDL_GetWindowPosition(window_, &x, &y);
      lastPointer_ = ScreenPoint{x + event.motion.x, y + event.motion.y};
    }
    translator_.translate(event);
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_MOVED ||
                                          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      // Where the window is now: a move queued before the window was centred is stale, and
      // SDL reports no move to a position it asked for itself.
      int x = 0;
      int y = 0;
      SDL_GetWindowPosition(window_, &x, &y);
      translator_.setWindowPosition(x, y);
      pointerStale_ = true;
      windowChanged_ = true;
      leftFullscreenByItself(x, y);
      // SDL learns a new place and size together but reports the place first: the pointer
      // must be put back through the placement of the size the window has now.
      followWindowSize();
      if (switch_.settleIfArrived()) {
        pointerStale_ = false;
      }
    }
  }

  // The window moved or changed size; where the pointer stayed where it was on the screen,
  // that is no move: the input rules only learn where it is in the window now. True then.
  bool placeStillPointer(const ScreenPoint& pointer) {
    if (!lastPointer_ || pointer.x != lastPointer_->x || pointer.y != lastPointer_->y) {
      return false;
    }
    pointerStale_ = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    const int32_t inX = pointer.x - x;
    const int32_t inY = pointer.y - y;
    translator_.pointerPlaced(inX, inY, inX >= 0 && inX < width && inY >= 0 && inY < height);
    return true;
  }

  // After a batch in which the window moved or changed size: SDL sends no motion for a
  // pointer that stayed, so the input rules learn its place in the window from here.
  void afterWindowChanges() {
    if (!windowChanged_) {
      return;
    }
    windowChanged_ = false;
    if (pointerStale_ && !switch_.active()) {
      placeStillPointer(pointerPosition(window_));
    }
  }

  // A full-screen window that moved off the display's corner with no switch under way left
  // full screen without the engine (its manager ended and gave it its own size back): SDL,
  // which still counts it full screen, is told, so that its size and surface are the
  // window's again.
  void leftFullscreenByItself(int x, int y) {
    if (!switch_.isFullscreen() || switch_.active()) {
      return;
    }
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds);
    if (x != bounds.x || y != bounds.y) {
      SDL_SetWindowFullscreen(window_, 0);
      takeSurface();
    }
  }

  // The placement follows the window's size whatever changed it (a manager that resized
  // the window, or died and left it at its old size) even where SDL reported no change.
  void followWindowSize() {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width != surfaceWidth_ || height != surfaceHeight_) {
      takeSurface();
    }
  }

  // The window moved or changed size under the pointer. SDL then repeats the last pointer
  // position it knew, measured from where the window was, and a position queued before
  // the change is measured the same way: the first one after it is read from the pointer.
  SDL_Event pointerNow(const SDL_Event& motion) {
    pointerStale_ = false;
    const ScreenPoint pointer = pointerPosition(window_);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_Event now = motion;
    now.motion.x = pointer.x - x;
    now.motion.y = pointer.y - y;
    return now;
  }

  void setFullscreen(bool on) {
    switch_.start(on, frame_.width(), frame_.height());
    takeSurface();
    if (switch_.settleIfArrived()) {
      pointerStale_ = false;
    }
  }

  // A new window surface (first use, size change): the frame's placement in it for
  // drawing, for pointer positions and for placing the pointer.
  bool takeSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    const FramePlacement placement =
        presenter_.setSurface(surface, frame_.width(), frame_.height());
    if (surface == nullptr) {
      return false;
    }
    owner_.placement_ = placement;
    translator_.setPlacement(placement);
    SDL_GetWindowSize(window_, &surfaceWidth_, &surfaceHeight_);
    return true;
  }

  WindowThread& owner_;
  SDL_Window* window_;
  const bool canSwitch_;
  const Clock::duration period_;  // between refreshes
  const Uint32 wakeEvent_;        // events of this type only end a wait
  FrameBuffer& frame_;
  InputTranslator translator_;
  FullscreenSwitch switch_;
  Presenter presenter_;
  bool presentAll_ = false;      // the window lost its picture (exposed)
  int surfaceWidth_ = 0;         // the window's size when the placement was made
  int surfaceHeight_ = 0;
  bool swallowEnterUp_ = false;  // Enter went down as the full-screen switch
  // The window moved or changed size since the last pointer position; a new window may
  // have been moved (centred) before its first position was taken.
  bool pointerStale_ = true;
  // The pointer on the screen at the last move posted, once there was one.
  std::optional<ScreenPoint> lastPointer_;
  bool windowChanged_ = false;  // the window moved or changed size in this batch
};
std::string WindowThread::open(const WindowSettings& settings, WindowHost& host) {
  host_ = &host;
  requests_.reopen();
  std::promise<std::string> opened;
  std::future<std::string> result = opened.get_future();
  try {
    thread_ =
        std::jthread([this, settings, promise = std::move(opened)](std::stop_token stop) mutable {
          run(std::move(stop), settings, std::move(promise));
        });
  } catch (const std::system_error& error) {
    // Out of threads or of memory for a stack: no window, as when the display says no.
    return std::string("no thread for the window (") + error.what() + ")";
  }
  std::string error = result.get();
  if (!error.empty()) {
    thread_.join();
    thread_ = {};
  }
  return error;
}

void WindowThread::close() {
  if (!thread_.joinable() || isWindowThread()) {
    return;
  }
  thread_.request_stop();
  host_->frame().wake();
  wake();
  thread_.join();
  thread_ = {};
}

bool WindowThread::call(const std::function<void(SDL_Window*)>& task) {
  if (!running()) {
    return false;
  }
  return requests_.call([&] { task(window_); },
                        [this] {
                          host_->frame().wake();
                          wake();
                        });
}

void WindowThread::wake() {
  std::lock_guard lock(wakeMutex_);
  if (wakeEvent_ == 0) {
    return;
  }
  // The one SDL call made off the window thread, and no window work: SDL_PushEvent is safe
  // from any thread; it only queues the event and wakes the thread waiting on SDL's events.
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}

// Tells the window thread apart for as long as it runs.
class ThreadMark {
 public:
  explicit ThreadMark(std::atomic<std::thread::id>& mark) : mark_(mark) {
    mark_.store(std::this_thread::get_id());
  }
  ~ThreadMark() { mark_.store(std::thread::id{}); }
  ThreadMark(const ThreadMark&) = delete;
  ThreadMark& operator=(const ThreadMark&) = delete;

 private:
  std::atomic<std::thread::id>& mark_;
};

// Releases the engine's requests when the window thread ends, however it ends.
class RequestsAbandoned {
 public:
  explicit RequestsAbandoned(RequestChannel& requests) : requests_(requests) {}
  ~RequestsAbandoned() { requests_.abandon(); }
  RequestsAbandoned(const RequestsAbandoned&) = delete;
  RequestsAbandoned& operator=(const RequestsAbandoned&) = delete;

 private:
  RequestChannel& requests_;
};

void WindowThread::run(std::stop_token stop, WindowSettings settings,
                       std::promise<std::string> opened) {
  const ThreadMark mark(windowThread_);
  // A write to a display that went away must fail here, not kill the process with SIGPIPE:
  // the X library then takes its I/O-error path (x11_errors.h), which ends the process. The
  // mask is this thread's (and that of threads SDL starts from it); the game's own SIGPIPE
  // disposition is untouched.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  const RequestsAbandoned abandoned(requests_);
  handleX11Errors();
  const SdlVideo video;
  if (!video.ok()) {
    opened.set_value(video.error());
    return;
  }
  const Uint32 registered = SDL_RegisterEvents(1);
  const Uint32 wakeEvent = registered == static_cast<Uint32>(-1) ? 0 : registered;
  const WakeRegistration wake(*this, wakeEvent);
  Uint32 windowFlags = SDL_WINDOW_SHOWN;
  const bool managed = windowManagerPresent();
  const bool fullscreen = (settings.flags & WindowFlags::Fullscreen) != 0;
  // Without a manager only a mode switch is full screen by SDL; otherwise the window covers
  // the display itself once it exists.
  const bool coverItself =
      fullscreen && !managed && !exactMode(0, settings.width, settings.height);
  if (fullscreen && !coverItself) {
    windowFlags |= fullscreenFlag(0, settings.width, settings.height);
  }
  if ((settings.flags & WindowFlags::NoSwitch) == 0) {
    // Resizable is what gives the window a maximise button, which switches to full screen.
    windowFlags |= SDL_WINDOW_RESIZABLE;
  }
  const WindowPlacement place = placeWindow(settings.width, settings.height);
  const SdlWindowHandle window(SDL_CreateWindow(settings.title.c_str(), place.x, place.y,
                                                settings.width, settings.height, windowFlags));
  if (!window) {
    opened.set_value(std::string("SDL_CreateWindow: ") + SDL_GetError());
    return;
  }
  window_ = window.get();
  if ((windowFlags & SDL_WINDOW_RESIZABLE) != 0) {
    // However far the user or the manager enlarges it, its surface stays within the sizes
    // a frame may have.
    SDL_SetWindowMaximumSize(window.get(), kMaxWindowSide, kMaxWindowSide);
  }
  placeInsideFrame(window.get(), place);
  SDL_RaiseWindow(window.get());
  // Without a window manager nobody else gives the new window the focus.
  SDL_SetWindowInputFocus(window.get());
  SDL_StartTextInput();
  Loop loop(*this, window.get(), settings, wakeEvent, managed);
  if (coverItself) {
    loop.coverDisplay();
  }
  if (!loop.showFirstFrame()) {
    window_ = nullptr;
    opened.set_value(std::string("SDL_GetWindowSurface: ") + SDL_GetError());
    return;
  }
  opened.set_value({});
  loop.run(stop);
  window_ = nullptr;
}
