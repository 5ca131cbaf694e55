#include "platform/drivers/sdl/window_changes.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/drivers/sdl/window_manager_presence.h"

namespace {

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

}  // namespace

// Under X11 a window manager frames a new window and puts the frame, not the inside, where
// SDL asked: once the window is on the screen (exposed) and framed (where the manager says
// how large its frames are), the inside is moved there again, and opening waits for the
// move, so the pointer placed right after opening lands where it is meant to. Without a
// manager the window is exposed where it was asked for, with no frame, and nothing moves.
void placeInsideFrame(SDL_Window* window, WindowPlacement place) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0 ||
      (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
    return;
  }
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    SDL_PumpEvents();
    if ((windowEventWaiting(SDL_WINDOWEVENT_EXPOSED) && !frameSizePending(window)) ||
        SDL_GetTicks() - start > kShowTimeoutMs) {
      break;
    }
    SDL_Delay(kShowPollMs);
  }
  // The frame's size came with an event that SDL reads on this pump.
  SDL_PumpEvents();
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
      (top != 0 || left != 0)) {
    // SDL takes the borders into account once it knows them, and waits a moment for the
    // move; a busy manager takes longer, and a pointer placed before the move would land
    // where the window was.
    SDL_SetWindowPosition(window, place.x, place.y);
    const Uint32 asked = SDL_GetTicks();
    while (!insidePlacedAt(window, place.x, place.y) && SDL_GetTicks() - asked <= kShowTimeoutMs) {
      SDL_Delay(kShowPollMs);
      SDL_PumpEvents();
    }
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

bool WindowChanges::motion(const SDL_Event& event) {
  if (!pointerStale_) {
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    lastPointer_ = ScreenPoint{x + event.motion.x, y + event.motion.y};
    return false;
  }
  const ScreenPoint pointer = pointerPosition(window_);
  if (placeStillPointer(pointer)) {
    return true;
  }
  lastPointer_ = pointer;
  translator_.translate(pointerNow(event));
  return true;
}

void WindowChanges::windowChanged() {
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
  settleIfArrived();
}

void WindowChanges::afterBatch() {
  if (!windowChanged_) {
    return;
  }
  windowChanged_ = false;
  if (pointerStale_ && !switch_.active()) {
    placeStillPointer(pointerPosition(window_));
  }
}

void WindowChanges::followWindowSize() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width != surfaceWidth_ || height != surfaceHeight_) {
    takeSurface_();
  }
}

void WindowChanges::surfaceTaken() {
  SDL_GetWindowSize(window_, &surfaceWidth_, &surfaceHeight_);
}

void WindowChanges::settleIfOverdue() {
  if (switch_.settleIfOverdue()) {
    pointerStale_ = false;
  }
}

void WindowChanges::settleIfArrived() {
  if (switch_.settleIfArrived()) {
    pointerStale_ = false;
  }
}

// The window moved or changed size; where the pointer stayed where it was on the screen,
// that is no move: the input rules only learn where it is in the window now. True then.
bool WindowChanges::placeStillPointer(const ScreenPoint& pointer) {
  if (!lastPointer_ || pointer.x != lastPointer_->x || pointer.y != lastPointer_->y) {
    return false;
  }
  pointerStale_ = false;
  const WindowBox box = windowBox(window_);
  const int32_t inX = pointer.x - box.x;
  const int32_t inY = pointer.y - box.y;
  translator_.pointerPlaced(inX, inY, inX >= 0 && inX < box.width && inY >= 0 && inY < box.height);
  return true;
}

// A full-screen window that moved off the display's corner with no switch under way left
// full screen without the engine (its manager ended and gave it its own size back): SDL,
// which still counts it full screen, is told, so that its size and surface are the
// window's again.
void WindowChanges::leftFullscreenByItself(int x, int y) {
  if (!switch_.isFullscreen() || switch_.active()) {
    return;
  }
  SDL_Rect bounds{};
  SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds);
  if (x != bounds.x || y != bounds.y) {
    SDL_SetWindowFullscreen(window_, 0);
    takeSurface_();
  }
}

// The window moved or changed size under the pointer. SDL then repeats the last pointer
// position it knew, measured from where the window was, and a position queued before
// the change is measured the same way: the first one after it is read from the pointer.
SDL_Event WindowChanges::pointerNow(const SDL_Event& motion) {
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
