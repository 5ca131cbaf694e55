// The bare page's worker: what an engine's thread costs at the least, a loop that only
// sleeps 1 ms a pass. Atomics.wait on a word nobody changes is a timed block, no spin.
"use strict";
const kPassSleepMs = 1;
const word = new Int32Array(new SharedArrayBuffer(4));
for (;;) Atomics.wait(word, 0, 0, kPassSleepMs);
