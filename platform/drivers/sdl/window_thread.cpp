#include "window_thread.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>

#include "input_translation.h"
#include "sdl_video.h"
#include "window_placement.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window shows frame-buffer changes this often: about one display refresh.
constexpr auto kRefreshPeriod = std::chrono::milliseconds(10);
// The frame buffer's pixels: 0x00RRGGBB in 32 bits.
constexpr uint32_t kFrameFormat = SDL_PIXELFORMAT_RGB888;
// SDL's wait without a time limit.
constexpr int kWaitForever = -1;
// Rectangles sent per refresh: each is a request to the window system; past this many, the
// rest of the changed rows go as one.
constexpr size_t kMaxUpdateRects = 32;

int waitMilliseconds(Clock::time_point until) {
  // Rounded up: a wait of 0 returns at once, and the rest of a millisecond would spin.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  // Bounded by the refresh period, so requests never wait longer than one tick.
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, kRefreshPeriod.count()));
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

// What the window thread keeps while the window exists. Window thread only.
class WindowThread::Loop {
 public:
  Loop(WindowThread& owner, SDL_Window* window, const WindowSettings& settings, Uint32 wakeEvent)
      : owner_(owner),
        window_(window),
        canSwitch_((settings.flags & WindowFlags::NoSwitch) == 0),
        wakeEvent_(wakeEvent),
        frame_(owner.host_->frame()),
        translator_(*owner.host_) {
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    translator_.setWindowPosition(x, y);
  }
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // The window's first picture: every row, while nothing else uses the buffer yet.
  bool showFirstFrame() {
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) {
      return false;
    }
    SDL_FillRect(surface_, nullptr, 0);
    convertRows(frame_.takeChangedRows());
    SDL_UpdateWindowSurface(window_);
    // Nothing is left to show: the engine's first drawing wakes the window at once.
    frame_.refreshDue(true);
    return true;
  }

  void run(const std::stop_token& stop) {
    const auto interrupted = [&] { return stop.stop_requested() || owner_.requests_.pending(); };
    auto nextTick = Clock::now() + kRefreshPeriod;
    std::optional<SDL_Event> held;
    while (!stop.stop_requested()) {
      owner_.requests_.serve();
      if (!held) {
        // Wakes as soon as an event arrives, so events are posted without waiting for a tick.
        // With nothing to show and wakes working, it waits for an event or a wake alone.
        const bool idle = wakeEvent_ != 0 && !presentAll_ && frame_.waitingForChanges();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, idle ? kWaitForever : waitMilliseconds(nextTick)) != 0 &&
            event.type != wakeEvent_) {
          held = event;
        }
      }
      const bool tick = Clock::now() >= nextTick;
      // Checked on every turn: a wake for changes is served between ticks.
      const bool refreshDue = frame_.refreshDue(tick) || (tick && presentAll_);
      if (tick || refreshDue) {
        nextTick = Clock::now() + kRefreshPeriod;
      }
      if (!held && !refreshDue) {
        continue;
      }
      // Events wait (held, and in SDL's queue) while the engine holds the frame buffer.
      if (!frame_.lockForWindow(interrupted)) {
        continue;
      }
      if (held) {
        handle(*held);
        held.reset();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
          handle(event);
        }
        translator_.flush();
      }
      refresh();
      frame_.unlockForWindow();
    }
  }

 private:
  // The window holds the frame-buffer lock.
  void handle(const SDL_Event& event) {
    if (event.type == wakeEvent_) {
      return;
    }
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          surface_ = nullptr;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          presentAll_ = true;
          break;
        case SDL_WINDOWEVENT_MAXIMIZED:
          // Maximising means full screen, at the drawing area's size.
          if (canSwitch_) {
            SDL_RestoreWindow(window_);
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
        setFullscreen((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0);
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
    }
    translator_.translate(event);
  }

  void setFullscreen(bool on) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN : 0);
    surface_ = nullptr;
  }

  // The window holds the frame-buffer lock. Copies changed rows and shows them; a new
  // surface (first use, size change) gets every row, an exposed window its whole surface.
  void refresh() {
    PixelRows rows = frame_.takeChangedRows();
    if (surface_ == nullptr) {
      surface_ = SDL_GetWindowSurface(window_);
      if (surface_ == nullptr) {
        return;
      }
      SDL_FillRect(surface_, nullptr, 0);
      rows = {0, frame_.height() - 1};
      presentAll_ = true;
    }
    size_t count = 0;
    if (surface_->format->format == kFrameFormat) {
      count = copyDifferingRows(rows);
    } else {
      rects_[0] = convertRows(rows);
      count = rects_[0].h > 0 ? 1 : 0;
    }
    if (presentAll_) {
      SDL_UpdateWindowSurface(window_);
      presentAll_ = false;
    } else if (count > 0) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(count));
    }
  }

  // The surface has the frame's format, so it holds exactly what the window shows. The
  // engine marks every row on each pass, so most marked rows are unchanged: only rows that
  // differ from the surface are copied, as runs of rows in rects_; returns how many.
  size_t copyDifferingRows(PixelRows rows) {
    const FrameBuffer& frame = frame_;
    const int32_t width = std::min(frame.width(), surface_->w);
    const int32_t last = std::min({rows.last, frame.height() - 1, surface_->h - 1});
    if (rows.empty() || rows.first > last || width <= 0) {
      return 0;
    }
    const bool mustLock = SDL_MUSTLOCK(surface_);
    if (mustLock && SDL_LockSurface(surface_) != 0) {
      return 0;
    }
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
    size_t count = 0;
    bool inRun = false;
    for (int32_t y = rows.first; y <= last; ++y) {
      const uint32_t* from = frame.pixels() + static_cast<size_t>(y) * frame.width();
      uint8_t* to =
          static_cast<uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
      if (std::memcmp(from, to, rowBytes) == 0) {
        inRun = false;
        continue;
      }
      std::memcpy(to, from, rowBytes);
      if (inRun) {
        ++rects_[count - 1].h;
      } else if (count < kMaxUpdateRects) {
        rects_[count++] = {0, y, width, 1};
      } else {
        // Out of rectangles: the last one stretches over the unchanged rows up to here.
        rects_[count - 1].h = y - rects_[count - 1].y + 1;
      }
      inRun = true;
    }
    if (mustLock) {
      SDL_UnlockSurface(surface_);
    }
    return count;
  }

  SDL_Rect convertRows(PixelRows rows) {
    const FrameBuffer& frame = frame_;
    const int32_t width = std::min(frame.width(), surface_->w);
    const int32_t last = std::min({rows.last, frame.height() - 1, surface_->h - 1});
    if (rows.empty() || rows.first > last || width <= 0) {
      return {0, 0, 0, 0};
    }
    const int32_t count = last - rows.first + 1;
    const bool mustLock = SDL_MUSTLOCK(surface_);
    if (mustLock && SDL_LockSurface(surface_) != 0) {
      return {0, 0, 0, 0};
    }
    SDL_ConvertPixels(
        width, count, kFrameFormat,
        frame.pixels() + static_cast<size_t>(rows.first) * frame.width(), frame.width() * 4,
        surface_->format->format,
        static_cast<uint8_t*>(surface_->pixels) + static_cast<size_t>(rows.first) * surface_->pitch,
        surface_->pitch);
    if (mustLock) {
      SDL_UnlockSurface(surface_);
    }
    return {0, rows.first, width, count};
  }

  WindowThread& owner_;
  SDL_Window* window_;
  const bool canSwitch_;
  const Uint32 wakeEvent_;  // events of this type only end a wait
  FrameBuffer& frame_;
  InputTranslator translator_;
  SDL_Surface* surface_ = nullptr;  // owned by the window; null when it must be fetched again
  bool presentAll_ = false;         // the window lost its picture (exposed, new surface)
  bool swallowEnterUp_ = false;     // Enter went down as the full-screen switch
  std::array<SDL_Rect, kMaxUpdateRects> rects_{};  // the rows a refresh sends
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
  // A write to a display that went away must fail here, not kill the process with SIGPIPE:
  // the X library then takes its I/O-error path, which ends the process with status 1. The
  // mask is this thread's (and that of threads SDL starts from it); the game's own SIGPIPE
  // disposition is untouched.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  const RequestsAbandoned abandoned(requests_);
  const SdlVideo video;
  if (!video.ok()) {
    opened.set_value(video.error());
    return;
  }
  const Uint32 registered = SDL_RegisterEvents(1);
  const Uint32 wakeEvent = registered == static_cast<Uint32>(-1) ? 0 : registered;
  const WakeRegistration wake(*this, wakeEvent);
  Uint32 windowFlags = SDL_WINDOW_SHOWN;
  if ((settings.flags & WindowFlags::Fullscreen) != 0) {
    windowFlags |= SDL_WINDOW_FULLSCREEN;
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
  SDL_RaiseWindow(window.get());
  // Without a window manager nobody else gives the new window the focus.
  SDL_SetWindowInputFocus(window.get());
  SDL_StartTextInput();
  Loop loop(*this, window.get(), settings, wakeEvent);
  if (!loop.showFirstFrame()) {
    window_ = nullptr;
    opened.set_value(std::string("SDL_GetWindowSurface: ") + SDL_GetError());
    return;
  }
  opened.set_value({});
  loop.run(stop);
  window_ = nullptr;
}
