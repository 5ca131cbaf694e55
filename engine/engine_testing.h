// Test hooks of the engine, for the engine's tests and for games' own tests.
#pragma once

#include <engine/handler_list.h>

// Calls observer(list) as the destruction of every handler list begins, the engine's global
// lists and the screens' lists among them; null stops it. For watching the teardown order at
// process exit: the observer runs inside static destruction, so it must touch nothing that
// may already be gone (write with plain stdio, compare addresses noted beforehand).
// Engine's thread.
inline void engineObserveListTeardown(void (*observer)(const void* list)) {
  handler_list_detail::destroyObserver = observer;
}
