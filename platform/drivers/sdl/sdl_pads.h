// SDL's game controllers (its game-controller API, with the mappings of SDL's own database)
// as facts for the front end's pad rules (pad_input.h): controllers opened as they connect
// (hot-plug, and those there at start), their buttons and axes in the standard layout, the
// same pad told apart by its GUID and serial; and rumble.
//
// Thread rule: the window thread only, with SDL's game-controller subsystem running, and the
// host keeping its posts for the frame-buffer lock (WindowHost::keepPosts) or holding it.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <cstdint>
#include <map>

#include "platform/window/driver.h"

namespace eng::sdl {

class PadTranslator {
 public:
  explicit PadTranslator(WindowHost& host) : pads_(host.input().pads()) {}
  ~PadTranslator();
  PadTranslator(const PadTranslator&) = delete;
  PadTranslator& operator=(const PadTranslator&) = delete;

  // Whether event is a game controller's (then it has been told).
  bool translate(const SDL_Event& event);

  // The motors of the controller with this instance id, strengths 0 to 32767.
  bool rumble(int32_t handle, int32_t low, int32_t high, int32_t milliseconds);

 private:
  void opened(int deviceIndex);
  void closed(SDL_JoystickID instance);

  PadInput& pads_;
  std::map<SDL_JoystickID, SDL_GameController*> open_;
};

}  // namespace eng::sdl
