// SDL input events to InputEvents: key codes and characters, buttons and double clicks,
// wheel positions, pointer motion with enter and leave, focus and the close button.
//
// Thread rule: the window thread only (it owns the translator), holding the frame-buffer
// lock, since posting is only allowed while the window holds it. The front end's posting
// policy (merging, the close kept) applies to everything posted. The translator makes no
// SDL calls, so it can be driven from hand-made events.
#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <optional>

#include "driver.h"

class InputTranslator {
 public:
  explicit InputTranslator(WindowHost& host) : host_(host) {}
  InputTranslator(const InputTranslator&) = delete;
  InputTranslator& operator=(const InputTranslator&) = delete;

  // The drawing area's top left corner on the screen; motion is measured from screen
  // positions, so the window's own moves must not read as pointer motion.
  void setWindowPosition(int32_t x, int32_t y);

  // Translates one event and posts what it gives. A key press is held back until the next
  // event, which may be the text that it typed; flush() ends a batch.
  void translate(const SDL_Event& event);
  // Posts a key press still waiting for its text. Call after the last event of a batch.
  void flush();

 private:
  struct PendingKey {
    int32_t kind = 0;
    int32_t scancode = 0;
    SDL_Keycode key = 0;
  };

  void onWindowEvent(const SDL_WindowEvent& window);
  void onMotion(const SDL_MouseMotionEvent& motion);
  void onButton(const SDL_MouseButtonEvent& button);
  void onWheel(const SDL_MouseWheelEvent& wheel);
  void onKey(const SDL_KeyboardEvent& key);
  void post(int32_t kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0);
  void enter(int32_t dx, int32_t dy);
  void leave();

  WindowHost& host_;
  std::optional<PendingKey> pendingKey_;

  bool active_ = false;          // the window has the keyboard focus
  bool pointerInside_ = false;   // SDL says the pointer is over the window
  bool reportedInside_ = false;  // a MouseEnter was posted and no MouseLeave since
  int32_t buttonsHeld_ = 0;      // MouseButton bits

  int32_t windowX_ = 0;
  int32_t windowY_ = 0;
  bool seenPointer_ = false;  // no move yet: the first one has no motion
  int32_t pointerX_ = 0;      // drawing-area position of the last move
  int32_t pointerY_ = 0;
  int32_t screenX_ = 0;  // screen position of the last move
  int32_t screenY_ = 0;

  int32_t wheel_ = 0;
  int32_t horizontalWheel_ = 0;
};
