// Sleep in the browser, in either of the web build's programs.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstdint>

#include <engine/rt.h>

namespace {
// Nobody changes or wakes this word: a wait on it ends only when its time is up.
alignas(4) volatile uint32_t gNeverWoken = 0;
}  // namespace

// The program without threads (-sASYNCIFY): suspends it for ms and lets the browser run its
// turns meanwhile (input, the page's refresh). A browser holds a timer set from a timer's own
// callback, as each resumed pass is, to at least 4 ms once such timers nest; one set from a
// message's callback does not nest. So the sleep first takes a message turn (which also lets
// waiting input in) and sets its timer from there: 1 ms stays 1 ms, with no busy turn.
EM_JS(void, engine_web_sleep_turn, (double ms), {
  return Asyncify.handleSleep(function(wakeUp) {
    var turns = globalThis.engineSleepTurns;
    if (!turns) {
      var channel = new MessageChannel();
      turns = globalThis.engineSleepTurns = {port : channel.port2, ms : 0, wakeUp : null};
      // The program resumes in the timer's callback; its end (exit) comes back as ExitStatus.
      var resume = function(wake) {
        try {
          wake();
        } catch (e) {
          if (e instanceof ExitStatus || e == 'unwind') return;
          throw e;
        }
      };
      channel.port1.onmessage = function() {
        var wake = turns.wakeUp;
        turns.wakeUp = null;
        setTimeout(resume, turns.ms, wake);
      };
    }
    turns.ms = ms;
    turns.wakeUp = wakeUp;
    turns.port.postMessage(0);
  });
});

// With threads: the library's own sleep waits in slices, reads the clock around each and spins
// through the last 0.1 ms; on the engine's worker that is a cost on every 1 ms pass. One wait
// with the whole time instead: a worker blocks in Atomics.wait for exactly that long, which
// wakes only at the time-out, without a clock read or a spin.
// Engine's thread, no lock.
void rtSleep(int32_t ms, int32_t /*mode*/) {
  if (ms <= 0) return;
  if (emscripten_is_main_browser_thread()) {
    engine_web_sleep_turn(static_cast<double>(ms));
  } else {
    emscripten_futex_wait(&gNeverWoken, 0, static_cast<double>(ms));
  }
}
