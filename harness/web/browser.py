"""Headless browsers for the web tests, the headless web tour and the web benchmarks: Chromium
driven through its DevTools protocol, Firefox (Debian's firefox-esr) through WebDriver BiDi.
Both are Debian's own; nothing here downloads a browser.

    with PageServer(folder) as server, Browser("firefox") as browser:   # or "chromium"
        browser.open(server.url + "index.html")
        browser.mouse_move(100, 100)
        browser.evaluate("engineProbe.framesAfter(0)")   # waits on the page, not on time

Every page opened gets page_probe.js before its own scripts: the counters and promises the
tests wait on (engineProbe), which the page itself does not ship.

Input sent here (Input.dispatch*) returns before the page has seen it: wait on a counter the
page exposes. Both the server and the browser are child processes that close() ends by
their process ids; the browser's helpers (renderer, GPU, zygote, content processes) are found
by its process group, which is its own. Not thread-safe: one thread uses an object.
"""
import base64
import ctypes
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket

# Longest wait for a child to start listening or to end after being asked to.
START_SECONDS = 30.0
END_SECONDS = 5.0
# Longest wait for one DevTools answer: the promises the page resolves included.
ANSWER_SECONDS = 60.0
# The browser's window: the page's viewport is set to the same size, so that no part of a
# 640 x 480 canvas is cut off by the browser's own frame.
VIEWPORT = (1024, 768)
# Flags for a quiet, reproducible browser: no GPU, no network of its own, no first-run UI.
CHROMIUM_FLAGS = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-extensions",
    "--mute-audio",
    f"--window-size={VIEWPORT[0]},{VIEWPORT[1]}",
]
SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform",
                      "drivers", "web", "page", "engine-web-serve")
# What every page gets before its own scripts (engineProbe).
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_probe.js")
BUTTON_NAMES = {1: "left", 2: "right", 4: "middle", 8: "back", 16: "forward"}
BUTTON_MASKS = {"left": 1, "right": 2, "middle": 4, "back": 8, "forward": 16}


def _end(process):
    """Ends process: SIGTERM, then SIGKILL if it has not gone within END_SECONDS."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(END_SECONDS)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def _wait_gone(pids, seconds):
    deadline = time.monotonic() + seconds
    while pids and time.monotonic() < deadline:
        pids = [pid for pid in pids if os.path.exists(f"/proc/{pid}")]
        time.sleep(0.02)
    return pids


def _stat_fields(pid):
    """The fields of /proc/<pid>/stat after the program's name, or None once it is gone. The
    name is any bytes a program chose, not necessarily UTF-8: it is skipped as bytes."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].decode("ascii").split()
    except (OSError, IndexError):
        return None


def _group_members(group):
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        fields = _stat_fields(entry)
        if fields is None:
            continue
        # After the name: state, ppid, pgrp.
        if int(fields[2]) == group and fields[0] != "Z":
            members.append(int(entry))
    return members


def _cpu_seconds(pid):
    """CPU time of every thread of pid, from schedstat in nanoseconds: whole clock ticks
    (utime + stime) have 10 ms steps per process, too coarse for an idle page. A thread that
    has ended takes its time with it."""
    total = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return 0.0
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except (OSError, IndexError, ValueError):
            continue
    return total / 1e9


# prctl's option that sends the child a signal when its parent ends.
_PR_SET_PDEATHSIG = 1


def _end_with_harness():
    """In the child before it runs: it is killed when the harness ends, however that ends (a
    test's time-out kills the harness outright), so no browser or server outlives its test."""
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


class PageServer:
    """engine-web-serve, the server that ships with the web driver, on a free port, as a
    child process: with the cross-origin isolation headers (the page runs the program with
    threads), or with isolated False as a plain static host serves (the one without)."""

    def __init__(self, folder, isolated=True):
        self.process = subprocess.Popen(
            [sys.executable, SERVER, folder, *([] if isolated else ["--static"])],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True,
            preexec_fn=_end_with_harness)
        line = self.process.stdout.readline().strip()
        if not line.startswith("serving "):
            self.close()
            raise RuntimeError(f"engine-web-serve did not start: {line!r}")
        self.url = line.split()[1]

    def close(self):
        _end(self.process)
        self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


class _Headless:
    """What both browsers share: a profile folder, a log, the process and its group's end."""

    def _start(self, command, environment=None):
        self.profile = tempfile.mkdtemp(prefix="engine-web-browser-")
        self.log = open(os.path.join(self.profile, "browser.log"), "w+")
        self.process = subprocess.Popen(
            [*command(self.profile)], stdin=subprocess.DEVNULL, stdout=self.log,
            stderr=self.log, start_new_session=True, preexec_fn=_end_with_harness,
            env=None if environment is None else {**os.environ, **environment})
        self.socket = None
        self.next_id = 0
        self.events = []

    def _failed_start(self):
        self.log.flush()
        self.log.seek(0)
        return RuntimeError("the browser did not start: " + self.log.read()[-2000:])

    def canvas_rgba(self):
        """The canvas's pixels, RGBA bytes row after row."""
        return base64.b64decode(self.evaluate("engineProbe.pixels()"))

    def canvas_png(self):
        data = self.evaluate("document.getElementById('screen').toDataURL('image/png')")
        return base64.b64decode(data.split(",", 1)[1])

    def cpu_seconds(self):
        """CPU time of the browser and its helper processes so far."""
        return sum(_cpu_seconds(pid) for pid in _group_members(self.process.pid))

    def close(self):
        if self.socket is not None:
            self.socket.close()
            self.socket = None
        group = self.process.pid
        helpers = [pid for pid in _group_members(group) if pid != group]
        _end(self.process)
        # The helpers end with the browser; any left over are ended by their ids.
        for pid in _wait_gone(helpers + _group_members(group), END_SECONDS):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        _wait_gone(_group_members(group), END_SECONDS)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


class Chromium(_Headless):
    """Headless Chromium with one page, reached through the DevTools protocol."""

    def __init__(self, chromium="chromium"):
        flags = list(CHROMIUM_FLAGS)
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        self._start(lambda profile: [chromium, *flags, f"--user-data-dir={profile}",
                                     "--remote-debugging-port=0", "about:blank"])
        try:
            self._connect()
        except Exception:
            self.close()
            raise

    def _connect(self):
        # The browser writes its port into the profile once it listens.
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + START_SECONDS
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise self._failed_start()
            time.sleep(0.02)
        with open(port_file) as f:
            port = f.readline().strip()
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as answer:
            targets = json.load(answer)
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"],
                                                  timeout=ANSWER_SECONDS, suppress_origin=True)
        self.call("Emulation.setDeviceMetricsOverride", width=VIEWPORT[0], height=VIEWPORT[1],
                  deviceScaleFactor=1, mobile=False)
        # A headless page has no window to be active in: let it believe it has the focus.
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)
        self.call("Page.enable")
        with open(PROBE) as probe:
            self.call("Page.addScriptToEvaluateOnNewDocument", source=probe.read())
        self.call("Runtime.enable")

    def call(self, method, **params):
        """Sends one command and returns its result; raises on a protocol error."""
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def console_messages(self):
        """What the page wrote to its console so far (console.log and friends, and uncaught
        errors), one text each, oldest first."""
        messages = []
        for event in self.events:
            if event["method"] == "Runtime.consoleAPICalled":
                args = event["params"]["args"]
                messages.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
            elif event["method"] == "Runtime.exceptionThrown":
                messages.append(event["params"]["exceptionDetails"].get("text", "exception"))
        return messages

    def console_errors(self):
        """What the page wrote to its console's error channel (console.error, uncaught
        errors), one text each."""
        messages = []
        for event in self.events:
            if event["method"] == "Runtime.consoleAPICalled" and event["params"]["type"] == "error":
                args = event["params"]["args"]
                messages.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
            elif event["method"] == "Runtime.exceptionThrown":
                messages.append(event["params"]["exceptionDetails"].get("text", "exception"))
        return messages

    def preload(self, source):
        """Runs source before the scripts of every page opened from now on."""
        self.call("Page.addScriptToEvaluateOnNewDocument", source=source)

    def wait_event(self, method):
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(i)
            self.events.append(json.loads(self.socket.recv()))

    def open(self, url):
        """Loads url and returns once its load event has fired; forgets earlier events."""
        self.events.clear()
        self.call("Page.navigate", url=url)
        self.wait_event("Page.loadEventFired")
        self.events = [e for e in self.events if e["method"].startswith("Runtime.")]

    def evaluate(self, expression):
        """The value of a JavaScript expression; a promise is waited for."""
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    # ---- Input, in page (CSS) pixels ----

    def mouse_move(self, x, y, buttons=0):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, buttons=buttons)

    def mouse_button(self, x, y, button, pressed, click_count=1, buttons=0):
        name = BUTTON_NAMES[button]
        self.call("Input.dispatchMouseEvent", type="mousePressed" if pressed else "mouseReleased",
                  x=x, y=y, button=name, buttons=buttons, clickCount=click_count)

    def double_click(self, x, y, button):
        """Two clicks of button at (x, y) that the page counts as a double click."""
        for count in (1, 2):
            self.mouse_button(x, y, button, True, click_count=count)
            self.mouse_button(x, y, button, False, click_count=count)

    def wheel(self, x, y, delta_x, delta_y):
        self.call("Input.dispatchMouseEvent", type="mouseWheel", x=x, y=y, deltaX=delta_x,
                  deltaY=delta_y)

    def key(self, code, key, pressed, text="", modifiers=0):
        """modifiers as the protocol counts them: Alt 1, Ctrl 2, Meta 4, Shift 8."""
        params = {"type": ("keyDown" if text else "rawKeyDown") if pressed else "keyUp",
                  "code": code, "key": key, "modifiers": modifiers}
        if text and pressed:
            params["text"] = text
        self.call("Input.dispatchKeyEvent", **params)


# Firefox's preferences for a quiet, reproducible run: no first-run pages, no updates, no
# telemetry, no network of its own (settings, experiments, safe browsing, captive portal).
FIREFOX_PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "toolkit.telemetry.enabled": False,
    "app.update.enabled": False,
    "app.normandy.enabled": False,
    "extensions.update.enabled": False,
    "services.settings.server": "http://127.0.0.1:9/",
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
}
# WebDriver's key values for the keys that type no character, by DOM code; a key that types
# one is sent as its character, and the browser derives the code from it.
WEBDRIVER_KEYS = {
    "Escape": "\ue00c", "Enter": "\ue007", "Tab": "\ue004", "Backspace": "\ue003",
    "ShiftLeft": "\ue008", "ShiftRight": "\ue050", "ControlLeft": "\ue009",
    "ControlRight": "\ue051", "AltLeft": "\ue00a", "AltRight": "\ue052",
    "ArrowLeft": "\ue012", "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015",
    "Space": " ",
}
# The engine's button bits to WebDriver's button numbers.
WEBDRIVER_BUTTONS = {1: 0, 4: 1, 2: 2, 8: 3, 16: 4}


def _bidi_value(remote):
    """A WebDriver BiDi remote value as Python: primitives, arrays and plain objects."""
    kind = remote["type"]
    if kind in ("undefined", "null"):
        return None
    if kind == "array":
        return [_bidi_value(v) for v in remote["value"]]
    if kind == "object":
        return {k: _bidi_value(v) for k, v in remote["value"]}
    if kind == "number" and isinstance(remote["value"], str):
        return float(remote["value"])  # NaN, Infinity, -0
    return remote.get("value")


class Firefox(_Headless):
    """Headless Firefox with one page, reached through WebDriver BiDi. prefs are set beside
    FIREFOX_PREFS, environment beside this process's (a test's own hooks need both)."""

    def __init__(self, firefox="firefox-esr", prefs=None, environment=None):
        def command(profile):
            with open(os.path.join(profile, "user.js"), "w") as file:
                for name, value in {**FIREFOX_PREFS, **(prefs or {})}.items():
                    file.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
            return [firefox, "--headless", "--no-remote", "--profile", profile,
                    "--remote-debugging-port=0", "about:blank"]
        self._start(command, environment)
        self.pointer = None
        try:
            self._connect()
        except Exception:
            self.close()
            raise

    def _connect(self):
        # Firefox says where it listens on its standard error.
        deadline = time.monotonic() + START_SECONDS
        url = None
        while url is None:
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise self._failed_start()
            with open(self.log.name) as log:
                for line in log:
                    if line.startswith("WebDriver BiDi listening on "):
                        url = line.split()[-1]
            time.sleep(0.02)
        self.socket = websocket.create_connection(url + "/session", timeout=ANSWER_SECONDS,
                                                  suppress_origin=True)
        self.call("session.new", capabilities={})
        # The window Firefox starts with never becomes the active one when headless, and its
        # page would have no focus; one opened through the protocol is.
        first = self.call("browsingContext.getTree")["contexts"][0]["context"]
        self.context = self.call("browsingContext.create", type="window")["context"]
        self.call("browsingContext.close", context=first)
        self.call("browsingContext.setViewport", context=self.context,
                  viewport={"width": VIEWPORT[0], "height": VIEWPORT[1]})
        self.call("session.subscribe", events=["log.entryAdded"])
        with open(PROBE) as probe:
            self.call("script.addPreloadScript",
                      functionDeclaration="() => {\n" + probe.read() + "\n}")

    def call(self, method, **params):
        """Sends one command and returns its result; raises on a protocol error."""
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if message.get("type") == "error":
                    raise RuntimeError(f"{method}: {message.get('error')}: "
                                       f"{message.get('message')}")
                return message.get("result", {})
            if message.get("type") == "event":
                self.events.append(message)

    def console_messages(self):
        """What the page wrote to its console so far, and uncaught errors, oldest first."""
        return [event["params"].get("text", "") for event in self.events
                if event["method"] == "log.entryAdded"]

    def console_errors(self):
        """What the page wrote to its console's error channel, and uncaught errors."""
        return [event["params"].get("text", "") for event in self.events
                if event["method"] == "log.entryAdded" and event["params"].get("level") == "error"]

    def preload(self, source):
        """Runs source before the scripts of every page opened from now on."""
        self.call("script.addPreloadScript", functionDeclaration="() => {\n" + source + "\n}")

    def open(self, url):
        """Loads url and returns once its load event has fired; forgets earlier events."""
        self.events.clear()
        self.pointer = None
        self.call("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def evaluate(self, expression):
        """The value of a JavaScript expression; a promise is waited for."""
        result = self.call("script.evaluate", expression=expression,
                           target={"context": self.context}, awaitPromise=True)
        if result.get("type") == "exception":
            raise RuntimeError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return _bidi_value(result["result"])

    # ---- Input, in page (CSS) pixels ----

    def _act(self, kind, source, actions, **parameters):
        entry = {"type": kind, "id": source, "actions": actions}
        entry.update(parameters)
        self.call("input.performActions", context=self.context, actions=[entry])

    def _to(self, x, y):
        # A move to where the pointer already is would be one more mousemove for the page.
        at = (round(x), round(y))
        if at == self.pointer:
            return []
        self.pointer = at
        return [{"type": "pointerMove", "x": at[0], "y": at[1], "origin": "viewport"}]

    def mouse_move(self, x, y, buttons=0):
        moves = self._to(x, y)
        if moves:
            self._act("pointer", "mouse", moves, parameters={"pointerType": "mouse"})

    def mouse_button(self, x, y, button, pressed, click_count=1, buttons=0):
        # Firefox counts clicks itself (a second press soon after, at the same place).
        action = {"type": "pointerDown" if pressed else "pointerUp",
                  "button": WEBDRIVER_BUTTONS[button]}
        self._act("pointer", "mouse", self._to(x, y) + [action],
                  parameters={"pointerType": "mouse"})

    def double_click(self, x, y, button):
        """Two clicks of button at (x, y) that the page counts as a double click: one chain of
        actions, as Firefox counts a press as a second click only within one (two separate
        performActions calls always give detail 1)."""
        press = {"type": "pointerDown", "button": WEBDRIVER_BUTTONS[button]}
        release = {"type": "pointerUp", "button": WEBDRIVER_BUTTONS[button]}
        self._act("pointer", "mouse", self._to(x, y) + [press, release, press, release],
                  parameters={"pointerType": "mouse"})

    def wheel(self, x, y, delta_x, delta_y):
        self._act("wheel", "wheel", [{"type": "scroll", "x": round(x), "y": round(y),
                                      "deltaX": delta_x, "deltaY": delta_y,
                                      "origin": "viewport"}])

    def key(self, code, key, pressed, text="", modifiers=0):
        """modifiers is Chromium's form only: WebDriver keeps the modifier keys pressed before
        (ShiftLeft, ControlLeft, AltLeft) held itself."""
        value = WEBDRIVER_KEYS.get(code, text or key)
        self._act("key", "keyboard", [{"type": "keyDown" if pressed else "keyUp",
                                       "value": value}])


BROWSERS = {"chromium": Chromium, "firefox": Firefox}


def Browser(name="chromium", **options):
    """A headless browser by name: "chromium" or "firefox", with that class's options."""
    return BROWSERS[name](**options)
