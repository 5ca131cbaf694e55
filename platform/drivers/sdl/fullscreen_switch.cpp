#include "platform/drivers/sdl/fullscreen_switch.h"

#include <SDL_mouse.h>
#include <SDL_timer.h>

#include <algorithm>
#include <vector>

#include "platform/drivers/sdl/pointer_position.h"
#include "platform/drivers/sdl/sdl_video.h"
#include "platform/drivers/sdl/window_placement.h"

namespace eng::sdl {

namespace {

// How long a switch to or from full screen may take before the pointer is put back in any
// case: a window manager takes a few steps of milliseconds each.
constexpr Uint32 kSwitchSettleMs = 500;

// Takes the crossings out of SDL's queue, keeping its other window events in order.
void dropCrossings() {
  std::vector<SDL_Event> kept;
  SDL_Event event{};
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1) {
    if (!FullscreenSwitch::isPointerEvent(event)) {
      kept.push_back(event);
    }
  }
  for (SDL_Event& e : kept) {
    SDL_PushEvent(&e);
  }
}

}  // namespace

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

Uint32 fullscreenFlag(int display, int32_t width, int32_t height) {
  return exactMode(display, width, height) ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool FullscreenSwitch::isFullscreen() const {
  return covering_.has_value() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool FullscreenSwitch::isPointerEvent(const SDL_Event& event) {
  return event.type == SDL_MOUSEMOTION ||
         (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_ENTER ||
                                            event.window.event == SDL_WINDOWEVENT_LEAVE));
}

void FullscreenSwitch::start(bool on, int32_t frameWidth, int32_t frameHeight) {
  const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  Uint32 flag = 0;
  Switch next{translator_.pointerInFrame(), on, 0, 0, 0, 0, SDL_GetTicks() + kSwitchSettleMs};
  SDL_Rect bounds{};
  SDL_GetDisplayBounds(display, &bounds);
  next.x = bounds.x;
  next.y = bounds.y;
  if (!managed_ && (covering_ || !exactMode(display, frameWidth, frameHeight))) {
    // The display in its own mode, covered by the window; the frame shows scaled in it. (A
    // mode of the frame's size is SDL's to switch to, manager or not.)
    if (on && !covering_) {
      SDL_Rect own{};
      SDL_GetWindowPosition(window_, &own.x, &own.y);
      SDL_GetWindowSize(window_, &own.w, &own.h);
      covering_ = own;
      next.width = bounds.w;
      next.height = bounds.h;
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else if (!on && covering_) {
      SDL_GetWindowSize(window_, &next.width, &next.height);
      const SDL_Rect own = *covering_;
      covering_.reset();
      SDL_SetWindowSize(window_, own.w, own.h);
      SDL_SetWindowPosition(window_, own.x, own.y);
    }
    switching_ = next;
    return;
  }
  if (on) {
    next.width = bounds.w;
    next.height = bounds.h;
    if (const auto mode = exactMode(display, frameWidth, frameHeight)) {
      SDL_SetWindowDisplayMode(window_, &*mode);
      next.width = mode->w;
      next.height = mode->h;
    }
    flag = fullscreenFlag(display, frameWidth, frameHeight);
  } else {
    // Where it is now is the full screen it leaves.
    SDL_GetWindowSize(window_, &next.width, &next.height);
  }
  switching_ = next;
  SDL_SetWindowFullscreen(window_, flag);
}

bool FullscreenSwitch::settleIfArrived() {
  if (!switching_ || !atTarget()) {
    return false;
  }
  settle();
  return true;
}

bool FullscreenSwitch::settleIfOverdue() {
  if (!switching_ || !SDL_TICKS_PASSED(SDL_GetTicks(), switching_->until)) {
    return false;
  }
  settle();
  return true;
}

// Whether the window has the place and size the switch is for: the full screen's, or
// others when leaving it. SDL learns of the size and the place one after the other.
bool FullscreenSwitch::atTarget() const {
  const WindowBox box = windowBox(window_);
  const bool fullSize = box.width == switching_->width && box.height == switching_->height;
  const bool fullPlace = box.x == switching_->x && box.y == switching_->y;
  // On Wayland every place reads 0, 0: the size alone tells.
  const bool leftPlace = !fullPlace || onWayland();
  return switching_->toFullscreen ? fullSize && fullPlace : !fullSize && leftPlace;
}

// The switch is over (or took too long): the pointer back on its frame pixel, the pointer
// events of the switch gone, the input rules told where it is.
void FullscreenSwitch::settle() {
  const Switch done = *switching_;
  switching_.reset();
  restore_.reset();
  const auto [x, y, width, height] = windowBox(window_);
  translator_.setWindowPosition(x, y);
  if (done.pointer && !pointerOwnedByCompositor()) {
    // On the screen, not in the window: the window system may not have moved the window
    // yet where SDL already has it.
    const int screenX = x + placement_.windowX(done.pointer->x);
    const int screenY = y + placement_.windowY(done.pointer->y);
    SDL_WarpMouseGlobal(screenX, screenY);
    if (!done.toFullscreen) {
      restore_ = Restore{*done.pointer, screenX, screenY, SDL_GetTicks() + kSwitchSettleMs};
    }
  }
  placePointer(x, y, width, height);
}

bool FullscreenSwitch::followRestore() {
  if (!restore_ || switching_) {
    return false;
  }
  const Restore restore = *restore_;
  const ScreenPoint now = pointerPosition(window_);
  if (SDL_TICKS_PASSED(SDL_GetTicks(), restore.until) || now.x != restore.screenX ||
      now.y != restore.screenY) {
    restore_.reset();  // over, or the player has moved the pointer since
    return false;
  }
  const auto [x, y, width, height] = windowBox(window_);
  const int screenX = x + placement_.windowX(restore.pointer.x);
  const int screenY = y + placement_.windowY(restore.pointer.y);
  if (screenX == restore.screenX && screenY == restore.screenY) {
    return false;
  }
  translator_.setWindowPosition(x, y);
  SDL_WarpMouseGlobal(screenX, screenY);
  restore_->screenX = screenX;
  restore_->screenY = screenY;
  placePointer(x, y, width, height);
  return true;
}

// The pointer events of the warp gone, the input rules told where the pointer is.
void FullscreenSwitch::placePointer(int x, int y, int width, int height) {
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEMOTION);
  dropCrossings();
  const ScreenPoint pointer = pointerPosition(window_);
  const bool inside =
      pointer.x >= x && pointer.x < x + width && pointer.y >= y && pointer.y < y + height;
  translator_.pointerPlaced(pointer.x - x, pointer.y - y, inside);
}

}  // namespace eng::sdl
