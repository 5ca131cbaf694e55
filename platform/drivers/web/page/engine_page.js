// The page's half of the web driver. It runs on the browser's main thread, which plays the
// window thread: it owns the canvas, draws the rows the driver hands it, and passes DOM
// input to the driver as raw records. The program itself runs on a worker.
//
// Thread rule: everything here runs on the browser's main thread and never waits for the
// program's thread. The driver calls open, close, present, setPointer and wake; the page
// calls the driver's exported functions (_engine_web_input, _engine_web_key, _engine_web_pad,
// _engine_web_refresh), the input ones only through its own methods input, key and pad, so
// that everything handed over passes one place.
"use strict";

(function () {
  // Refresh period of the window, as on the desktop.
  const kBlitPeriodMs = 10;
  // Raw input records; the numbers are the driver's (web_input.h).
  const Record = {
    Move: 1, Enter: 2, Leave: 3, Focus: 4, Blur: 5, ButtonDown: 6, ButtonUp: 7,
    WheelDown: 8, WheelUp: 9, WheelRight: 10, WheelLeft: 11, Close: 12,
    KeyDown: 13, KeyUp: 14, KeyRepeat: 15,
    PadConnect: 16, PadDisconnect: 17, PadButton: 18, PadAxis: 19,
  };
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
  // Gamepads (WindowFlags::Gamepads): polled at each frame the browser draws, each pad by its
  // index as last sent: {id, buttons: [pressed], axes: [value]}.
  let padsWanted = false;
  let padFrame = 0;
  let padsSent = new Map();
  // The last pointer position handed over, in canvas and screen pixels: under the pointer
  // lock the browser reports only motion, and the position goes on from here.
  const pointer = { x: 0, y: 0, screenX: 0, screenY: 0 };
  // Where the pointer was last seen on the page (client pixels) and whether over the canvas:
  // a browser sends no event when the page's layout moves the canvas under a still pointer,
  // so the crossing is worked out from here when the layout may have changed.
  const seen = { known: false, clientX: 0, clientY: 0, over: false };
  let layoutCheckQueued = false;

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
      seen.known = true;
      seen.clientX = event.clientX;
      seen.clientY = event.clientY;
    }
    send(Record.Move, pointer.x, pointer.y, pointer.screenX, pointer.screenY);
  }

  function crossed(over) {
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

  function onWheel(event) {
    event.preventDefault();
    // One record per wheel event and direction: forward (up) and right count up.
    if (event.deltaY < 0) send(Record.WheelUp);
    if (event.deltaY > 0) send(Record.WheelDown);
    if (event.deltaX > 0) send(Record.WheelRight);
    if (event.deltaX < 0) send(Record.WheelLeft);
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
    // Ctrl and Alt as the driver counts them (KeyModifier); AltGr, which some systems report
    // as both, is neither: it types.
    const altGraph = event.getModifierState("AltGraph");
    const modifiers = altGraph ? 0
                    : (event.ctrlKey ? kCtrl : 0) | (event.altKey ? kAlt : 0);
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
      listen(window, "blur", () => send(Record.Blur));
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
      wantLock = false;
      cancelAnimationFrame(padFrame);
      padsSent = new Map();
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
