// The engine's hooks for tests: the engine's own tests and the game-test support
// (platform/drivers/scripted/game_test.cpp), which ships in engine::scripted. Not
// installed; games reach these only through <engine/game_test.h>.
//
// Thread rule: the engine's thread.
#pragma once

namespace eng {

// Calls observer(list) as the destruction of every handler list begins, the engine's global
// lists and the screens' lists among them; null stops it. For watching the teardown order at
// process exit: the observer runs inside static destruction, so it must touch nothing that
// may already be gone (write with plain stdio, compare addresses noted beforehand).
void engineObserveListTeardown(void (*observer)(const void* list));

// Destroys the engine's state and builds it anew, as at process start: the global lists
// emptied, every screen destroyed, initialized, currentScreen, screenCount and the loop
// flags at their start values, no teardown observer. Not from a handler: the lists it
// destroys must not be running.
void engineReset();

// Whether a list of the engine's (a global one or a screen's) is being invoked now: true
// inside every handler the engine calls, and inside game code that invokes a screen's list.
bool engineListRunning();

// Ends the main loop after the pass that is running, as an accepted quit does, but without
// asking or telling any handler.
void engineEndLoop();

}  // namespace eng
