// The page's half of the web driver. It runs on the browser's main thread, which plays the
// window thread: it owns the canvas, draws the rows the driver hands it, and passes DOM
// input to the driver as raw records. It starts one of the two programs a web build makes:
// on a cross-origin isolated page the one with threads (<program>.js), which runs on a
// worker; on any other (a plain static host, itch.io) the one without (<program>.single.js),
// which runs on this thread and gives it a turn at each sleep of its main loop.
//
// Thread rule: everything here runs on the browser's main thread and never waits for the
// program's thread. The driver calls open, close, present, setPointer and wake; the page
// calls the driver's exported functions (_engine_web_input, _engine_web_key, _engine_web_pad,
// _engine_web_refresh), the input ones only through its own methods input, key and pad, so
// that everything handed over passes one place. Without threads those calls come only in the
// browser's turns between the program's passes, while it sleeps, and wake defers its refresh
// to such a turn.
"use strict";

(function () {
  // Raw input records; the numbers are the driver's (web_input.h).
  const Record = {
    Move: 1, Enter: 2, Leave: 3, Focus: 4, Blur: 5, ButtonDown: 6, ButtonUp: 7,
    Wheel: 8, Close: 9, KeyDown: 10, KeyUp: 11, KeyRepeat: 12,
    PadConnect: 13, PadDisconnect: 14, PadButton: 15, PadAxis: 16,
  };
  // Wheel deltas go over in thousandths (the driver collects them into steps), within what
  // a record's word holds.
  const kWheelScale = 1000;
  const kMostWheelWord = 2000000000;
  // The standard mapping's buttons that are the engine's triggers, and the axis each is.
  const kTriggerButtons = new Map([[6, 4], [7, 5]]);
  // DOM MouseEvent.button to the engine's button bits: left, middle, right, back, forward.
  const kButtonBits = [1, 4, 2, 8, 16];
  // Modifier bits of a key record, as the driver numbers them (input_state.h, KeyModifier).
  const kCtrl = 1;
  const kAlt = 2;
  // Keys the page leaves to the browser: reload, full screen, developer tools.
  const kBrowserKeys = new Set(["F5", "F11", "F12"]);

  let module = null;      // the program's Emscripten module
  let threaded = false;   // the program runs on a worker (the page is cross-origin isolated)
  let canvas = null;
  let context = null;
  let image = null;       // the canvas's pixels as last drawn
  // The next refresh, when the driver asked for one: a timer at the time it gave, or the
  // next frame the browser draws (requestAnimationFrame) when the program asked for VSync.
  // None while the frame waits for changes, which then come with a wake.
  let refreshTimer = 0;
  let frameRequest = 0;
  let vsync = false;
  let opened = false;
  let retryQueued = false;
  let listeners = [];
  let wantLock = false;   // the program asked to confine the pointer
  // Gamepads (WindowFlags::Gamepads): polled at each frame the browser draws, each pad by its
  // index as last sent: {id, buttons: [pressed], axes: [value]}.
  let padsWanted = false;
  let padFrame = 0;
  let padsSent = new Map();
  // The last pointer position handed over, in canvas and screen pixels: under the pointer
  // lock the browser reports only motion, and the position goes on from here.
  const pointer = { x: 0, y: 0, screenX: 0, screenY: 0 };
  // Which Alt keys are down: only the left one makes a key a command. The right one is
  // AltGr on many layouts, and alone it types, as on the desktop; a browser's altKey does
  // not tell the two apart.
  const altDown = { left: false, right: false };
  // Where the pointer was last seen on the page (client pixels) and whether over the canvas:
  // a browser sends no event when the page's layout moves the canvas under a still pointer,
  // so the crossing is worked out from here when the layout may have changed.
  const seen = { known: false, clientX: 0, clientY: 0, over: false };
  let layoutCheckQueued = false;

  // A NUL-ended UTF-8 copy of text on the program's stack; the caller restores the stack.
  function onStack(text) {
    const bytes = new TextEncoder().encode(text);
    const at = module.stackAlloc(bytes.length + 1);
    module.HEAPU8.set(bytes, at);
    module.HEAPU8[at + bytes.length] = 0;
    return at;
  }

  // Without threads: the program's next passes come at once, 1 ms apart (its sleep,
  // platform/runtime/sleep_web.cpp), while input or rows wait; a still one sleeps longer.
  function hurry() {
    if (!threaded && globalThis.engineSleepTurns) globalThis.engineSleepTurns.hurry();
  }

  function send(kind, a = 0, b = 0, c = 0, d = 0) {
    if (!opened) return;
    page.input(kind, a, b, c, d);
  }

  function listen(target, type, handler, options) {
    target.addEventListener(type, handler, options);
    listeners.push(() => target.removeEventListener(type, handler, options));
  }

  // Drawing-area pixel of a pointer position; the canvas may be scaled by the page.
  function canvasPoint(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * canvas.width) / box.width);
    const y = Math.floor(((event.clientY - box.top) * canvas.height) / box.height);
    return [x, y];
  }

  function locked() {
    return document.pointerLockElement === canvas;
  }

  function onMove(event) {
    // A page loaded under a still pointer may get no mouseenter (Firefox counts the pointer
    // as over the canvas already): the first move over it enters.
    if (!seen.over && event.target === canvas) crossed(true);
    if (locked()) {
      // Confined: the position moves by the motion and stays on the canvas.
      pointer.x = Math.min(Math.max(pointer.x + event.movementX, 0), canvas.width - 1);
      pointer.y = Math.min(Math.max(pointer.y + event.movementY, 0), canvas.height - 1);
      pointer.screenX += event.movementX;
      pointer.screenY += event.movementY;
    } else {
      [pointer.x, pointer.y] = canvasPoint(event);
      pointer.screenX = Math.round(event.screenX);
      pointer.screenY = Math.round(event.screenY);
      seen.known = true;
      seen.clientX = event.clientX;
      seen.clientY = event.clientY;
    }
    send(Record.Move, pointer.x, pointer.y, pointer.screenX, pointer.screenY);
  }

  // Crossings of the canvas's edge: an Enter record sent, and no Leave since, is seen.over.
  function crossed(over) {
    if (over === seen.over) return;
    seen.over = over;
    send(over ? Record.Enter : Record.Leave);
  }

  // The layout may have moved the canvas (a style, the page's contents, a scroll, the
  // window's size): once the browser has laid it out, the still pointer is where it was on
  // the page, so it may have come over the canvas or left it, and its canvas position has
  // changed without any motion.
  function layoutMayHaveChanged() {
    if (layoutCheckQueued || !opened) return;
    layoutCheckQueued = true;
    requestAnimationFrame(() => {
      layoutCheckQueued = false;
      if (!opened || !seen.known || locked()) return;
      const box = canvas.getBoundingClientRect();
      const over = seen.clientX >= box.left && seen.clientX < box.right &&
                   seen.clientY >= box.top && seen.clientY < box.bottom;
      if (over !== seen.over) crossed(over);
      [pointer.x, pointer.y] = canvasPoint(seen);
      send(Record.Move, pointer.x, pointer.y, pointer.screenX, pointer.screenY);
    });
  }

  function lockPointer() {
    // Refused without a recent click on the page; the next press on the canvas asks again.
    const asked = canvas.requestPointerLock();
    if (asked && asked.catch) asked.catch(() => {});
  }

  function onButton(event) {
    const bit = kButtonBits[event.button] || 0;
    if (bit === 0) return;
    // A button carries the pointer's position: a press or release where no move said the
    // pointer was says it first.
    if (!locked()) {
      const [x, y] = canvasPoint(event);
      if (x !== pointer.x || y !== pointer.y) onMove(event);
    }
    if (event.type === "mousedown") {
      // A press over the canvas takes the keyboard, as clicking a desktop window does.
      if (event.target === canvas) {
        canvas.focus();
        if (wantLock && !locked()) lockPointer();
      }
      send(Record.ButtonDown, bit, event.detail, 0, 0);
    } else {
      send(Record.ButtonUp, bit);
    }
    if (event.target === canvas) event.preventDefault();
  }

  function wheelWord(delta) {
    return Math.max(-kMostWheelWord, Math.min(kMostWheelWord, Math.round(delta * kWheelScale)));
  }

  function onWheel(event) {
    event.preventDefault();
    // The deltas as they are: the driver makes steps of them, keeping fractions, as the
    // desktop does with a touchpad's small turns.
    send(Record.Wheel, event.deltaMode, wheelWord(event.deltaX), wheelWord(event.deltaY));
  }

  function onKey(event) {
    if (!opened) return;
    // Browser shortcuts (reload, full screen, developer tools, Ctrl or Meta with a key) keep
    // working; the program still sees the key.
    if (!kBrowserKeys.has(event.code) && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
    }
    const kind = event.type === "keyup" ? Record.KeyUp
               : event.repeat ? Record.KeyRepeat : Record.KeyDown;
    if (event.code === "AltLeft") altDown.left = kind !== Record.KeyUp;
    if (event.code === "AltRight") altDown.right = kind !== Record.KeyUp;
    // Ctrl and Alt as the driver counts them (KeyModifier); AltGr, which some systems report
    // as both, is neither: it types. Nor is the right Alt alone; an Alt the page did not see
    // go down counts as the left.
    const altGraph = event.getModifierState("AltGraph");
    const alt = event.altKey && !(altDown.right && !altDown.left);
    const modifiers = altGraph ? 0 : (event.ctrlKey ? kCtrl : 0) | (alt ? kAlt : 0);
    page.key(kind, event.code, event.key, modifiers);
  }

  // The gamepads as the browser has them now, each change sent as a record. Only pads in the
  // standard mapping: in any other the buttons and axes mean what each pad makes them mean.
  // The browser lists a pad only after its first button press, and only on a secure page.
  function pollPads() {
    const now = new Map();
    for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (pad && pad.connected && pad.mapping === "standard") now.set(pad.index, pad);
    }
    for (const [index, sent] of padsSent) {
      const pad = now.get(index);
      if (!pad || pad.id !== sent.id) {
        page.pad(Record.PadDisconnect, index, 0, 0, "");
        padsSent.delete(index);
      }
    }
    for (const [index, pad] of now) {
      let sent = padsSent.get(index);
      if (!sent) {
        sent = { id: pad.id, buttons: [], axes: [0, 0, 0, 0, 0, 0] };
        padsSent.set(index, sent);
        page.pad(Record.PadConnect, index, 0, 0, pad.id);
      }
      pad.buttons.forEach((button, i) => {
        const axis = kTriggerButtons.get(i);
        if (axis !== undefined) {
          if (button.value !== sent.axes[axis]) {
            sent.axes[axis] = button.value;
            page.pad(Record.PadAxis, index, axis, button.value, "");
          }
        } else if (button.pressed !== (sent.buttons[i] || false)) {
          sent.buttons[i] = button.pressed;
          page.pad(Record.PadButton, index, i, button.pressed ? 1 : 0, "");
        }
      });
      for (let axis = 0; axis < 4 && axis < pad.axes.length; ++axis) {
        if (pad.axes[axis] !== sent.axes[axis]) {
          sent.axes[axis] = pad.axes[axis];
          page.pad(Record.PadAxis, index, axis, pad.axes[axis], "");
        }
      }
    }
  }

  function padLoop() {
    if (!opened || !padsWanted) return;
    pollPads();
    padFrame = requestAnimationFrame(padLoop);
  }

  // One refresh: posts waiting input and draws a frame when one is due; the driver answers
  // when to come back: milliseconds, kUntilWoken or kBusy (the driver's values).
  const kUntilWoken = -1;
  const kBusy = -2;
  function refresh() {
    cancelRefresh();
    if (!opened) return;
    const next = module._engine_web_refresh();
    if (next === kUntilWoken) return;
    if (next === kBusy) {
      page.retrySoon();
    } else if (vsync) {
      frameRequest = requestAnimationFrame(() => {
        frameRequest = 0;
        refresh();
      });
    } else {
      refreshTimer = setTimeout(() => {
        refreshTimer = 0;
        refresh();
      }, next);
    }
  }

  function cancelRefresh() {
    if (refreshTimer !== 0) {
      clearTimeout(refreshTimer);
      refreshTimer = 0;
    }
    if (frameRequest !== 0) {
      cancelAnimationFrame(frameRequest);
      frameRequest = 0;
    }
  }

  const page = {
    // ---- For the page's own script ----

    // Loads the program (its Emscripten script) into the page: the one with threads where
    // the browser gives shared memory (a cross-origin isolated page), else the one without.
    start(program) {
      const status = document.getElementById("status");
      if (location.protocol === "file:") {
        status.textContent =
          "Opened as a file, this page cannot load its program: serve its folder from a web " +
          "server (any static one, or engine-web-serve).";
        return;
      }
      threaded = globalThis.crossOriginIsolated === true;
      status.textContent = "running";
      canvas = document.getElementById("screen");
      document.getElementById("close").addEventListener("click", () => send(Record.Close));
      globalThis.Module = {
        thisProgram: program,
        canvas,
        print: (text) => console.log(text),
        printErr: (text) => console.error(text),
        onExit: (exitStatus) => page.ended(exitStatus, ""),
        onAbort: (what) => page.ended(-1, String(what)),
      };
      module = globalThis.Module;
      const script = document.createElement("script");
      script.src = program + (threaded ? ".js" : ".single.js");
      document.body.appendChild(script);
    },

    // Whether the program runs with threads (on a worker).
    threaded() { return threaded; },

    ended(exitStatus, reason) {
      page.close();
      document.getElementById("status").textContent = reason
        ? "the program stopped: " + reason
        : "the program ended with exit status " + exitStatus;
      document.getElementById("close").disabled = true;
    },

    // ---- Into the driver: every input record passes here ----

    // One raw record (web_input.h's kinds and fields).
    input(kind, a, b, c, d) {
      module._engine_web_input(kind, a, b, c, d);
      hurry();
    },
    // One key: the record kind, the DOM code, the DOM key and the Ctrl and Alt bits. The two
    // texts go on the stack of this call (ccall would, but it takes a call made while the
    // program without threads is suspended for one that suspended it).
    key(kind, code, key, modifiers) {
      const top = module.stackSave();
      try {
        module._engine_web_key(kind, onStack(code), onStack(key), modifiers);
      } finally {
        module.stackRestore(top);
      }
      hurry();
    },
    // One gamepad record: the kind, the browser's index of the pad, then for a button its
    // standard-mapping index and 1 or 0, for an axis the engine's axis and the browser's
    // value, for a connection the pad's id.
    pad(kind, index, a, value, id) {
      module.ccall("engine_web_pad", null, ["number", "number", "number", "number", "string"],
                   [kind, index, a, value, id]);
    },

    // ---- For the driver (main thread) ----

    open(width, height, title, inStepWithDisplay, gamepads) {
      vsync = inStepWithDisplay;
      padsWanted = gamepads;
      padsSent = new Map();
      canvas.width = width;
      canvas.height = height;
      context = canvas.getContext("2d", { alpha: false });
      image = context.createImageData(width, height);
      context.fillStyle = "#000";
      context.fillRect(0, 0, width, height);
      document.title = title;
      const inside = { passive: true };
      listen(window, "mousemove", onMove, inside);
      listen(canvas, "mouseenter", () => crossed(true), inside);
      listen(canvas, "mouseleave", () => crossed(false), inside);
      listen(window, "resize", layoutMayHaveChanged, inside);
      listen(window, "scroll", layoutMayHaveChanged, { passive: true, capture: true });
      const layout = new MutationObserver(layoutMayHaveChanged);
      layout.observe(document.documentElement,
                     { attributes: true, childList: true, subtree: true, characterData: true });
      listeners.push(() => layout.disconnect());
      listen(window, "focus", () => send(Record.Focus));
      listen(window, "blur", () => {
        // No key is released in a page without the focus: the driver releases them all.
        altDown.left = altDown.right = false;
        send(Record.Blur);
      });
      listen(canvas, "mousedown", onButton);
      listen(window, "mouseup", onButton);
      listen(canvas, "contextmenu", (e) => e.preventDefault());
      listen(canvas, "wheel", onWheel, { passive: false });
      listen(window, "keydown", onKey);
      listen(window, "keyup", onKey);
      opened = true;
      canvas.focus();
      if (document.hasFocus()) send(Record.Focus);
      if (padsWanted) padFrame = requestAnimationFrame(padLoop);
    },

    close() {
      opened = false;
      seen.over = false;
      wantLock = false;
      cancelAnimationFrame(padFrame);
      padsSent = new Map();
      if (locked()) document.exitPointerLock();
      cancelRefresh();
      for (const remove of listeners) remove();
      listeners = [];
    },

    // Draws rows firstRow .. firstRow + rowCount - 1 from RGBA bytes at rgba in the
    // program's memory (whole rows of the canvas's width).
    present(rgba, firstRow, rowCount) {
      const rowBytes = canvas.width * 4;
      const from = rgba + firstRow * rowBytes;
      image.data.set(module.HEAPU8.subarray(from, from + rowCount * rowBytes),
                     firstRow * rowBytes);
      context.putImageData(image, 0, 0, 0, firstRow, canvas.width, rowCount);
    },

    // A page cannot move the pointer. A hidden pointer is hidden over the canvas; confining
    // it takes the pointer lock, which the browser grants only after a click on the page,
    // so a refused request is made again at the next press on the canvas.
    setPointer(visible, confine) {
      canvas.style.cursor = visible ? "default" : "none";
      if (confine > 0) {
        wantLock = true;
        if (!locked()) lockPointer();
      } else if (confine === 0) {
        wantLock = false;
        if (locked()) document.exitPointerLock();
      }
    },

    // Refreshes now rather than at the next tick: rows changed after a quiet tick. Without
    // threads the call comes from inside the program's pass: the refresh waits for the turn
    // its sleep gives.
    // Refreshes now: rows changed a refresh period or more after the last frame. Without
    // threads the engine holds the frame until its pass ends: the refresh comes after it.
    wake() {
      if (threaded) {
        refresh();
      } else {
        hurry();
        queueMicrotask(() => refresh());
      }
    },

    // The motors of the pad at the browser's index, strengths 0 to 32767: whether the browser
    // has a vibrationActuator for it (the effect itself runs on without an answer).
    rumble(index, low, high, milliseconds) {
      const pads = navigator.getGamepads ? navigator.getGamepads() : [];
      const actuator = pads[index] && pads[index].vibrationActuator;
      if (!actuator || !actuator.playEffect) return false;
      actuator.playEffect("dual-rumble", {
        duration: milliseconds, strongMagnitude: low / 32767, weakMagnitude: high / 32767,
      }).catch(() => {});
      return true;
    },

    // The frame was busy as input came: comes back in a millisecond, the length of the
    // engine's sleep.
    retrySoon() {
      if (retryQueued) return;
      retryQueued = true;
      setTimeout(() => {
        retryQueued = false;
        refresh();
      }, 1);
    },
  };

  globalThis.enginePage = page;
})();

// The page's sound: an AudioContext and the AudioWorklet that plays what the web driver's
// sound half (web_audio.cpp) gives it. With threads the worklet reads a ring in the
// program's shared memory that the driver's thread fills; without, the page posts it the
// blocks the driver pulls in the page's turns. The context is resumed at the first key press
// or pointer press: a browser starts it only after a user activation, and a move is none.
//
// Thread rule: the main thread, as the rest of the page; the driver calls audioOpen,
// audioClose and audioPost, the page calls the driver's engine_web_audio_state and
// engine_web_audio_feed.
(function () {
  const page = globalThis.enginePage;
  // Words of the shared ring's header (web_audio.cpp, SharedRing), then its frames.
  const kWritten = 0;
  const kRead = 1;
  const kMissing = 2;
  const kHeaderBytes = 16;
  // Without threads: how often the page feeds the worklet between its messages, short
  // enough that a 512-frame block (10.7 ms) is given in time.
  const kFeedEveryMs = 2;

  let context = null;
  let node = null;        // the worklet's node, once its module is loaded
  let ring = 0;           // the shared ring's address (with threads), or 0
  let playing = false;    // as the driver was last told
  let feedTimer = 0;
  let unlockers = [];
  // Without threads: frames posted, and what the worklet says it played and missed.
  const sent = { posted: 0, played: 0, missing: 0 };

  // The worklet's code, loaded from a blob: the page has no file of its own for it.
  function outputWorklet() {
    class EngineOutput extends AudioWorkletProcessor {
      constructor() {
        super();
        this.header = null;   // the shared ring's header (Int32Array), with threads
        this.frames = null;
        this.mask = 0;
        this.blocks = [];     // posted blocks, without threads
        this.at = 0;          // frames of blocks[0] played
        this.played = 0;
        this.missing = 0;
        this.stopped = false;
        this.port.onmessage = (event) => this.message(event.data);
      }

      message(m) {
        if (m.memory) {
          this.header = new Int32Array(m.memory, m.ring, 4);
          this.frames = new Float32Array(m.memory, m.ring + m.headerBytes, 2 * m.ringFrames);
          this.mask = m.ringFrames - 1;
        } else if (m.block) {
          this.blocks.push(m.block);
        } else if (m.stop) {
          this.stopped = true;
        }
      }

      fromRing(left, right) {
        const header = this.header;
        const written = Atomics.load(header, 0);
        const read = Atomics.load(header, 1);
        const take = Math.min(left.length, (written - read) >>> 0);
        for (let i = 0; i < take; ++i) {
          const slot = 2 * ((read + i) & this.mask);
          left[i] = this.frames[slot];
          right[i] = this.frames[slot + 1];
        }
        left.fill(0, take);
        right.fill(0, take);
        Atomics.store(header, 1, (read + take) | 0);
        // Wanting only once the driver has begun to write.
        if (take < left.length && written !== 0) Atomics.add(header, 2, left.length - take);
        Atomics.notify(header, 1);
      }

      fromBlocks(left, right) {
        let i = 0;
        let finished = false;
        while (i < left.length && this.blocks.length > 0) {
          const block = this.blocks[0];
          const take = Math.min(left.length - i, block.length / 2 - this.at);
          for (let k = 0; k < take; ++k, ++i) {
            left[i] = block[2 * (this.at + k)];
            right[i] = block[2 * (this.at + k) + 1];
          }
          this.at += take;
          if (this.at * 2 === block.length) {
            this.blocks.shift();
            this.at = 0;
            finished = true;
          }
        }
        left.fill(0, i);
        right.fill(0, i);
        this.played += i;
        if (i < left.length && this.played > 0) {
          this.missing += left.length - i;
          finished = true;
        }
        // The page feeds again on each block played, or when one was wanting.
        if (finished) this.port.postMessage({ played: this.played, missing: this.missing });
      }

      process(inputs, outputs) {
        if (this.stopped) return false;
        const left = outputs[0][0];
        const right = outputs[0][1] || left;
        if (this.header) {
          this.fromRing(left, right);
        } else {
          this.fromBlocks(left, right);
        }
        return true;
      }
    }
    registerProcessor("engine-output", EngineOutput);
  }

  function setPlaying(now) {
    if (now === playing) return;
    playing = now;
    globalThis.Module._engine_web_audio_state(now ? 1 : 0);
  }

  function stateChanged() {
    setPlaying(node !== null && context !== null && context.state === "running");
  }

  function unlock() {
    if (context !== null && context.state !== "running" && context.state !== "closed") {
      context.resume().catch(() => {});
    }
  }

  function feed() {
    if (node === null || ring !== 0) return;
    globalThis.Module._engine_web_audio_feed(sent.posted - sent.played, sent.missing);
  }

  function newContext(rate) {
    const Context = globalThis.AudioContext;
    const options = { latencyHint: "interactive" };
    if (rate !== 0) {
      try {
        return new Context({ ...options, sampleRate: rate });
      } catch (e) {
        // A rate the browser does not take: its own, which the mixer resamples to.
      }
    }
    return new Context(options);
  }

  function started(opening, ringFrames) {
    if (context !== opening) return;
    node = new AudioWorkletNode(context, "engine-output",
                                { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
    if (ring !== 0) {
      node.port.postMessage({ memory: globalThis.Module.HEAPU8.buffer, ring, ringFrames,
                              headerBytes: kHeaderBytes });
    } else {
      node.port.onmessage = (event) => {
        sent.played = event.data.played;
        sent.missing = event.data.missing;
        feed();
      };
    }
    node.connect(context.destination);
    stateChanged();
  }

  Object.assign(page, {
    // ---- For the driver (main thread) ----

    // Opens the output at rate (0: the browser's own) with the ring at ringAddress (0:
    // blocks posted); returns the rate it plays at, 0 where the page has no sound.
    audioOpen(rate, ringAddress, ringFrames) {
      if (!globalThis.AudioContext || !globalThis.AudioWorkletNode) return 0;
      try {
        context = newContext(rate);
      } catch (e) {
        context = null;
        return 0;
      }
      if (!context.audioWorklet) {
        context.close().catch(() => {});
        context = null;
        return 0;
      }
      ring = ringAddress;
      sent.posted = sent.played = sent.missing = 0;
      context.onstatechange = stateChanged;
      for (const type of ["keydown", "pointerdown"]) {
        addEventListener(type, unlock, { capture: true, passive: true });
        unlockers.push(() => removeEventListener(type, unlock, { capture: true, passive: true }));
      }
      const url = URL.createObjectURL(new Blob(["(" + outputWorklet.toString() + ")();"],
                                               { type: "text/javascript" }));
      const opening = context;
      context.audioWorklet.addModule(url)
        .then(() => started(opening, ringFrames))
        .catch(() => {})
        .finally(() => URL.revokeObjectURL(url));
      if (ring === 0) feedTimer = setInterval(feed, kFeedEveryMs);
      // Already allowed where the page had an activation before the game opened its sound.
      unlock();
      return context.sampleRate;
    },

    audioClose() {
      if (context === null) return;
      clearInterval(feedTimer);
      feedTimer = 0;
      for (const remove of unlockers) remove();
      unlockers = [];
      if (node !== null) {
        node.port.postMessage({ stop: true });
        node.disconnect();
        node = null;
      }
      context.onstatechange = null;
      context.close().catch(() => {});
      context = null;
      playing = false;
    },

    // Without threads: posts frames stereo frames at the address stereo to the worklet.
    audioPost(stereo, frames) {
      if (node === null) return;
      const block = new Float32Array(globalThis.Module.HEAPU8.buffer, stereo, 2 * frames).slice();
      node.port.postMessage({ block }, [block.buffer]);
      sent.posted += frames;
    },

    // ---- For the page's own script and the tests ----

    // The output as it stands: the context's state and rate, frames given to the worklet,
    // frames it played and frames it played as silence for want of them. null while closed.
    // Not the context's outputLatency: Firefox's getter asks its audio thread, and with it
    // here a read of the counters in Firefox timed out after a minute twice in about 60 runs
    // under load.
    audioCounters() {
      if (context === null) return null;
      const counters = { state: context.state, threaded: ring !== 0, rate: context.sampleRate };
      if (ring !== 0) {
        const header = new Int32Array(globalThis.Module.HEAPU8.buffer, ring, 4);
        counters.written = Atomics.load(header, kWritten) >>> 0;
        counters.played = Atomics.load(header, kRead) >>> 0;
        counters.missing = Atomics.load(header, kMissing) >>> 0;
      } else {
        counters.written = sent.posted;
        counters.played = sent.played;
        counters.missing = sent.missing;
      }
      return counters;
    },

    // The context and the worklet's node once it plays into it (null before): what a page
    // of its own, or a test's tap, connects to.
    audioOutput() {
      return node !== null ? { context, node } : null;
    },
  });
})();
