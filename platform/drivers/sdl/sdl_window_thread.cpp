#include "platform/drivers/sdl/sdl_window_thread.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>
#include <vector>

#include <engine/gfx.h>

#include "platform/drivers/sdl/fullscreen_switch.h"
#include "platform/drivers/sdl/sdl_input.h"
#include "platform/drivers/sdl/sdl_pads.h"
#include "platform/drivers/sdl/sdl_presenter.h"
#include "platform/drivers/sdl/sdl_video.h"
#include "platform/drivers/sdl/window_changes.h"
#include "platform/drivers/sdl/window_manager_presence.h"
#include "platform/drivers/sdl/window_placement.h"
#include "platform/drivers/sdl/x11/xlib.h"

namespace eng::sdl {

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

// SDL's wait until the window side's next refresh: without a time limit while it waits for
// changes (and a wake can end the wait), else up to the refresh (at once when it is due).
int waitMilliseconds(std::optional<Clock::time_point> until, Clock::duration period, bool wakes) {
  if (!until) {
    if (wakes) return kWaitForever;
    until = Clock::now() + period;  // without wakes, changes are looked for every period
  }
  // Rounded up: a wait of 0 returns at once, and the rest of a millisecond would spin.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
  // Bounded by the refresh period, so requests never wait longer than one period.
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
       bool managed, bool padsRunning)
      : owner_(owner),
        window_(window),
        canSwitch_((settings.flags & WindowFlags::NoSwitch) == 0),
        period_(refreshPeriod(window, settings.flags)),
        wakeEvent_(wakeEvent),
        frame_(owner.host_->frame()),
        translator_(*owner.host_),
        switch_(window, translator_, owner.placement_, managed),
        changes_(window, translator_, switch_, [this] { takeSurface(); }) {
    frame_.setRefreshPeriod(period_);
    owner_.host_->keepPosts(true);
    if (padsRunning) {
      pads_.emplace(*owner.host_);
      owner_.pads_ = &*pads_;
    }
  }
  ~Loop() {
    owner_.pads_ = nullptr;
    owner_.host_->keepPosts(false);
  }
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
    presenter_.copy(frame_.pixels(), presenter_.takeRowsToCopy(frame_.takeChangedRows()));
    presenter_.show(window_);
    owner_.host_->frameShown();
    // Nothing is left to show: the engine's first drawing wakes the window at once.
    frame_.waitForChanges();
    return true;
  }

  // Nothing here waits on the display server while holding the frame buffer: events are
  // pumped and handled (pointer queries, surfaces, full-screen switches) without the lock,
  // what the input rules make of them is kept (WindowHost::keepPosts), and under the lock
  // only kept events are posted and changed rows copied, band by band; the window is sent
  // its picture after the unlock. Events are posted as they come; rows are copied only when
  // the frame's cadence says a frame is due (FrameBuffer::refreshDue), so however fast input
  // comes, the window compares the marked rows at most once a refresh period.
  void run(const std::stop_token& stop) {
    const auto interrupted = [&] { return stop.stop_requested() || owner_.requests_.pending(); };
    bool batch = false;  // events were handled and wait for the lock to be posted
    while (!stop.stop_requested()) {
      owner_.requests_.serve();
      if (!batch) {
        batch = waitAndHandle();
      }
      // A new surface or a lost picture is the window's own need: seen to at once.
      const bool due = frame_.refreshDue() || windowNeedsPicture();
      // A request served above may have told the input rules something to post.
      if (!batch && !due && !owner_.host_->hasKept()) {
        continue;
      }
      if (presenter_.hasSurface()) {
        changes_.followWindowSize();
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
      PixelRows rows;
      bool copied = true;  // every row to copy was copied (the lock is held then)
      if (due) {
        rows = frame_.takeChangedRows();
        copied =
            frame_.copyInBands(presenter_.takeRowsToCopy(rows), interrupted,
                               [&](PixelRows band) { presenter_.copy(frame_.pixels(), band); });
      }
      if (copied) {
        frame_.unlockForWindow();
      }
      if (presentAll_) {
        presenter_.showAllNext();
        presentAll_ = false;
      }
      // A frame is shown when the window is up to date with marked rows, whether or not
      // they differed from what it showed: a game that drew the same picture again is shown
      // it too, and may draw the next.
      const bool shown = copied && presenter_.hasSurface() && !rows.empty();
      presenter_.show(window_);
      if (shown) {
        owner_.host_->frameShown();
      }
    }
  }

 private:
  bool windowNeedsPicture() const { return presentAll_ || presenter_.copiesAll(); }

  // Waits for events until the next refresh and handles them all; true when there were any.
  // Wakes as soon as an event arrives, so events are posted without waiting for a refresh.
  // With nothing to show and wakes working, it waits for an event or a wake alone.
  bool waitAndHandle() {
    const int wait =
        windowNeedsPicture() ? 0 : waitMilliseconds(frame_.nextRefresh(), period_, wakeEvent_ != 0);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wait) == 0 || event.type == wakeEvent_) {
      return false;
    }
    handle(event);
    while (SDL_PollEvent(&event) != 0) {
      handle(event);
    }
    changes_.afterBatch();
    translator_.flush();
    return true;
  }

  // Without the lock; the host keeps what the input rules make of the event.
  void handle(const SDL_Event& event) {
    if (event.type == wakeEvent_) {
      return;
    }
    if (pads_ && pads_->translate(event)) {
      return;
    }
    changes_.settleIfOverdue();
    if (switch_.active() && FullscreenSwitch::isPointerEvent(event)) {
      return;  // the switch moves the window under the pointer; settling says where it is
    }
    if (event.type == SDL_WINDOWEVENT && FullscreenSwitch::isPointerEvent(event) &&
        changes_.crossing(event)) {
      return;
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
    } else if (event.type == SDL_MOUSEMOTION && changes_.motion(event)) {
      return;
    }
    translator_.translate(event);
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_MOVED ||
                                          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          event.window.event == SDL_WINDOWEVENT_SHOWN ||
                                          event.window.event == SDL_WINDOWEVENT_RESTORED)) {
      // Shown again, a window may have been unframed (its manager ended) and placed anew.
      changes_.windowChanged(event.window);
    }
  }

  void setFullscreen(bool on) {
    switch_.start(on, frame_.width(), frame_.height());
    takeSurface();
    changes_.settleIfArrived();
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
    changes_.surfaceTaken();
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
  bool presentAll_ = false;            // the window lost its picture (exposed)
  bool swallowEnterUp_ = false;        // Enter went down as the full-screen switch
  WindowChanges changes_;              // after switch_ and translator_, which it uses
  std::optional<PadTranslator> pads_;  // with WindowFlags::Gamepads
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

bool WindowThread::rumble(int32_t handle, int32_t low, int32_t high, int32_t milliseconds) {
  bool taken = false;
  call([&](SDL_Window*) {
    taken = pads_ != nullptr && pads_->rumble(handle, low, high, milliseconds);
  });
  return taken;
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

void WindowThread::run(std::stop_token stop, WindowSettings settings,
                       std::promise<std::string> opened) {
  const ThreadMark mark(windowThread_);
  // A write to a display that went away must fail here, not kill the process with SIGPIPE:
  // the X library then takes its I/O-error path (x11/xlib.h), which ends the process. The
  // mask is this thread's (and that of threads SDL starts from it); the game's own SIGPIPE
  // disposition is untouched.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  const RequestsAbandoned abandoned(requests_);
  xlib::handleErrors();
  const SdlVideo video;
  if (!video.ok()) {
    opened.set_value(video.error());
    return;
  }
  // Pads only for a window that asks: the subsystem opens input devices and, with a pad
  // open, has SDL poll its events every millisecond. Without it, no pads, and no failure.
  bool padsRunning = false;
  if ((settings.flags & WindowFlags::Gamepads) != 0) {
    // What the player does while the window is not active is the pad rules' to judge.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    padsRunning = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }
  const Uint32 registered = SDL_RegisterEvents(1);
  const Uint32 wakeEvent = registered == static_cast<Uint32>(-1) ? 0 : registered;
  const WakeRegistration wake(*this, wakeEvent);
  Uint32 windowFlags = SDL_WINDOW_SHOWN;
  const bool managed = windowManagerPresent();
  const bool fullscreen = (settings.flags & WindowFlags::Fullscreen) != 0;
  // Without a manager only a mode switch is full screen by SDL; otherwise the window covers
  // the display itself once it exists.
  const bool coverItself = fullscreen && !managed && !exactMode(0, settings.width, settings.height);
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
  xlib::showTitle(window.get(), settings.title);
  if ((windowFlags & SDL_WINDOW_RESIZABLE) != 0) {
    // However far the user or the manager enlarges it, its surface stays within the sizes
    // a frame may have.
    SDL_SetWindowMaximumSize(window.get(), kMaxWindowSide, kMaxWindowSide);
  }
  // Where the pointer rests as the window opens: a report of it there is no move.
  if (const std::optional<ScreenPoint> at = xlib::pointer(window.get())) {
    host_->input().pointerRestsAt(at->x, at->y);
  }
  placeInsideFrame(window.get(), place);
  SDL_RaiseWindow(window.get());
  // Without a window manager nobody else gives the new window the focus. With one, the
  // focus is the manager's to give: SDL sets it at the server's current time, and the server
  // then refuses every focus change stamped earlier, as a manager stamps its own with the
  // time of the last event it saw. A window another program opened next would show focused
  // (i3) or not be focused at all (xfwm4) while the keys still came here.
  if (!managed) {
    SDL_SetWindowInputFocus(window.get());
  }
  SDL_StartTextInput();
  Loop loop(*this, window.get(), settings, wakeEvent, managed, padsRunning);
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

}  // namespace eng::sdl
