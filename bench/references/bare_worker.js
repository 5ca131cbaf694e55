// The bare page's worker: what an engine's thread costs at the least, a loop that only
// sleeps 1 ms a pass. Atomics.wait on a word nobody changes is a timed block, no spin.
// With "?clock" it also reads the clock once a pass, as the engine's loop does to time
// its passes.
"use strict";
const kPassSleepMs = 1;
const word = new Int32Array(new SharedArrayBuffer(4));
if (new URLSearchParams(self.location.search).has("clock")) {
  let last = 0;
  for (;;) {
    const now = performance.now();
    Atomics.wait(word, 0, 0, kPassSleepMs);
    last = now;
  }
} else {
  for (;;) Atomics.wait(word, 0, 0, kPassSleepMs);
}
