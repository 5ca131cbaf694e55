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

  globalThis.engineProbe = {
    stats,
    // Resolves once more than `count` frames are drawn.
    framesAfter(count) { return until(() => stats.framesDrawn > count); },
    // Resolves once at least `count` input records are handed to the driver.
    handledAtLeast(count) { return until(() => stats.eventsHandled >= count); },
    // Resolves once the program has ended.
    whenEnded() { return until(() => stats.exitStatus !== null); },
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
