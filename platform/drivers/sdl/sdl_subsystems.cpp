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
  // SDL_Quit frees the calling thread's own SDL data (its error text); without it, or on
  // another thread, it would be left behind when the thread ends.
  SDL_TLSCleanup();
}

}  // namespace eng::sdl_subsystems
