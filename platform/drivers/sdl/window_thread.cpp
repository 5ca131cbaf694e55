#include "platform/drivers/sdl/window_thread.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/drivers/sdl/input_translation.h"
#include "platform/drivers/sdl/pointer_position.h"
#include "platform/drivers/sdl/sdl_video.h"
#include "platform/drivers/sdl/window_placement.h"
#include "platform/drivers/sdl/x11_errors.h"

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
// How long opening waits for a new window to be on the screen, framed by a window manager
// if there is one: a manager frames a window in milliseconds, so longer means none answers.
constexpr Uint32 kShowTimeoutMs = 1000;
// Polling interval of that wait: short against the manager's reaction.
constexpr Uint32 kShowPollMs = 1;
// How long a switch to or from full screen may take before the pointer is put back in any
// case: a window manager takes a few steps of milliseconds each.
constexpr Uint32 kSwitchSettleMs = 500;

// A display mode of exactly width x height on the given display, if it has one.
std::optional<SDL_DisplayMode> exactMode(int display, int32_t width, int32_t height) {
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w == width && mode.h == height) {
      return mode;
    }
  }
  return std::nullopt;
}

// Full screen switches the display to a mode of the frame's size when it has one (SDL
// switches back on leaving full screen and when the window closes); otherwise it covers the
// desktop in its own mode and the frame is shown scaled (frame_placement.h).
Uint32 fullscreenFlag(int display, int32_t width, int32_t height) {
  return exactMode(display, width, height) ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
}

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
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 ||
      (top == 0 && left == 0)) {
    return;
  }
  // SDL takes the borders into account once it knows them, and waits for the move.
  SDL_SetWindowPosition(window, place.x, place.y);
}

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
    if (!takeSurface()) {
      return false;
    }
    draw(frame_.takeChangedRows());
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
    if (switching_ && SDL_TICKS_PASSED(SDL_GetTicks(), switching_->until)) {
      settle();
    }
    if (switching_ && isPointerEvent(event)) {
      return;  // the switch moves the window under the pointer; settle() says where it is
    }
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // At once: positions later in this batch map through the new placement.
          if (takeSurface()) {
            redrawAll_ = true;
          }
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
    } else if (event.type == SDL_MOUSEMOTION && pointerStale_) {
      translator_.translate(pointerNow(event));
      return;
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
      if (switching_ && atSwitchTarget()) {
        settle();
      }
    }
  }

  static bool isPointerEvent(const SDL_Event& event) {
    return event.type == SDL_MOUSEMOTION ||
           (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_ENTER ||
                                              event.window.event == SDL_WINDOWEVENT_LEAVE));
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

  // A switch between window and full screen moves and resizes the window under the pointer,
  // in steps that the window manager takes in its own time, and SDL puts the pointer back on
  // the window pixel it was on, which is another frame pixel (or outside a smaller window).
  // None of that is the player's doing: until the window has its new size, pointer events
  // are dropped; then the pointer goes back on the frame pixel it was on, and the input
  // rules learn where it is without a move.
  void setFullscreen(bool on) {
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    Uint32 flag = 0;
    Switch next{translator_.pointerInFrame(), on, 0, 0, 0, 0, SDL_GetTicks() + kSwitchSettleMs};
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(display, &bounds);
    next.x = bounds.x;
    next.y = bounds.y;
    if (on) {
      next.width = bounds.w;
      next.height = bounds.h;
      if (const auto mode = exactMode(display, frame_.width(), frame_.height())) {
        SDL_SetWindowDisplayMode(window_, &*mode);
        next.width = mode->w;
        next.height = mode->h;
      }
      flag = fullscreenFlag(display, frame_.width(), frame_.height());
    } else {
      // Where it is now is the full screen it leaves.
      SDL_GetWindowSize(window_, &next.width, &next.height);
    }
    switching_ = next;
    SDL_SetWindowFullscreen(window_, flag);
    if (takeSurface()) {
      redrawAll_ = true;
    }
    if (atSwitchTarget()) {
      settle();
    }
  }

  // Whether the window has the place and size the switch is for: the full screen's, or
  // others when leaving it. SDL learns of the size and the place one after the other.
  bool atSwitchTarget() const {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    const bool fullSize = width == switching_->width && height == switching_->height;
    const bool fullPlace = x == switching_->x && y == switching_->y;
    return switching_->toFullscreen ? fullSize && fullPlace : !fullSize && !fullPlace;
  }

  // The switch is over (or took too long): the pointer back on its frame pixel, the pointer
  // events of the switch gone, the input rules told where it is.
  void settle() {
    const Switch done = *switching_;
    switching_.reset();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    translator_.setWindowPosition(x, y);
    if (done.pointer) {
      const FramePlacement& placement = owner_.placement_;
      // On the screen, not in the window: the window system may not have moved the window
      // yet where SDL already has it.
      SDL_WarpMouseGlobal(x + placement.windowX(done.pointer->x),
                          y + placement.windowY(done.pointer->y));
    }
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
    dropCrossings();
    const ScreenPoint pointer = pointerPosition(window_);
    const bool inside =
        pointer.x >= x && pointer.x < x + width && pointer.y >= y && pointer.y < y + height;
    translator_.pointerPlaced(pointer.x - x, pointer.y - y, inside);
    pointerStale_ = false;
  }

  // Takes the crossings out of SDL's queue, keeping its other window events in order.
  static void dropCrossings() {
    std::vector<SDL_Event> kept;
    SDL_Event event{};
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1) {
      if (!isPointerEvent(event)) {
        kept.push_back(event);
      }
    }
    for (SDL_Event& e : kept) {
      SDL_PushEvent(&e);
    }
  }

  // A new window surface (first use, size change): black all over, and the frame's
  // placement in it for drawing, for pointer positions and for placing the pointer.
  bool takeSurface() {
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) {
      return false;
    }
    SDL_FillRect(surface_, nullptr, 0);
    const FramePlacement placement =
        placeFrame(frame_.width(), frame_.height(), surface_->w, surface_->h);
    owner_.placement_ = placement;
    translator_.setPlacement(placement);
    shownValid_ = false;
    if (!placement.identity()) {
      sourceColumn_.resize(static_cast<size_t>(placement.width));
      for (int32_t i = 0; i < placement.width; ++i) {
        sourceColumn_[static_cast<size_t>(i)] = placement.frameX(placement.x + i);
      }
      // firstRow_[y] is the first picture row showing frame row y; the next one's ends it.
      firstRow_.assign(static_cast<size_t>(frame_.height()) + 1, placement.height);
      int32_t row = 0;
      for (int32_t j = 0; j < placement.height; ++j) {
        for (const int32_t source = placement.frameY(placement.y + j); row <= source; ++row) {
          firstRow_[static_cast<size_t>(row)] = j;
        }
      }
      scaledRow_.resize(static_cast<size_t>(placement.width));
      shown_.resize(static_cast<size_t>(frame_.width()) * static_cast<size_t>(frame_.height()));
    }
    return true;
  }

  // Copies rows to the surface; returns how many rectangles of rects_ to send.
  size_t draw(PixelRows rows) {
    if (!owner_.placement_.identity()) {
      return copyScaledRows(rows);
    }
    if (surface_->format->format == kFrameFormat) {
      return copyDifferingRows(rows);
    }
    rects_[0] = convertRows(rows);
    return rects_[0].h > 0 ? 1 : 0;
  }

  // The window holds the frame-buffer lock. Copies changed rows and shows them; a new
  // surface (first use, size change) gets every row, an exposed window its whole surface.
  void refresh() {
    PixelRows rows = frame_.takeChangedRows();
    if (surface_ == nullptr) {
      if (!takeSurface()) {
        return;
      }
      redrawAll_ = true;
    }
    if (redrawAll_) {
      rows = {0, frame_.height() - 1};
      presentAll_ = true;
      redrawAll_ = false;
    }
    const size_t count = draw(rows);
    if (presentAll_) {
      SDL_UpdateWindowSurface(window_);
      presentAll_ = false;
    } else if (count > 0) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(count));
    }
  }

  // The frame shown scaled: each changed row is compared with the copy last shown (the
  // surface holds it scaled), and a row that differs is scaled once and copied to every
  // surface row that shows it, as runs of rows in rects_; returns how many. Right after
  // takeSurface every row is drawn, since rows is all of them then.
  size_t copyScaledRows(PixelRows rows) {
    const FramePlacement& placement = owner_.placement_;
    const int32_t width = frame_.width();
    const int32_t last = std::min(rows.last, frame_.height() - 1);
    if (rows.empty() || rows.first > last) {
      return 0;
    }
    const bool mustLock = SDL_MUSTLOCK(surface_);
    if (mustLock && SDL_LockSurface(surface_) != 0) {
      return 0;
    }
    const bool sameFormat = surface_->format->format == kFrameFormat;
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
    const int bytesPerPixel = surface_->format->BytesPerPixel;
    size_t count = 0;
    bool inRun = false;
    for (int32_t y = rows.first; y <= last; ++y) {
      const uint32_t* from = frame_.pixels() + static_cast<size_t>(y) * width;
      uint32_t* seen = shown_.data() + static_cast<size_t>(y) * width;
      if (shownValid_ && std::memcmp(from, seen, rowBytes) == 0) {
        inRun = false;
        continue;
      }
      std::memcpy(seen, from, rowBytes);
      const int32_t top = placement.y + firstRow_[static_cast<size_t>(y)];
      const int32_t bottom = placement.y + firstRow_[static_cast<size_t>(y) + 1];
      if (top >= bottom) {
        continue;  // shrunk: this row is not shown
      }
      for (size_t i = 0; i < scaledRow_.size(); ++i) {
        scaledRow_[i] = from[sourceColumn_[i]];
      }
      for (int32_t r = top; r < bottom; ++r) {
        uint8_t* to = static_cast<uint8_t*>(surface_->pixels) +
                      static_cast<size_t>(r) * surface_->pitch +
                      static_cast<size_t>(placement.x) * bytesPerPixel;
        if (sameFormat) {
          std::memcpy(to, scaledRow_.data(), scaledRow_.size() * sizeof(uint32_t));
        } else {
          SDL_ConvertPixels(placement.width, 1, kFrameFormat, scaledRow_.data(),
                            placement.width * 4, surface_->format->format, to, surface_->pitch);
        }
      }
      if (inRun || count == kMaxUpdateRects) {
        // Out of rectangles, the last one stretches over the unchanged rows up to here.
        rects_[count - 1].h = bottom - rects_[count - 1].y;
      } else {
        rects_[count++] = {placement.x, top, placement.width, bottom - top};
      }
      inRun = true;
    }
    shownValid_ = true;
    if (mustLock) {
      SDL_UnlockSurface(surface_);
    }
    return count;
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
  bool redrawAll_ = false;          // a new surface: every row to draw
  bool swallowEnterUp_ = false;     // Enter went down as the full-screen switch
  // The window moved or changed size since the last pointer position; a new window may
  // have been moved (centred) before its first position was taken.
  bool pointerStale_ = true;
  // A switch between window and full screen under way (setFullscreen, settle).
  struct Switch {
    std::optional<InputTranslator::FramePoint> pointer;  // under it before, when inside
    bool toFullscreen = false;
    int x = 0;  // the full screen's place and size
    int y = 0;
    int width = 0;
    int height = 0;
    Uint32 until = 0;  // SDL ticks: settled by then whatever the window did
  };
  std::optional<Switch> switching_;
  std::array<SDL_Rect, kMaxUpdateRects> rects_{};  // the rows a refresh sends
  // The scaled picture (placement not the identity):
  std::vector<uint32_t> shown_;        // the frame as last shown, row by row
  bool shownValid_ = false;            // shown_ holds that (false after a new surface)
  std::vector<int32_t> sourceColumn_;  // frame column shown by each picture column
  std::vector<int32_t> firstRow_;      // first picture row of each frame row, and the end
  std::vector<uint32_t> scaledRow_;    // one frame row, scaled to the picture's width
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
  ignoreMessagesToGoneWindows();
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
  placeInsideFrame(window.get(), place);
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
