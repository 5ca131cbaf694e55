#include "platform/drivers/sdl/sdl_subsystems.h"

namespace eng::sdl_subsystems {

namespace {

std::mutex& lock() {
  static std::mutex instance;
  return instance;
}

}  // namespace

std::unique_lock<std::mutex> hold() {
  return std::unique_lock(lock());
}

void setProcessHints() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void stop(Uint32 flags) {
  SDL_QuitSubSystem(flags);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace eng::sdl_subsystems
