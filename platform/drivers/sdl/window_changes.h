// What a window manager's moves and resizes of the window mean for the pointer and for the
// frame's placement in the window.
//
// The manager moves and resizes the window in its own time, under a pointer that may not
// move at all. SDL then repeats positions measured from where the window was, and sends no
// motion for a pointer that stayed; a manager that frames a new window puts the frame, not
// the inside, where the window asked to be; one that ends hands a full-screen window its own
// size back without a word to SDL. Here the pointer is read again after each change, a
// pointer that stayed on the screen is placed without a move, and the placement follows the
// window's size whatever changed it.
//
// Thread rule: the window thread only, without the frame-buffer lock (the pointer and the
// window are asked of the display server) and with the host keeping its posts
// (WindowHost::keepPosts), since the input rules learn here where the pointer is.
#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

#include <functional>
#include <optional>
#include <utility>

#include "platform/drivers/sdl/fullscreen_switch.h"
#include "platform/drivers/sdl/pointer_position.h"
#include "platform/drivers/sdl/sdl_input.h"
#include "platform/drivers/sdl/window_placement.h"

namespace eng::sdl {

// Just after creating a window at `place`: once a window manager has framed it, its inside
// is moved to `place` again, so the drawing area is where it was meant to be. Returns at
// once without a manager, off X11 and for a full-screen window.
void placeInsideFrame(SDL_Window* window, WindowPlacement place);

class WindowChanges {
 public:
  // window, translator and fullscreen outlive this. takeSurface takes the window's surface
  // again and the frame's placement in it (and calls surfaceTaken() when it has one).
  WindowChanges(SDL_Window* window, InputTranslator& translator, FullscreenSwitch& fullscreen,
                std::function<void()> takeSurface)
      : window_(window),
        translator_(translator),
        switch_(fullscreen),
        takeSurface_(std::move(takeSurface)),
        place_(windowOnScreen(window)) {
    translator_.setWindowPosition(place_.x, place_.y);
    SDL_GetWindowSize(window, &queuedWidth_, &queuedHeight_);
  }
  WindowChanges(const WindowChanges&) = delete;
  WindowChanges& operator=(const WindowChanges&) = delete;

  // A pointer motion, before it is translated. True where it was dealt with here: the first
  // motion after a change is read from the pointer itself, and is no move at all where the
  // pointer stayed on the screen.
  bool motion(const SDL_Event& event);
  // SDL_WINDOWEVENT_ENTER or _LEAVE, before it is translated. True where it was dealt with
  // here and is not to be translated: with the pointer still where it was at the last move,
  // it is no crossing of the pointer's (the window moved, resized or was reframed under it,
  // or SDL measured it by a size the window no longer has), and the input rules learn over
  // which side it is once the batch is handled; said to cross to where the window system
  // does not have the pointer, it is dropped.
  bool crossing(const SDL_Event& event);
  // After a window event that may come with a new place or size was translated (moved,
  // size changed, shown, restored).
  void windowChanged(const SDL_WindowEvent& event);
  // After a batch of events: SDL sends no motion for a pointer that stayed through a change,
  // so the input rules learn its place in the window from here.
  void afterBatch();
  // The placement follows the window's size whatever changed it (a manager that resized
  // the window, or died and left it at its old size) even where SDL reported no change.
  void followWindowSize();
  // The window's size when the placement was made: call after each surface taken.
  void surfaceTaken();

  // The full-screen switch's settling, which puts the pointer where it belongs: before
  // each event, and after a switch was started and the new surface taken.
  void settleIfOverdue();
  void settleIfArrived();

 private:
  bool placeStillPointer(const ScreenPoint& pointer);
  bool onClampingEdge(const SDL_MouseMotionEvent& motion) const;
  void follow(const WindowBox& now);
  // Whether the pointer is over the window as last placed (place_); whether it is where it
  // was at the last move (lastPointer_).
  bool over(const ScreenPoint& pointer) const;
  bool still(const ScreenPoint& pointer) const;
  void judgeAfterBatch();
  void settled();
  void leftFullscreenByItself();
  SDL_Event pointerNow(const SDL_Event& motion);

  SDL_Window* window_;
  InputTranslator& translator_;
  FullscreenSwitch& switch_;
  std::function<void()> takeSurface_;
  // Where the window is on the screen, as the window system last said (windowOnScreen()).
  WindowBox place_;
  // SDL's size for the window as of the event being handled: the last size change before
  // it in SDL's queue (SDL's figures now may be ahead of it).
  int queuedWidth_ = 0;
  int queuedHeight_ = 0;
  int surfaceWidth_ = 0;  // the window's size when the placement was made
  int surfaceHeight_ = 0;
  // The window moved or changed size since the last pointer position; a new window may
  // have been moved (centred) before its first position was taken.
  bool pointerStale_ = true;
  // A window manager holds the window in its frame (windowFramed()), and did at some change.
  bool framed_ = false;
  bool framedOnce_ = false;
  // The pointer on the screen at the last move posted, once there was one.
  std::optional<ScreenPoint> lastPointer_;
  bool windowChanged_ = false;  // the window moved or changed size in this batch
};

}  // namespace eng::sdl
