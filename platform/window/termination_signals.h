// SIGINT, SIGTERM and SIGHUP (Ctrl+C, kill, a closed terminal) reach the game as the close
// button does: a CloseRequest, which the main loop turns into requestQuit(0) and handlers
// may refuse. The process is ended instead, through the exit sequence (window closed, the
// desktop's mode given back, the engine torn down, then one line on standard error) and
// last by that signal, when
//   - a second of these signals comes before the game has answered the first, or
//   - the game refuses the close request of a SIGTERM (the polite way to stop a program,
//     which a service manager follows with SIGKILL).
// A refused SIGINT or SIGHUP leaves the game running, as a refused close button does.
//
// A signal whose disposition is not the default when the first window opens (the game's
// own handler, or ignored, as nohup and a shell's background jobs leave SIGHUP and SIGINT)
// is left as it is. The handler only writes the signal's number into a pipe; a thread of
// this unit's own reads it and posts the close request. Where the platform has no such
// signals (a browser, Windows) none of this exists and the calls below do nothing.
#pragma once

#include "platform/window/driver.h"

namespace eng::termination_signals {

// Engine's thread, as a window is about to open. The first call installs the handlers and
// starts the reading thread; a platform that cannot start it keeps the signals' defaults.
void install(WindowHost& host);

// Engine's thread, after each gfxPollEvent: tookClose says whether it took a CloseRequest.
// A signal's close request taken on one poll and followed by another poll was refused; for
// SIGTERM that ends the process here, on the engine's thread.
void polled(bool tookClose);

// Engine's thread: a signal's close request no longer waits (the front end dropped its
// events); the next signal is a first one again.
void reset();

}  // namespace eng::termination_signals
