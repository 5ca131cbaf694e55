// Sleep in the browser, in either of the web build's programs.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstdint>

#include "platform/runtime/sleep_platform.h"

namespace {
// Nobody changes or wakes this word: a wait on it ends only when its time is up.
alignas(4) volatile uint32_t gNeverWoken = 0;
}  // namespace

// The program without threads (-sASYNCIFY): suspends it for ms and lets the browser run its
// turns meanwhile (input, the page's refresh). A browser holds a timer set from a timer's own
// callback, as each resumed pass is, to at least 4 ms once such timers nest; one set from a
// message's callback does not nest. So while the page has handed over input or been asked
// to present (it calls engineSleepTurns.hurry), the sleep takes a message turn and sets its
// timer from there: 1 ms stays 1 ms, a pass for each record handed over. A still game sleeps
// on the plain timer instead, 4 ms a pass: a quarter of the wake-ups, and no later for input,
// which ends such a sleep at once.
EM_JS(void, engine_web_sleep_turn, (double ms), {
  return Asyncify.handleSleep(function(wakeUp) {
    var turns = globalThis.engineSleepTurns;
    if (!turns) {
      var channel = new MessageChannel();
      // port: where a sleep posts its message turn; ms: the timer that turn sets (0: resume
      // in it); wakeUp: resumes the suspended program; timer: the pending sleep's; owed: fast
      // passes owed to the records and presents since; fast: the pending sleep is one.
      turns = {port : channel.port2, ms : 0, wakeUp : null, timer : null, owed : 0, fast : false};
      globalThis.engineSleepTurns = turns;
      // The program resumes in a timer's or a message's callback; its end (exit) comes back
      // as ExitStatus.
      turns.resume = function() {
        var wake = turns.wakeUp;
        turns.wakeUp = null;
        turns.timer = null;
        try {
          wake();
        } catch (e) {
          if (e instanceof ExitStatus || e == 'unwind') return;
          throw e;
        }
      };
      // The page's: input was handed over, or rows wait to be drawn. A slow sleep ends now.
      turns.hurry = function() {
        turns.owed++;
        if (turns.timer == null || turns.fast) return;
        clearTimeout(turns.timer);
        turns.timer = null;
        turns.ms = 0;
        turns.port.postMessage(0);
      };
      channel.port1.onmessage = function() {
        if (turns.ms > 0) {
          turns.timer = setTimeout(turns.resume, turns.ms);
        } else {
          turns.resume();
        }
      };
    }
    turns.wakeUp = wakeUp;
    turns.fast = turns.owed > 0;
    if (turns.fast) {
      turns.owed--;
      turns.ms = ms;
      turns.port.postMessage(0);
    } else {
      turns.timer = setTimeout(turns.resume, ms);
    }
  });
});

// With threads: the library's own sleep waits in slices, reads the clock around each and spins
// through the last 0.1 ms; on the engine's worker that is a cost on every 1 ms pass. One wait
// with the whole time instead: a worker blocks in Atomics.wait for exactly that long, which
// wakes only at the time-out, without a clock read or a spin. Any thread, no lock (the
// program without threads has only the page's).
void eng::sleepMilliseconds(int32_t ms) {
  if (emscripten_is_main_browser_thread()) {
    engine_web_sleep_turn(static_cast<double>(ms));
  } else {
    emscripten_futex_wait(&gNeverWoken, 0, static_cast<double>(ms));
  }
}
