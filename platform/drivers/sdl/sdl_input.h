// SDL input events to what they mean for the front end's input rules (input_state.h): key
// codes and characters, buttons and double clicks, wheel steps, pointer positions, crossings,
// focus and the close button.
//
// Thread rule: the window thread only (it owns the translator), with the host keeping its
// posts for the frame-buffer lock (WindowHost::keepPosts) or holding that lock, since posting
// is only allowed while the window holds it. The translator makes no SDL
// calls, so it can be driven from hand-made events.
#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/window/driver.h"

namespace eng::sdl {

class InputTranslator {
 public:
  explicit InputTranslator(WindowHost& host) : input_(host.input()) {}
  InputTranslator(const InputTranslator&) = delete;
  InputTranslator& operator=(const InputTranslator&) = delete;

  // The drawing area's top left corner on the screen; motion is measured from screen
  // positions, so the window's own moves must not read as pointer motion.
  void setWindowPosition(int32_t x, int32_t y);
  // Where the frame shows in the window: pointer positions in the window map back to frame
  // pixels through it. Until it is set, window pixels are frame pixels.
  void setPlacement(const FramePlacement& placement);

  // The frame pixel under the pointer as last seen, while the pointer is over the window.
  struct FramePoint {
    int32_t x = 0;
    int32_t y = 0;
  };
  std::optional<FramePoint> pointerInFrame() const;
  // The window system put the pointer at window pixel (x, y), over the window or not (the
  // window changed under it): the input rules learn where it is without a move. Over the
  // window after a leave, it enters there at once, with no motion.
  void pointerPlaced(int32_t x, int32_t y, bool inside);

  // Translates one event and hands what it means to the front end's input rules. A key
  // press is held back until the next event, which may be the text that it typed; a motion
  // too, since SDL reports leaving as a motion to the window's edge (clamped, not where the
  // pointer went) followed by the leave; key releases too, since SDL releases every key it
  // holds just before it reports the focus lost, in an order of its own, and the input
  // rules release them then in theirs (the same on every driver). flush() ends a batch.
  void translate(const SDL_Event& event);
  // Passes on a key press or motion still waiting. Call after the last event of a batch.
  void flush();
  // Drops a motion still waiting: it was measured against a window that has changed since.
  void forgetMotion() { pendingMotion_.reset(); }

 private:
  struct PendingKey {
    int32_t kind = 0;
    int32_t scancode = 0;
    SDL_Keycode key = 0;
    int32_t modifiers = 0;  // KeyModifier bits
  };
  void passOnMotion(const SDL_MouseMotionEvent& motion);
  void passOnReleases();

  void onWindowEvent(const SDL_WindowEvent& window);
  void onButton(const SDL_MouseButtonEvent& button);
  void onWheel(const SDL_MouseWheelEvent& wheel);
  void onKey(const SDL_KeyboardEvent& key);

  InputState& input_;
  std::optional<PendingKey> pendingKey_;
  std::optional<SDL_MouseMotionEvent> pendingMotion_;
  std::vector<int32_t> pendingReleases_;  // scancodes of key releases, in order
  int32_t frameX(int32_t x) const { return placement_ ? placement_->frameX(x) : x; }
  int32_t frameY(int32_t y) const { return placement_ ? placement_->frameY(y) : y; }

  int32_t windowX_ = 0;
  int32_t windowY_ = 0;
  std::optional<FramePlacement> placement_;
  bool inside_ = false;                 // the pointer is over the window
  std::optional<FramePoint> lastSeen_;  // frame position of the last pointer position
};

}  // namespace eng::sdl
