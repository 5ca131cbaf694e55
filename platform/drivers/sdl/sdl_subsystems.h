// SDL's subsystems shared by the window and the sound: each starts and stops its own
// (SDL_InitSubSystem counts them), and SDL as a whole shuts down only when neither is left.
// SDL's counts are not guarded, so every start and stop here holds one process-wide lock.
//
// Thread rule: any thread; the lock is held for the start or stop itself.
#pragma once

#include <SDL.h>

#include <mutex>

namespace eng::sdl_subsystems {

// Held around SDL_InitSubSystem and SDL_QuitSubSystem calls (a video driver tried after
// another needs several).
std::unique_lock<std::mutex> hold();

// With hold() held: the hints every SDL start needs (no signal handlers of SDL's: the
// process ends only through the engine), set once.
void setProcessHints();

// With hold() held: stops the subsystems of flags, and SDL itself when none is left; frees
// the calling thread's SDL data.
void stop(Uint32 flags);

}  // namespace eng::sdl_subsystems
