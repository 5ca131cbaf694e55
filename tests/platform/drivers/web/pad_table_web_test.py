#!/usr/bin/env python3
"""The pad table (tests/support/pad_table.h) on the web driver: the input probe's page
(harness/input_probe, opened with WindowFlags::Gamepads) served on 127.0.0.1, its events read
from the page's console, the table's pads made in the browser:

    pad_table_web_test.py --page-dir DIR --table PROGRAM --browser firefox|chromium

- Firefox: through its own gamepad test service (navigator.requestGamepadServiceTest, with
  the prefs dom.gamepad.test.enabled and the one that lets a page reach it, and
  MOZ_DISABLE_NONLOCAL_CONNECTIONS=1), which feeds the browser's real gamepad code. A page
  sees no pad before a button press (the Gamepad API's rule): the test first shows that, with
  pad 0 seen only from its first press, then unplugs it, and the table starts from there.
- Chromium: its DevTools protocol has no gamepads, so this is an override in the page:
  navigator.getGamepads replaced by a function that returns the test's own Gamepad-shaped
  objects, which the page polls as it polls real ones. It checks the page's polling and the
  driver, not Chromium's gamepad code.

PROGRAM writes the table as JSON. Axis values go to the browser as it gives them (a stick's
-1 to 1, a trigger's 0 to 1 as the value of standard buttons 6 and 7).
"""
import argparse
import json
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "..", "harness", "web"))
from browser import Browser, PageServer  # noqa: E402

# Event kinds (include/engine/gfx.h): focus, and the first of the pads'.
FOCUS_GAINED, PAD_CONNECTED, PAD_DISCONNECTED, PAD_BUTTON_DOWN, PAD_BUTTON_UP = 11, 15, 16, 17, 18
# Longest wait for the events a step expects; only a bound for reporting a failure.
WAIT_SECONDS = 10.0
# No further event for this long counts as "the input has been handled".
QUIET_SECONDS = 0.25
# PadButton bits (gamepad.h) to the standard mapping's button indexes.
STANDARD_BUTTONS = {1: 0, 2: 1, 4: 2, 8: 3, 16: 4, 32: 5, 64: 8, 128: 9, 256: 16, 512: 10,
                    1024: 11, 2048: 12, 4096: 13, 8192: 14, 16384: 15}
# The triggers (PadAxis 4 and 5) are the standard mapping's buttons 6 and 7.
TRIGGER_BUTTONS = {4: 6, 5: 7}
STANDARD_BUTTON_COUNT, STANDARD_AXIS_COUNT = 17, 4
FIREFOX_PREFS = {
    "dom.gamepad.test.enabled": True,
    "security.turn_off_all_security_so_that_viruses_can_take_over_this_computer": True,
}
FIREFOX_ENVIRONMENT = {"MOZ_DISABLE_NONLOCAL_CONNECTIONS": "1"}

# The page-level override for Chromium: the test's pads, in the shape the Gamepad API gives.
CHROMIUM_OVERRIDE = """(() => {
  window.testPads = [null, null, null, null];
  Object.defineProperty(navigator, "getGamepads", { value: () => window.testPads.slice() });
  window.testPad = (id) => {
    const index = window.testPads.indexOf(null);
    window.testPads[index] = { id, index, connected: true, mapping: "standard", timestamp: 0,
      axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    return index;
  };
})()"""

ARGS = None


def browser_value(axis, value):
    """The engine's axis value as the browser gives it."""
    if axis in TRIGGER_BUTTONS:
        return value / 32767
    return value / 32767 if value >= 0 else value / 32768


class ProbePage:
    """The probe's page: pad events from its console."""

    def __init__(self, browser, url):
        self.browser = browser
        browser.open(url)
        self.seen = 0
        # The window is open and the page has the focus: pads count from here.
        got = self.events(1, lambda e: e[0] == FOCUS_GAINED)
        if [FOCUS_GAINED, 0, 0, 0, 0] not in got:
            raise AssertionError(f"the probe's page never had the focus: {got}")

    def lines(self):
        self.browser.evaluate("0")  # collects the console messages that came meanwhile
        return self.browser.console_messages()

    def events(self, expected, wanted=lambda e: e[0] >= PAD_CONNECTED):
        """Wanted events printed since the last call: waits for `expected`, then for quiet."""
        deadline = time.monotonic() + WAIT_SECONDS
        count, changed = -1, time.monotonic()
        while True:
            lines = self.lines()
            new = [[int(n) for n in line.split()[1:]] for line in lines[self.seen:]
                   if line.startswith("event ")]
            new = [e for e in new if wanted(e)]
            if len(new) != count:
                count, changed = len(new), time.monotonic()
            now = time.monotonic()
            if (count >= expected and now - changed > QUIET_SECONDS) or now > deadline:
                self.seen = len(lines)
                return new
            time.sleep(0.01)


class FirefoxPads:
    """The table's pads through Firefox's gamepad test service."""

    def __init__(self, page, names):
        self.page, self.names, self.index = page, names, {}
        page.browser.evaluate("window.padService = navigator.requestGamepadServiceTest(); 0")

    def call(self, expression):
        self.page.browser.evaluate(f"padService.{expression}.then(() => 0)")

    def connect(self, pad):
        name = json.dumps(self.names[pad])
        self.index[pad] = self.page.browser.evaluate(
            f"padService.addGamepad({name}, padService.standardMapping, padService.noHand, "
            f"{STANDARD_BUTTON_COUNT}, {STANDARD_AXIS_COUNT}, 0, 0, 0)")

    def button(self, pad, bit, pressed):
        flag = "true" if pressed else "false"
        self.call(f"newButtonEvent({self.index[pad]}, {STANDARD_BUTTONS[bit]}, {flag}, {flag})")

    def axis(self, pad, axis, value):
        v = browser_value(axis, value)
        if axis in TRIGGER_BUTTONS:
            flag = "true" if v > 0 else "false"
            self.call(f"newButtonValueEvent({self.index[pad]}, {TRIGGER_BUTTONS[axis]}, "
                      f"{flag}, {flag}, {v!r})")
        else:
            self.call(f"newAxisMoveEvent({self.index[pad]}, {axis}, {v!r})")

    def disconnect(self, pad):
        self.call(f"removeGamepad({self.index.pop(pad)})")


class ChromiumPads:
    """The table's pads through the page-level override of navigator.getGamepads."""

    def __init__(self, page, names):
        self.page, self.names, self.index = page, names, {}
        page.browser.evaluate(CHROMIUM_OVERRIDE)

    def connect(self, pad):
        self.index[pad] = self.page.browser.evaluate(f"testPad({json.dumps(self.names[pad])})")

    def button(self, pad, bit, pressed):
        value = 1 if pressed else 0
        self.page.browser.evaluate(
            f"testPads[{self.index[pad]}].buttons[{STANDARD_BUTTONS[bit]}] = "
            f"{{pressed: {str(pressed).lower()}, touched: {str(pressed).lower()}, value: {value}}}")

    def axis(self, pad, axis, value):
        v = browser_value(axis, value)
        if axis in TRIGGER_BUTTONS:
            on = str(v > 0).lower()
            self.page.browser.evaluate(
                f"testPads[{self.index[pad]}].buttons[{TRIGGER_BUTTONS[axis]}] = "
                f"{{pressed: {on}, touched: {on}, value: {v!r}}}")
        else:
            self.page.browser.evaluate(f"testPads[{self.index[pad]}].axes[{axis}] = {v!r}")

    def disconnect(self, pad):
        self.page.browser.evaluate(f"testPads[{self.index.pop(pad)}] = null")


class PadTableWebTest(unittest.TestCase):
    def test_every_row(self):
        table = json.loads(subprocess.run([ARGS.table], capture_output=True, check=True,
                                          text=True).stdout)
        firefox = ARGS.browser == "firefox"
        options = {"prefs": FIREFOX_PREFS, "environment": FIREFOX_ENVIRONMENT} if firefox else {}
        with PageServer(ARGS.page_dir) as server, Browser(ARGS.browser, **options) as browser:
            page = ProbePage(browser, server.url + "index.html")
            pads = (FirefoxPads if firefox else ChromiumPads)(page, table["names"])
            if firefox:
                self.first_press_shows_the_pad(page, pads)
            for row in table["rows"]:
                for number, step in enumerate(row["steps"], 1):
                    with self.subTest(row=row["name"], step=number):
                        self.perform(pads, step["action"])
                        self.assertEqual(page.events(len(step["expected"])), step["expected"])

    def first_press_shows_the_pad(self, page, pads):
        # Each change waits to be seen: the page polls once a frame, as a game polls a pad.
        pads.connect(0)
        self.assertEqual(page.events(0), [], "a pad seen before its first press")
        pads.button(0, 1, True)
        self.assertEqual(page.events(2), [[PAD_CONNECTED, 0, 0, 0, 0],
                                          [PAD_BUTTON_DOWN, 0, 1, 0, 0]])
        pads.button(0, 1, False)
        self.assertEqual(page.events(1), [[PAD_BUTTON_UP, 0, 1, 0, 0]])
        pads.disconnect(0)
        self.assertEqual(page.events(1), [[PAD_DISCONNECTED, 0, 0, 0, 0]])

    def perform(self, pads, action):
        kind, pad = action["kind"], action["pad"]
        if kind == "Connect":
            pads.connect(pad)
        elif kind in ("Press", "Release"):
            pads.button(pad, action["button"], kind == "Press")
        elif kind == "Axis":
            pads.axis(pad, action["axis"], action["value"])
        elif kind == "Disconnect":
            pads.disconnect(pad)
        else:
            self.fail(f"unknown action {kind}")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--browser", required=True, choices=["chromium", "firefox"])
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
