// The SDL driver's hook for tests that work SDL itself while a window is open (a virtual
// pad attached with SDL_JoystickAttachVirtualEx, say): a task run on the window thread, the
// one thread that makes SDL calls. Games never use it.
//
// Thread rule: the engine's thread, window open; the task runs on the window thread.
#pragma once

#include <functional>

namespace eng::sdl {

// Runs task on the window thread and returns once it has run; false, task not run, when no
// window is open.
bool runOnWindowThread(const std::function<void()>& task);

}  // namespace eng::sdl
