#!/usr/bin/env python3
"""The input table (tests/support/input_table.h) on the web driver: a program that prints
every event it polls (harness/input_probe), its page served on 127.0.0.1, headless Chromium
driven through the DevTools input protocol as a user's hand would drive it.

    input_table_web_test.py --page-dir DIR --table PROGRAM [--browser chromium | firefox]
                            [--static]

--static serves the page as a plain static host does, without the cross-origin isolation
headers: the page then runs the program without threads.

PROGRAM writes the table as JSON. The same checks as the C++ runners' (input_table_check.cpp).
What a page cannot do as a desktop does: it cannot move the pointer (the engine's centring
leaves it where it is); it has no window manager, so another frame of the page taking the
focus deactivates it (Alt+Tab too), the page gets the focus back before the click that
activates it is dispatched, as a desktop gives it to the window clicked, and no manager
activates it late; the close is the page's close button pressed without moving the pointer
there (a desktop's close comes from the manager). Keys are sent as Chromium on Linux reports
them on each layout: the physical key's code, the key value the layout types there, AltGr
as the key AltGraph. Firefox's WebDriver input takes a key value only and gives it the code
that value has on the us layout, so there the other layouts' rows are skipped.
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

# Event kinds (include/engine/gfx.h).
MOUSE_MOVE, MOUSE_ENTER, CLOSE_REQUEST, KEY_DOWN, KEY_UP = 4, 9, 13, 1, 2
FOCUS_GAINED = 11
# At most this many events wait in the game's queue.
QUEUE_CAPACITY = 127
# Longest wait for the events a step expects; only a bound for reporting a failure.
WAIT_SECONDS = 10.0
# No further event for this long counts as "the input has been handled".
QUIET_SECONDS = 0.25
# The protocol's modifier bits, and the table's (input_table.h, Modifier).
PROTOCOL_ALT, PROTOCOL_CTRL, PROTOCOL_SHIFT = 1, 2, 8
TABLE_SHIFT, TABLE_CTRL, TABLE_ALT, TABLE_ALTGR = 1, 2, 4, 8
# Page pixels around the canvas, more than the table goes outside the drawing area.
PAGE_MARGIN = 100

ARGS = None


class ProbePage:
    """The probe's page in a browser: input in drawing-area pixels, events from the console."""

    def __init__(self, browser, url, width, height):
        self.browser = browser
        self.width, self.height = width, height
        browser.open(url)
        self.wait_lines(lambda lines: "open" in lines, "the probe never opened its window")
        # Room around the canvas: the table's positions outside it must still be on the page,
        # where the browser delivers them.
        self.margin = (PAGE_MARGIN, PAGE_MARGIN)  # left, top
        browser.evaluate(f"document.body.style.margin = '{PAGE_MARGIN}px 0 0 {PAGE_MARGIN}px'")
        box = browser.evaluate("(b => [b.left, b.top, b.width, b.height])"
                               "(document.getElementById('screen').getBoundingClientRect())")
        self.left, self.top = box[0], box[1]
        self.pointer = (0, 0)  # page pixels
        self.buttons = 0       # protocol button mask held
        self.frame = None      # the other frame that takes the focus
        self.layout = "us"
        self.pressed = {}  # code: the value a key held went down with, for its release
        # Events of the opening, handed out with the first events() call. An earlier load's
        # last messages may come before it.
        lines = self.lines()
        self.seen = len(lines) - lines[::-1].index("open")

    def lines(self):
        self.browser.evaluate("0")  # collects the console messages that came meanwhile
        return self.browser.console_messages()

    def wait_lines(self, done, failure):
        deadline = time.monotonic() + WAIT_SECONDS
        while not done(self.lines()):
            if time.monotonic() > deadline:
                raise AssertionError(f"{failure}: {self.lines()}")
            time.sleep(0.01)

    def events(self, expected):
        """Events printed since the last call: waits for `expected`, then for quiet."""
        deadline = time.monotonic() + WAIT_SECONDS
        count, changed = -1, time.monotonic()
        while True:
            new = [line for line in self.lines()[self.seen:] if line.startswith("event ")]
            if len(new) != count:
                count, changed = len(new), time.monotonic()
            now = time.monotonic()
            if (count >= expected and now - changed > QUIET_SECONDS) or now > deadline:
                break
            time.sleep(0.01)
        lines = self.lines()
        new = [[int(n) for n in line.split()[1:]] for line in lines[self.seen:]
               if line.startswith("event ")]
        self.seen = len(lines)
        return new

    def move_to(self, x, y):
        self.pointer = (self.left + x, self.top + y)
        self.browser.mouse_move(*self.pointer, buttons=self.buttons)

    def button(self, bit, pressed, click_count=1):
        # The protocol's button mask has the table's bits (MouseButton) for these three.
        self.buttons = self.buttons | bit if pressed else self.buttons & ~bit
        self.browser.mouse_button(*self.pointer, bit, pressed, click_count=click_count,
                                  buttons=self.buttons)

    def double_click(self, bit):
        # The second press counts two in a row, as a browser counts a quick second click
        # (Firefox only within one chain of actions: the browser's double_click).
        self.browser.double_click(*self.pointer, bit)

    def key(self, code, value, pressed, text="", mask=0):
        # A release is of the key as it went down (a client may need its value again).
        if pressed:
            self.pressed[code] = value
        else:
            value = self.pressed.pop(code, value) or value
        self.browser.key(code, value, pressed, text=text if pressed else "", modifiers=mask)

    def tap(self, key, typed, modifiers):
        """The key at the physical place key["code"], typing `typed` on the page's layout,
        with the table's modifiers held around it, as Chromium on Linux reports them."""
        held = []
        if modifiers & TABLE_SHIFT:
            held.append(("ShiftLeft", "Shift", PROTOCOL_SHIFT))
        if modifiers & TABLE_CTRL:
            held.append(("ControlLeft", "Control", PROTOCOL_CTRL))
        if modifiers & TABLE_ALT:
            held.append(("AltLeft", "Alt", PROTOCOL_ALT))
        if modifiers & TABLE_ALTGR:
            # A second Alt on us; AltGr elsewhere, which is no Alt for the page's modifiers.
            held.append(("AltRight", "Alt", PROTOCOL_ALT) if self.layout == "us"
                        else ("AltRight", "AltGraph", 0))
        mask = 0
        for name, value, bit in held:
            mask |= bit
            self.key(name, value, True, mask=mask)
        # A key types text only without Ctrl and the left Alt, as keyboards give it; a dead
        # key types none until the next key.
        commands = modifiers & (TABLE_CTRL | TABLE_ALT)
        text = "" if commands or typed == "Dead" else ("\r" if typed == "Enter" else typed)
        self.key(key["code"], typed, True, text=text, mask=mask)
        self.key(key["code"], typed, False, mask=mask)
        for name, value, bit in reversed(held):
            mask &= ~bit
            self.key(name, value, False, mask=mask)

    def deactivate(self):
        self.browser.evaluate(
            "new Promise(done => { const f = document.createElement('iframe');"
            " f.id = 'other'; f.srcdoc = '<p>other</p>'; f.onload = () => {"
            " f.contentWindow.focus(); done(); };"
            " document.getElementById('bar').appendChild(f); })")

    def switch_away(self):
        # Alt+Tab goes to another program; a page sees its window lose the focus.
        self.browser.evaluate(
            "new Promise(done => { const f = document.getElementById('other');"
            " if (f) { f.contentWindow.focus(); done(); return; }"
            " const n = document.createElement('iframe'); n.id = 'other';"
            " n.srcdoc = '<p>other</p>'; n.onload = () => { n.contentWindow.focus(); done(); };"
            " document.getElementById('bar').appendChild(n); })")

    def switch_back(self):
        self.browser.evaluate("window.focus()")

    def activating_click(self, bit):
        self.browser.evaluate("window.focus()")
        self.button(bit, True)
        self.button(bit, False)

    def wheel(self, right, forward, count):
        # The table's units are a notch's 120ths; the page's pixels, with the DOM's y down.
        for _ in range(count):
            self.browser.wheel(*self.pointer, right, -forward)

    def move_canvas(self, dx, dy):
        # The page's layout moves the canvas under the still pointer, as a manager moves a
        # window.
        self.margin = (self.margin[0] + dx, self.margin[1] + dy)
        self.browser.evaluate(
            f"document.body.style.margin = '{self.margin[1]}px 0 0 {self.margin[0]}px'")
        self.left += dx
        self.top += dy

    def close(self):
        self.browser.evaluate("document.getElementById('close').click()")

    def pace(self, drawings):
        """The table's paced game in the probe; what it saw, with the canvas's centre read
        back once the page had time to show the last drawing (input_table.h, Paced)."""
        start = len(self.lines())

        def line(word):
            self.wait_lines(lambda lines: any(l.startswith(word) for l in lines[start:]),
                            "the probe did not say " + word)
            return [int(n) for n in next(l for l in self.lines()[start:]
                                         if l.startswith(word)).split()[1:]]
        self.browser.evaluate(
            f"Atomics.store(new Int32Array(Module.HEAPU8.buffer), Module._inputProbePace() >> 2,"
            f" {drawings})")
        shown_at_open, drawn, moves, last_colour = line("paced ")
        settled = line("settled ")[0]
        rgba = self.browser.evaluate(
            "Array.from(document.getElementById('screen').getContext('2d')"
            f".getImageData({self.width // 2}, {self.height // 2}, 1, 1).data)")
        later = line("later ")[0]
        return {"shown_at_open": shown_at_open, "drawn": drawn, "moves": moves,
                "last_colour": last_colour, "window_shows": (rgba[0] << 16) | (rgba[1] << 8) | rgba[2],
                "settled": settled, "later": later}

    def set_busy(self, busy):
        self.browser.evaluate(
            f"Atomics.store(new Int32Array(Module.HEAPU8.buffer), Module._inputProbeBusy() >> 2,"
            f" {1 if busy else 0})")
        # The probe says so after its last event line of the step before.
        want = "busy" if busy else "idle"
        self.wait_lines(lambda lines: lines[-1:] == [want] or (not busy and want in lines[-200:]),
                        "the probe did not get " + want)


class InputTableWebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.table = json.loads(subprocess.run([ARGS.table], capture_output=True, check=True,
                                              text=True).stdout)

    def run_page(self, body):
        with PageServer(ARGS.page_dir, isolated=not ARGS.static) as server, \
                Browser(ARGS.browser) as browser:
            body(server.url + "index.html", browser)
            self.assertEqual([m for m in browser.console_messages()
                              if not (m in ("open", "busy", "idle")
                                      or m.split(" ")[0] in ("event", "paced", "settled",
                                                             "later"))], [])

    def test_every_row(self):
        def body(url, browser):
            page = ProbePage(browser, url, self.table["width"], self.table["height"])
            page.events(0)  # the opening's
            for row in self.table["rows"]:
                if ARGS.browser == "firefox" and row["layout"] != "us":
                    # Visible in the test's output, as the C++ runners say it.
                    print(f"[ SKIPPED  ] row \"{row['name']}\": no {row['layout']} layout here",
                          file=sys.stderr)
                    continue
                page.layout = row["layout"]  # the page reports what the layout types
                for number, step in enumerate(row["steps"], 1):
                    with self.subTest(row=row["name"], step=number):
                        self.perform(page, step["action"])
                        if step["action"]["kind"] == "CloseAmidBurst":
                            self.check_burst(step["action"], page.events(QUEUE_CAPACITY))
                        elif step["action"]["kind"] == "PacedDrawing":
                            self.check_paced(page.pace(step["action"]["drawings"]),
                                             step["action"]["drawings"])
                            self.assertEqual(page.events(0), step["expected"])
                        else:
                            self.assertEqual(page.events(len(step["expected"])), step["expected"])
        self.run_page(body)

    def test_openings(self):
        for opening in self.table["openings"]:
            if opening["activation"] != "AtOnce":
                continue  # a page has no window manager to activate it late
            with self.subTest(opening["name"]):
                def body(url, browser):
                    # The pointer where the drawing area will be, before the program opens
                    # it: the page is loaded once to learn where, and loaded again.
                    page = ProbePage(browser, url, self.table["width"], self.table["height"])
                    browser.mouse_move(page.left + opening["x"], page.top + opening["y"])
                    page = ProbePage(browser, url, self.table["width"], self.table["height"])
                    before = page.events(0)
                    entered = False
                    for event in before:
                        self.assertNotEqual(event[0], MOUSE_MOVE, f"a move nobody made: {before}")
                        if event[0] == MOUSE_ENTER:
                            self.assertEqual(event[3:], [0, 0], before)
                            entered = True
                    # The page cannot move the pointer: the engine's centring leaves it.
                    nudge = self.table["nudge"]
                    x, y = opening["x"] + nudge[0], opening["y"] + nudge[1]
                    page.move_to(x, y)
                    inside = 0 <= x < self.table["width"] and 0 <= y < self.table["height"]
                    want = ([] if not inside else [[MOUSE_MOVE, x, y, *nudge]] if entered
                            else [[MOUSE_ENTER, x, y, 0, 0]])
                    self.assertEqual(page.events(len(want)), want, f"before: {before}")
                self.run_page(body)

    def perform(self, page, action):
        kind = action["kind"]
        if kind == "MoveTo":
            page.move_to(action["x"], action["y"])
        elif kind == "Press":
            page.button(action["button"], True)
        elif kind == "Release":
            page.button(action["button"], False)
        elif kind == "DoubleClick":
            page.double_click(action["button"])
        elif kind == "Tap":
            page.tap(action["key"], action["typed"], action["modifiers"])
        elif kind == "PressKey":
            page.key(action["key"]["code"], action["typed"], True, text=action["typed"])
        elif kind == "ReleaseKey":
            page.key(action["key"]["code"], action["typed"], False)
        elif kind == "Deactivate":
            page.deactivate()
        elif kind == "SwitchAway":
            page.switch_away()
        elif kind == "SwitchBack":
            page.switch_back()
        elif kind == "ActivatingClick":
            page.activating_click(action["button"])
        elif kind == "WindowMoved":
            page.move_canvas(action["x"], action["y"])
        elif kind == "Wheel":
            page.wheel(action["x"], action["y"], action["count"])
        elif kind == "MovesWhileBusy":
            page.set_busy(True)
            x, y = page.pointer[0] - page.left, page.pointer[1] - page.top
            for _ in range(action["count"]):
                x, y = x + action["x"], y + action["y"]
                page.move_to(x, y)
            page.set_busy(False)
        elif kind == "Close":
            page.close()
        elif kind == "CloseAmidBurst":
            page.set_busy(True)
            page.close()
            for _ in range(action["count"]):
                page.tap(action["key"], action["typed"], action["modifiers"])
            page.set_busy(False)
        elif kind == "PacedDrawing":
            pass  # pace(), in the check
        else:
            self.fail(f"unknown action {kind}")

    def check_paced(self, paced, drawings):
        """As input_table_check.cpp's checkPaced."""
        self.assertEqual(paced["shown_at_open"], 1, "the count after the open")
        self.assertEqual(paced["drawn"], drawings,
                         f"the count stopped moving: the game drew {paced['drawn']} frames")
        self.assertGreaterEqual(paced["moves"], drawings - 1, "drawn without a frame shown")
        self.assertEqual(paced["window_shows"], paced["last_colour"],
                         f"the canvas shows {paced['window_shows']:#x}, drawn "
                         f"{paced['last_colour']:#x}")
        self.assertEqual(paced["later"], paced["settled"], "frames counted while nothing changed")

    def check_burst(self, action, events):
        self.assertEqual(len(events), QUEUE_CAPACITY)
        self.assertEqual(events.count([CLOSE_REQUEST, 0, 0, 0, 0]), 1, events)
        code = action["key"]["scancode"]
        for event in events:
            if event[0] != CLOSE_REQUEST:
                self.assertIn(event, ([KEY_DOWN, code, ord(action["typed"]), 0, 0],
                                      [KEY_UP, code, 0, 0, 0]))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--browser", choices=("chromium", "firefox"), default="chromium")
    parser.add_argument("--static", action="store_true")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
