// Sleep in the browser.
#include <emscripten/threading.h>

#include <cstdint>

#include <engine/rt.h>

#include "platform/runtime/replay_hooks.h"

namespace {
// Nobody changes or wakes this word: a wait on it ends only when its time is up.
alignas(4) volatile uint32_t gNeverWoken = 0;
}  // namespace

// The library's own sleep waits in slices, reads the clock around each and spins through
// the last 0.1 ms; on the engine's worker that is a cost on every 1 ms pass. One wait with
// the whole time instead: a worker blocks in Atomics.wait for exactly that long, which
// wakes only at the time-out, without a clock read or a spin. (On the page's main thread,
// which may not block, the library's wait spins whatever is asked.) Any thread, no lock.
void rtSleep(int32_t ms, int32_t /*mode*/) {
  if (eng::rtSleepsSkipped()) return;  // a replay: its time is the recording's
  if (ms <= 0) return;
  emscripten_futex_wait(&gNeverWoken, 0, static_cast<double>(ms));
}
