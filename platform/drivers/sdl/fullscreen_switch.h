// Switching the window between a window and full screen, and what the switch does to the
// pointer.
//
// A switch moves and resizes the window under the pointer, in steps that the window manager
// takes in its own time, and SDL puts the pointer back on the window pixel it was on, which
// is another frame pixel (or outside a smaller window). None of that is the player's doing:
// until the window has its new size, pointer events are dropped; then the pointer goes back
// on the frame pixel it was on, and the input rules learn where it is without a move.
//
// Thread rule: the window thread only, without the frame-buffer lock (it waits on the
// display server) and with the host keeping its posts (WindowHost::keepPosts), since
// settling tells the input rules where the pointer is.
#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

#include <cstdint>
#include <optional>

#include "platform/drivers/sdl/sdl_input.h"
#include "platform/window/driver.h"

namespace eng::sdl {

// A display mode of exactly width x height on the given display, if it has one.
std::optional<SDL_DisplayMode> exactMode(int display, int32_t width, int32_t height);

// Full screen switches the display to a mode of the frame's size when it has one (SDL
// switches back on leaving full screen and when the window closes); otherwise it covers the
// desktop in its own mode and the frame is shown scaled (frame_placement.h).
Uint32 fullscreenFlag(int display, int32_t width, int32_t height);

class FullscreenSwitch {
 public:
  // window and translator outlive the switch; placement is where the frame shows in the
  // window now, kept up to date by the caller. Without a window manager (managed false)
  // nobody acts on SDL's request for full screen in the desktop's mode: the switch then
  // covers the display with the window itself, and puts it back where it was.
  FullscreenSwitch(SDL_Window* window, InputTranslator& translator, const FramePlacement& placement,
                   bool managed)
      : window_(window), translator_(translator), placement_(placement), managed_(managed) {}
  FullscreenSwitch(const FullscreenSwitch&) = delete;
  FullscreenSwitch& operator=(const FullscreenSwitch&) = delete;

  bool isFullscreen() const;

  // Asks SDL for full screen (on) or a window again, for a frame of frameWidth x
  // frameHeight. The window's surface is gone then: the caller takes the new one, then
  // calls settleIfArrived().
  void start(bool on, int32_t frameWidth, int32_t frameHeight);
  // Whether a switch is under way: pointer events are dropped while it is.
  bool active() const { return switching_.has_value(); }

  // Call after the window moved or changed size. Ends a switch once the window has the
  // place and size it is for; true when it ended now.
  bool settleIfArrived();
  // Call before each event. Ends a switch that took too long, whatever the window did;
  // true when it ended now.
  bool settleIfOverdue();

  // Call after the window moved or changed size, when no switch is under way. A manager
  // may restore a window in two steps (kwin: a place of its own, then the old one), and the
  // switch settles at the first: while the pointer is still where the switch put it, soon
  // after, it goes on the same frame pixel of the window where it is now. True when it did:
  // the input rules were told, as by a settle.
  bool followRestore();

  // Events that come from the pointer moving over the window, crossings included.
  static bool isPointerEvent(const SDL_Event& event);

 private:
  bool atTarget() const;
  void settle();
  void placePointer(int x, int y, int width, int height);

  SDL_Window* window_;
  InputTranslator& translator_;
  const FramePlacement& placement_;
  const bool managed_;
  std::optional<SDL_Rect> covering_;  // the window's own place while it covers the display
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
  // After leaving full screen: where the pointer was put (on the screen and in the frame),
  // and until when the window may still be on its way back.
  struct Restore {
    InputTranslator::FramePoint pointer;
    int screenX = 0;
    int screenY = 0;
    Uint32 until = 0;
  };
  std::optional<Restore> restore_;
};

}  // namespace eng::sdl
