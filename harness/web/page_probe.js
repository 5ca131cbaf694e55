// What the web tests and benchmarks add to a page before its own scripts run: counters of
// the input records the page hands to the driver and of the frames it draws, promises that
// resolve on those counts (never on time), the program's exit status and the canvas's
// pixels. The page itself ships without any of it: the probe wraps the page object's
// methods (input, key, present, ended) once the page sets globalThis.enginePage.
//
// Thread rule: runs on the browser's main thread, as the page does.
"use strict";

(function () {
  const stats = {
    eventsHandled: 0,     // input records handed to the driver
    framesDrawn: 0,       // present calls that drew changed rows
    // From the oldest input not yet drawn to the end of the frame that followed it: from the
    // page's handler, and from the event's own time stamp (which adds the browser's delivery,
    // such as holding pointer moves back until its next animation frame).
    inputToDrawnMs: -1,
    eventToDrawnMs: -1,
    exitStatus: null,     // the program's exit status once it has ended
  };
  const waiters = [];
  let pendingHandledAt = -1;   // performance.now() when the oldest undrawn input was handled
  let pendingEventStamp = -1;  // ... and its event's time stamp
  // The time stamp of the DOM event being dispatched: a listener on the window in the
  // capture phase runs before any of the page's.
  let eventStamp = -1;
  const keysAt = [];  // each key press's event time stamp
  addEventListener("keydown", (event) => { keysAt.push(event.timeStamp); },
                   { capture: true, passive: true });
  for (const type of ["mousemove", "mousedown", "mouseup", "wheel", "keydown", "keyup",
                      "click", "mouseover", "mouseout", "focus", "blur"]) {
    addEventListener(type, (event) => { eventStamp = event.timeStamp; },
                     { capture: true, passive: true });
  }

  function settle() {
    for (let i = waiters.length - 1; i >= 0; --i) {
      if (waiters[i].done()) {
        waiters[i].resolve();
        waiters.splice(i, 1);
      }
    }
  }

  function until(done) {
    return new Promise((resolve) => {
      if (done()) resolve();
      else waiters.push({ done, resolve });
    });
  }

  function handled() {
    if (pendingHandledAt < 0) {
      pendingHandledAt = performance.now();
      pendingEventStamp = eventStamp >= 0 ? eventStamp : pendingHandledAt;
    }
    ++stats.eventsHandled;
    settle();
  }

  function drawn() {
    ++stats.framesDrawn;
    if (pendingHandledAt >= 0) {
      const now = performance.now();
      stats.inputToDrawnMs = now - pendingHandledAt;
      stats.eventToDrawnMs = now - pendingEventStamp;
      pendingHandledAt = -1;
    }
    settle();
  }

  function ended(exitStatus) {
    stats.exitStatus = exitStatus;
    settle();
  }

  // Runs after(...arguments) once the page's own method has returned.
  function wrap(page, name, after) {
    const own = page[name];
    if (typeof own !== "function") return;
    page[name] = function (...args) {
      const result = own.apply(this, args);
      after(...args);
      return result;
    };
  }

  function instrument(page) {
    wrap(page, "input", handled);
    wrap(page, "key", handled);
    wrap(page, "present", drawn);
    wrap(page, "ended", ended);
  }

  // Catches the page's assignment to enginePage, then steps aside as a plain property.
  Object.defineProperty(globalThis, "enginePage", {
    configurable: true,
    get() { return undefined; },
    set(page) {
      instrument(page);
      Object.defineProperty(globalThis, "enginePage",
                            { value: page, writable: true, configurable: true });
    },
  });

  // The sound tap: a second worklet fed by the engine's (enginePage.audioOutput), which keeps
  // every frame the engine's worklet gave the context from the moment it is connected, and
  // says at once when the first sound comes, so that the page stamps its arrival.
  function tapWorklet() {
    // A sound that starts after this much silence is an onset (a tenth of a second at 48 kHz;
    // a tone's own zero samples come one at a time).
    const kOnsetSilence = 4800;
    class EngineTap extends AudioWorkletProcessor {
      constructor() {
        super();
        this.silent = kOnsetSilence;  // silent frames in a row before the current one
      }

      process(inputs) {
        const input = inputs[0];
        const left = input[0];
        const right = input[1] || left;
        if (!left) return true;
        const frames = new Float32Array(2 * left.length);
        for (let i = 0; i < left.length; ++i) {
          frames[2 * i] = left[i];
          frames[2 * i + 1] = right[i];
          if (left[i] === 0 && right[i] === 0) {
            ++this.silent;
          } else {
            if (this.silent >= kOnsetSilence) this.port.postMessage({ onset: currentFrame + i });
            this.silent = 0;
          }
        }
        this.port.postMessage({ frames }, [frames.buffer]);
        return true;
      }
    }
    registerProcessor("engine-tap", EngineTap);
  }
  const tap = { chunks: [], onsets: [], rate: 0 };  // onsets: when each arrived (performance.now())

  globalThis.engineProbe = {
    stats,
    // Resolves once more than `count` frames are drawn.
    framesAfter(count) { return until(() => stats.framesDrawn > count); },
    // Resolves once at least `count` input records are handed to the driver.
    handledAtLeast(count) { return until(() => stats.eventsHandled >= count); },
    // Resolves once the program has ended.
    whenEnded() { return until(() => stats.exitStatus !== null); },
    // Connects the sound tap once the page's output exists; resolves when it is in place.
    async tapAudio() {
      // The worklet's module loads on its own time, with nothing here to settle on: looked
      // at every few milliseconds.
      while (!(globalThis.enginePage && enginePage.audioOutput && enginePage.audioOutput())) {
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
      const { context, node } = enginePage.audioOutput();
      const url = URL.createObjectURL(new Blob(["(" + tapWorklet.toString() + ")();"],
                                               { type: "text/javascript" }));
      await context.audioWorklet.addModule(url);
      URL.revokeObjectURL(url);
      const tapNode = new AudioWorkletNode(context, "engine-tap",
                                           { numberOfInputs: 1, numberOfOutputs: 1 });
      tapNode.port.onmessage = (event) => {
        if (event.data.frames) {
          tap.chunks.push(event.data.frames);
        } else {
          tap.onsets.push(performance.now());
        }
        settle();
      };
      tap.rate = context.sampleRate;
      node.connect(tapNode);
      // Its output is silence; connected so that the context keeps running it.
      tapNode.connect(context.destination);
    },
    // Resolves once the tap has heard sound.
    whenHeard(count = 1) { return until(() => tap.onsets.length >= count); },
    // When each sound the tap heard arrived, after silence (performance.now()).
    onsets() { return tap.onsets; },
    // What the tap heard: the rate, when the first sound arrived (performance.now()) and the
    // frames from the first sound on, stereo float32 as base64 (at most seconds of them).
    tapped(seconds) {
      const all = new Float32Array(tap.chunks.reduce((n, c) => n + c.length, 0));
      let at = 0;
      for (const chunk of tap.chunks) {
        all.set(chunk, at);
        at += chunk.length;
      }
      let first = all.findIndex((v) => v !== 0);
      if (first < 0) first = all.length;
      first -= first % 2;
      const heard = all.subarray(first, Math.min(all.length, first + 2 * seconds * tap.rate));
      const bytes = new Uint8Array(heard.buffer, heard.byteOffset, heard.byteLength);
      let text = "";
      const kChunk = 0x8000;
      for (let i = 0; i < bytes.length; i += kChunk) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + kChunk));
      }
      return { rate: tap.rate, firstAt: tap.onsets.length ? tap.onsets[0] : -1, samples: btoa(text) };
    },
    // When each key press reached the page (its event's time stamp).
    keysAt() { return keysAt; },
    // The canvas's RGBA bytes as base64.
    pixels() {
      const canvas = document.getElementById("screen");
      const bytes = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let text = "";
      const kChunk = 0x8000;  // stays below the argument limit of String.fromCharCode
      for (let i = 0; i < bytes.length; i += kChunk) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + kChunk));
      }
      return btoa(text);
    },
  };
})();
