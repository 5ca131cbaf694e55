#include "window_thread.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "input_translation.h"
#include "sdl_video.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window shows frame-buffer changes this often: about one display refresh.
constexpr auto kRefreshPeriod = std::chrono::milliseconds(10);
// The frame buffer's pixels: 0x00RRGGBB in 32 bits.
constexpr uint32_t kFrameFormat = SDL_PIXELFORMAT_RGB888;

int waitMilliseconds(Clock::time_point until) {
  // Rounded up: a wait of 0 returns at once, and the rest of a millisecond would spin.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  // Bounded by the refresh period, so requests never wait longer than one tick.
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, kRefreshPeriod.count()));
}

}  // namespace

// What the window thread keeps while the window exists. Window thread only.
class WindowThread::Loop {
 public:
  Loop(WindowThread& owner, SDL_Window* window, const WindowSettings& settings)
      : owner_(owner),
        window_(window),
        canSwitch_((settings.flags & WindowFlags::NoSwitch) == 0),
        translator_(owner.events_) {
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
    copyRows(owner_.frame_.takeChangedRows());
    SDL_UpdateWindowSurface(window_);
    return true;
  }

  void run(const std::stop_token& stop) {
    const auto interrupted = [&] { return stop.stop_requested() || owner_.requestPending_.load(); };
    auto nextTick = Clock::now() + kRefreshPeriod;
    std::optional<SDL_Event> held;
    while (!stop.stop_requested()) {
      owner_.serveRequest(window_);
      if (!held) {
        // Wakes as soon as an event arrives, so events are posted without waiting for a tick.
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, waitMilliseconds(nextTick)) != 0) {
          held = event;
        }
      }
      bool refreshDue = false;
      if (Clock::now() >= nextTick) {
        nextTick = Clock::now() + kRefreshPeriod;
        refreshDue = owner_.frame_.hasChangedRows() || presentAll_;
      }
      if (!held && !refreshDue) {
        continue;
      }
      // Events wait (held, and in SDL's queue) while the engine holds the frame buffer.
      if (!owner_.frame_.lockForWindow(interrupted)) {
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
      owner_.frame_.unlockForWindow();
    }
  }

 private:
  // The window holds the frame-buffer lock.
  void handle(const SDL_Event& event) {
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
  // surface (first use, size change) gets every row.
  void refresh() {
    PixelRows rows = owner_.frame_.takeChangedRows();
    if (surface_ == nullptr) {
      surface_ = SDL_GetWindowSurface(window_);
      if (surface_ == nullptr) {
        return;
      }
      SDL_FillRect(surface_, nullptr, 0);
      rows = {0, owner_.frame_.height() - 1};
      presentAll_ = true;
    }
    const SDL_Rect copied = copyRows(rows);
    if (presentAll_) {
      SDL_UpdateWindowSurface(window_);
      presentAll_ = false;
    } else if (copied.h > 0) {
      SDL_UpdateWindowSurfaceRects(window_, &copied, 1);
    }
  }

  SDL_Rect copyRows(PixelRows rows) {
    const FrameBuffer& frame = owner_.frame_;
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
  InputTranslator translator_;
  SDL_Surface* surface_ = nullptr;  // owned by the window; null when it must be fetched again
  bool presentAll_ = false;         // the window lost its picture (exposed, new surface)
  bool swallowEnterUp_ = false;     // Enter went down as the full-screen switch
};

std::string WindowThread::open(const WindowSettings& settings) {
  std::promise<std::string> opened;
  std::future<std::string> result = opened.get_future();
  thread_ =
      std::jthread([this, settings, promise = std::move(opened)](std::stop_token stop) mutable {
        run(std::move(stop), settings, std::move(promise));
      });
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
  frame_.wake();
  thread_.join();
  thread_ = {};
}

bool WindowThread::call(const std::function<void(SDL_Window*)>& task) {
  if (!running()) {
    return false;
  }
  std::unique_lock lock(requestMutex_);
  request_ = &task;
  requestPending_ = true;
  frame_.wake();
  requestDone_.wait(lock, [this] { return !requestPending_.load(); });
  return true;
}

void WindowThread::serveRequest(SDL_Window* window) {
  if (!requestPending_.load()) {
    return;
  }
  {
    std::lock_guard lock(requestMutex_);
    (*request_)(window);
    request_ = nullptr;
    requestPending_ = false;
  }
  requestDone_.notify_all();
}

void WindowThread::run(std::stop_token stop, WindowSettings settings,
                       std::promise<std::string> opened) {
  const SdlVideo video;
  if (!video.ok()) {
    opened.set_value(video.error());
    return;
  }
  Uint32 windowFlags = SDL_WINDOW_SHOWN;
  if ((settings.flags & WindowFlags::Fullscreen) != 0) {
    windowFlags |= SDL_WINDOW_FULLSCREEN;
  }
  if ((settings.flags & WindowFlags::NoSwitch) == 0) {
    // Resizable is what gives the window a maximise button, which switches to full screen.
    windowFlags |= SDL_WINDOW_RESIZABLE;
  }
  const SdlWindowHandle window(SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                                SDL_WINDOWPOS_CENTERED, settings.width,
                                                settings.height, windowFlags));
  if (!window) {
    opened.set_value(std::string("SDL_CreateWindow: ") + SDL_GetError());
    return;
  }
  SDL_RaiseWindow(window.get());
  // Without a window manager nobody else gives the new window the focus.
  SDL_SetWindowInputFocus(window.get());
  SDL_StartTextInput();
  Loop loop(*this, window.get(), settings);
  if (!loop.showFirstFrame()) {
    opened.set_value(std::string("SDL_GetWindowSurface: ") + SDL_GetError());
    return;
  }
  opened.set_value({});
  loop.run(stop);
}
