#include "platform/drivers/sdl/window_changes.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/drivers/sdl/window_manager_presence.h"

namespace eng::sdl {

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
  if (!pointerStale_ && !onClampingEdge(event.motion)) {
    lastPointer_ = ScreenPoint{place_.x + event.motion.x, place_.y + event.motion.y};
    return false;
  }
  // SDL puts a pointer that it judges outside the window (by the size it had then, which may
  // be behind a window that grew) on the window's edge: where it really is, the server says,
  // as after a change.
  if (!pointerStale_) {
    follow(windowOnScreen(window_));
  }
  const ScreenPoint pointer = pointerPosition(window_);
  if (still(pointer)) {
    judgeAfterBatch();
    return true;
  }
  // Outside with no button held no move is due (a leave's clamped motion): the last point
  // moved to stays the last inside.
  if (event.motion.state != 0 || over(pointer)) {
    lastPointer_ = pointer;
  }
  translator_.translate(pointerNow(event));
  return true;
}

bool WindowChanges::crossing(const SDL_Event& event) {
  // The compositor's own crossings, which are exact: the window system's pointer stays where
  // it last was over the window, which would make every leave look still.
  if (pointerOwnedByCompositor()) {
    return false;
  }
  if (!lastPointer_) {
    return false;  // the first crossing, as the window opens under the pointer or it comes in
  }
  follow(windowOnScreen(window_));
  const ScreenPoint pointer = pointerPosition(window_);
  if (still(pointer)) {
    // The window changed under the pointer, or SDL judged it by a size the window no
    // longer has. A manager takes a few steps, under which the pointer may be off the
    // window for a moment: where the window ends up decides, once the batch is handled.
    translator_.forgetMotion();
    judgeAfterBatch();
    return true;
  }
  if (over(pointer) == (event.window.event == SDL_WINDOWEVENT_ENTER)) {
    return false;
  }
  // Said to cross where the window system has the pointer on the other side (it went out
  // and back in meanwhile, and crosses again): the motion that came with it was measured
  // the same way, and the next one is read from the pointer.
  translator_.forgetMotion();
  pointerStale_ = true;
  return true;
}

bool WindowChanges::over(const ScreenPoint& pointer) const {
  return pointer.x >= place_.x && pointer.x < place_.x + place_.width && pointer.y >= place_.y &&
         pointer.y < place_.y + place_.height;
}

bool WindowChanges::still(const ScreenPoint& pointer) const {
  return lastPointer_ && pointer.x == lastPointer_->x && pointer.y == lastPointer_->y;
}

void WindowChanges::judgeAfterBatch() {
  pointerStale_ = true;
  windowChanged_ = true;
}

// Where the window system has the window now: motion queued before a change was measured
// against the window as it was, so the next one is read from the pointer.
void WindowChanges::follow(const WindowBox& now) {
  if (now != place_) {
    pointerStale_ = true;
  }
  place_ = now;
  translator_.setWindowPosition(place_.x, place_.y);
}

void WindowChanges::windowChanged(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    queuedWidth_ = event.data1;
    queuedHeight_ = event.data2;
  }
  // Where the window is now, from the window system: a move queued before the window was
  // centred is stale, SDL reports no move to a position it asked for itself, and its own
  // figures miss a manager that unframed the window as it ended.
  follow(windowOnScreen(window_));
  framed_ = windowFramed(window_);
  framedOnce_ = framedOnce_ || framed_;
  pointerStale_ = true;
  windowChanged_ = true;
  leftFullscreenByItself();
  // SDL learns a new place and size together but reports the place first: the pointer
  // must be put back through the placement of the size the window has now.
  followWindowSize();
  settleIfArrived();
  if (switch_.followRestore()) {
    settled();
  }
}

void WindowChanges::afterBatch() {
  if (!windowChanged_) {
    return;
  }
  windowChanged_ = false;
  if (pointerStale_ && !switch_.active()) {
    follow(windowOnScreen(window_));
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
    settled();
  }
}

void WindowChanges::settleIfArrived() {
  if (switch_.settleIfArrived()) {
    settled();
  }
}

// The switch told the input rules where the pointer is, in the window where it is now.
void WindowChanges::settled() {
  follow(windowOnScreen(window_));
  pointerStale_ = false;
  lastPointer_ = pointerPosition(window_);
}

// SDL clamps a motion without buttons held that it judges outside the window to the edge.
// Its size then is the one of the last size change before it in the queue.
bool WindowChanges::onClampingEdge(const SDL_MouseMotionEvent& motion) const {
  return motion.state == 0 && (motion.x <= 0 || motion.y <= 0 || motion.x >= queuedWidth_ - 1 ||
                               motion.y >= queuedHeight_ - 1);
}

// The window moved or changed size; where the pointer stayed where it was on the screen,
// that is no move: the input rules only learn where it is in the window now. True then.
bool WindowChanges::placeStillPointer(const ScreenPoint& pointer) {
  if (!still(pointer)) {
    return false;
  }
  pointerStale_ = false;
  const int32_t inX = pointer.x - place_.x;
  const int32_t inY = pointer.y - place_.y;
  translator_.pointerPlaced(inX, inY,
                            inX >= 0 && inX < place_.width && inY >= 0 && inY < place_.height);
  return true;
}

// A full-screen window left full screen without the engine, with no switch under way:
// SDL, which still counts it full screen, is told, so that its size and surface are the
// window's again. Its manager restored it (SDL then has it off the display's corner), or
// ended and let go of it, handing it back the size it had before (SDL may even have sized
// it to the display again in its own figures, on seeing it shown unframed).
void WindowChanges::leftFullscreenByItself() {
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0 || switch_.active()) {
    return;
  }
  SDL_Rect bounds{};
  SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds);
  const WindowBox own = windowBox(window_);
  const bool restored = own.x != bounds.x || own.y != bounds.y;
  // Until a manager has framed it, one may still be making it full screen.
  const bool letGo =
      framedOnce_ && !framed_ && place_ != WindowBox{bounds.x, bounds.y, bounds.w, bounds.h};
  if (!restored && !letGo) {
    return;
  }
  SDL_SetWindowFullscreen(window_, 0);
  // SDL leaves full screen at the size it counts, which may still be the display's; told
  // the size the window has, it asks for nothing the window does not have already.
  const WindowBox now = windowBox(window_);
  if (now.width != place_.width || now.height != place_.height) {
    SDL_SetWindowSize(window_, place_.width, place_.height);
  }
  takeSurface_();
}

// The window moved or changed size under the pointer. SDL then repeats the last pointer
// position it knew, measured from where the window was, and a position queued before
// the change is measured the same way: the first one after it is read from the pointer.
SDL_Event WindowChanges::pointerNow(const SDL_Event& motion) {
  pointerStale_ = false;
  const ScreenPoint pointer = pointerPosition(window_);
  SDL_Event now = motion;
  now.motion.x = pointer.x - place_.x;
  now.motion.y = pointer.y - place_.y;
  return now;
}

}  // namespace eng::sdl
