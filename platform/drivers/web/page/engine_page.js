// The page's half of the web driver. It runs on the browser's main thread, which plays the
// window thread: it owns the canvas, draws the rows the driver hands it, and passes DOM
// input to the driver as raw records. The program itself runs on a worker.
//
// Thread rule: everything here runs on the browser's main thread and never waits for the
// program's thread. The driver calls open, close, present, setPointer and wake; the page
// calls the driver's exported functions (_engine_web_input, _engine_web_key, _engine_web_refresh),
// the input ones only through its own methods input and key, so that everything handed over
// passes one place.
"use strict";

(function () {
  // Refresh period of the window, as on the desktop.
  const kBlitPeriodMs = 10;
  // Raw input records; the numbers are the driver's (web_input.h).
  const Record = {
    Move: 1, Enter: 2, Leave: 3, Focus: 4, Blur: 5, ButtonDown: 6, ButtonUp: 7,
    Wheel: 8, Close: 9, KeyDown: 10, KeyUp: 11, KeyRepeat: 12,
  };
  // Wheel deltas go over in thousandths (the driver collects them into steps), within what
  // a record's word holds.
  const kWheelScale = 1000;
  const kMostWheelWord = 2000000000;
  // DOM MouseEvent.button to the engine's button bits: left, middle, right, back, forward.
  const kButtonBits = [1, 4, 2, 8, 16];
  // Modifier bits of a key record, as the driver numbers them (input_state.h, KeyModifier).
  const kCtrl = 1;
  const kAlt = 2;
  // Keys the page leaves to the browser: reload, full screen, developer tools.
  const kBrowserKeys = new Set(["F5", "F11", "F12"]);

  let module = null;      // the program's Emscripten module
  let canvas = null;
  let context = null;
  let image = null;       // the canvas's pixels as last drawn
  // The refresh tick, running only while the driver asks for it: every kBlitPeriodMs, or at
  // each frame the browser draws (requestAnimationFrame) when the program asked for VSync.
  let ticking = false;
  let tickInterval = 0;
  let tickGeneration = 0;  // a new start or a stop ends the frame callbacks of the last start
  let vsync = false;
  let opened = false;
  let retryQueued = false;
  let listeners = [];
  let wantLock = false;   // the program asked to confine the pointer
  // The last pointer position handed over, in canvas and screen pixels: under the pointer
  // lock the browser reports only motion, and the position goes on from here.
  const pointer = { x: 0, y: 0, screenX: 0, screenY: 0 };
  // Which Alt keys are down: only the left one makes a key a command. The right one is
  // AltGr on many layouts, and alone it types, as on the desktop; a browser's altKey does
  // not tell the two apart.
  const altDown = { left: false, right: false };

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
    }
    send(Record.Move, pointer.x, pointer.y, pointer.screenX, pointer.screenY);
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

  // One refresh: at the tick, or off it when the driver woke the page. The driver answers
  // whether the tick should go on; it stops while nothing changes.
  function refresh(atTick) {
    if (!opened) return;
    const more = module._engine_web_refresh(atTick ? 1 : 0) !== 0;
    if (more && !ticking) {
      startTick();
    } else if (!more && ticking) {
      stopTick();
    }
  }

  function startTick() {
    ticking = true;
    const generation = ++tickGeneration;
    if (!vsync) {
      tickInterval = setInterval(() => refresh(true), kBlitPeriodMs);
      return;
    }
    const onFrame = () => {
      if (generation !== tickGeneration) return;
      refresh(true);
      if (generation === tickGeneration) requestAnimationFrame(onFrame);
    };
    requestAnimationFrame(onFrame);
  }

  function stopTick() {
    ticking = false;
    ++tickGeneration;
    if (tickInterval !== 0) {
      clearInterval(tickInterval);
      tickInterval = 0;
    }
  }

  const page = {
    // ---- For the page's own script ----

    // Loads the program (its Emscripten script) into the page. Without cross-origin
    // isolation the browser gives no shared memory, and the program's threads cannot start.
    start(program) {
      const status = document.getElementById("status");
      if (!globalThis.crossOriginIsolated) {
        status.textContent =
          "This page needs cross-origin isolation (the COOP and COEP headers) to run: " +
          "serve its folder with engine-web-serve, which sends them.";
        return;
      }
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
      script.src = program + ".js";
      document.body.appendChild(script);
    },

    ended(exitStatus, reason) {
      page.close();
      document.getElementById("status").textContent = reason
        ? "the program stopped: " + reason
        : "the program ended with exit status " + exitStatus;
      document.getElementById("close").disabled = true;
    },

    // ---- Into the driver: every input record passes here ----

    // One raw record (web_input.h's kinds and fields).
    input(kind, a, b, c, d) { module._engine_web_input(kind, a, b, c, d); },
    // One key: the record kind, the DOM code, the DOM key and the Ctrl and Alt bits.
    key(kind, code, key, modifiers) {
      module.ccall("engine_web_key", null, ["number", "string", "string", "number"],
                   [kind, code, key, modifiers]);
    },

    // ---- For the driver (main thread) ----

    open(width, height, title, inStepWithDisplay) {
      vsync = inStepWithDisplay;
      canvas.width = width;
      canvas.height = height;
      context = canvas.getContext("2d", { alpha: false });
      image = context.createImageData(width, height);
      context.fillStyle = "#000";
      context.fillRect(0, 0, width, height);
      document.title = title;
      const inside = { passive: true };
      listen(window, "mousemove", onMove, inside);
      listen(canvas, "mouseenter", () => send(Record.Enter), inside);
      listen(canvas, "mouseleave", () => send(Record.Leave), inside);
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
    },

    close() {
      opened = false;
      wantLock = false;
      if (locked()) document.exitPointerLock();
      stopTick();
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

    // Refreshes now rather than at the next tick: rows changed after a quiet tick.
    wake() { refresh(false); },

    // The frame was busy: comes back in a millisecond, the length of the engine's sleep.
    retrySoon() {
      if (retryQueued) return;
      retryQueued = true;
      setTimeout(() => {
        retryQueued = false;
        refresh(true);
      }, 1);
    },
  };

  globalThis.enginePage = page;
})();
