#!/usr/bin/env python3
"""The demo built for the web, as a user meets it: its page served on 127.0.0.1, a headless
browser driven through its remote protocol, the canvas read back and decoded with the
engine's glyph table. The same steps and the same rows as the desktop's end-to-end test, in
headless Chromium or Firefox; served with the cross-origin isolation headers (the page runs
the program with threads) or, with --static, as a plain static host serves it (the program
without threads).

    demo_web_e2e_test.py --page-dir DIR --frame-text PROGRAM [--browser chromium | firefox]
                         [--static]

Every wait is on a counter the page keeps (input records handed over, frames drawn), with a
bound only for reporting a failure.
"""
import argparse
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "harness",
                                "web"))
from browser import Browser, PageServer  # noqa: E402

WIDTH, HEIGHT = 640, 480
TEXT_ROWS = HEIGHT // 8
# Columns of a print zone: numbers start at columns 1, 15, 29 and 43.
ZONE_WIDTH = 14
# The demo's exit status after a quit.
QUIT_STATUS = 1
# Longest wait for one frame or count before the test says what it saw; not a timing claim.
WAIT_MS = 10000

ARGS = None


def number_text(n):
    return ("" if n < 0 else " ") + str(n)


def move_line(x, y, dx, dy):
    """A move's line: x, y, dx, dy starting at columns 1, 15, 29 and 43."""
    row = ""
    for i, n in enumerate((x, y, dx, dy)):
        row = row.ljust(i * ZONE_WIDTH) + number_text(n)
    return row


class DemoPage:
    """The demo's page in a browser, with waits on the page's counters."""

    def __init__(self, browser):
        self.browser = browser
        # The first frame: the window is open and the canvas has pixels to read.
        if not self.bounded("engineProbe.framesAfter(0)"):
            raise AssertionError("the demo drew nothing: "
                                 + browser.evaluate("document.getElementById('status').textContent"))
        self.handled = browser.evaluate("engineProbe.stats.eventsHandled")

    def bounded(self, promise):
        """Whether the page's promise resolved within the failure bound."""
        return self.browser.evaluate(
            f"Promise.race([{promise}.then(() => true),"
            f" new Promise(done => setTimeout(() => done(false), {WAIT_MS}))])")

    def settle(self, records):
        """Waits until the page has handed `records` more input records to the driver."""
        self.handled += records
        if not self.bounded(f"engineProbe.handledAtLeast({self.handled})"):
            raise AssertionError(f"the page handled {self.stat('eventsHandled')} input records,"
                                 f" {self.handled} expected")

    def stat(self, name):
        return self.browser.evaluate(f"engineProbe.stats.{name}")

    def text(self):
        answer = subprocess.run([ARGS.frame_text, str(WIDTH), str(HEIGHT)],
                                input=self.browser.canvas_rgba(), capture_output=True, check=True)
        return answer.stdout.decode("ascii").split("\n")[:TEXT_ROWS]

    def wait_for_text(self, done):
        """The canvas's rows once done(rows) holds, re-read after every frame; the last rows
        read when a frame does not come in time."""
        while True:
            frames = self.stat("framesDrawn")
            rows = self.text()
            if done(rows):
                return rows
            if not self.bounded(f"engineProbe.framesAfter({frames})"):
                return rows


class DemoWebEndToEndTest(unittest.TestCase):
    def test_prints_every_move_and_nothing_else_then_closes_with_status_one(self):
        with PageServer(ARGS.page_dir, isolated=not ARGS.static) as server, \
                Browser(ARGS.browser) as browser:
            browser.open(server.url + "index.html")
            page = DemoPage(browser)
            self.assertEqual(browser.evaluate("enginePage.threaded()"), not ARGS.static)
            first = ["main screen shown"]
            self.assertEqual(page.wait_for_text(lambda rows: rows[:1] == first)[:1], first)
            self.assertEqual(browser.evaluate("document.title"), "demo")
            box = browser.evaluate(
                "(b => [b.left, b.top, b.width, b.height])"
                "(document.getElementById('screen').getBoundingClientRect())")
            self.assertEqual(box[2:], [WIDTH, HEIGHT])
            left, top = box[0], box[1]
            centre = (left + WIDTH // 2, top + HEIGHT // 2)

            # The pointer comes over the canvas: the crossing and the move that made it are
            # the demo's MouseEnter, so every move below is a MouseMove, counted from the last.
            browser.mouse_move(*centre)
            page.settle(2)

            def keys():
                for code, key in (("KeyA", "a"), ("Enter", "\r"), ("Escape", "")):
                    browser.key(code, key if key != "\r" else "Enter", True, text=key)
                    browser.key(code, key if key != "\r" else "Enter", False)
                browser.key("ShiftLeft", "Shift", True)
                browser.key("KeyB", "B", True, text="B")
                browser.key("KeyB", "B", False)
                browser.key("ShiftLeft", "Shift", False)
                return 10

            def buttons():
                x, y = at
                for button in (1, 2, 4):
                    browser.mouse_button(x, y, button, True)
                    browser.mouse_button(x, y, button, False)
                browser.double_click(x, y, 1)
                return 10

            def wheels():
                x, y = at
                for dx, dy in ((0, -100), (0, 100), (0, 100), (100, 0), (-100, 0)):
                    browser.wheel(x, y, dx, dy)
                return 5

            steps = [
                ("right", (40, 0)),
                ("keys", keys),
                ("down", (40, 31)),
                ("buttons", buttons),
                ("left", (-57, 31)),
                ("wheels", wheels),
                ("up", (-57, -44)),
                ("left and up", (-200, -150)),
                ("right and down", (250, 200)),
            ]
            expected = list(first)
            at = centre
            for name, step in steps:
                if callable(step):
                    page.settle(step())
                    continue
                to = (centre[0] + step[0], centre[1] + step[1])
                browser.mouse_move(*to)
                expected.append(move_line(to[0] - left, to[1] - top, to[0] - at[0], to[1] - at[1]))
                at = to
                # The line must show before the next move, or two moves could merge into one.
                shown = page.wait_for_text(lambda rows: rows[:len(expected)] == expected)
                self.assertEqual(shown[:len(expected)], expected, f"after the move {name}")

            expected += [""] * (TEXT_ROWS - len(expected))
            self.assertEqual(page.text(), expected, "the whole canvas")

            # The page's close button, clicked as a user would.
            close = browser.evaluate(
                "(b => [b.left + b.width / 2, b.top + b.height / 2])"
                "(document.getElementById('close').getBoundingClientRect())")
            browser.mouse_move(*close)
            browser.mouse_button(*close, 1, True)
            browser.mouse_button(*close, 1, False)
            self.assertTrue(page.bounded("engineProbe.whenEnded()"),
                            "the demo did not end after the close button")
            self.assertEqual(page.stat("exitStatus"), QUIT_STATUS)
            self.assertEqual(browser.evaluate("document.getElementById('status').textContent"),
                             f"the program ended with exit status {QUIT_STATUS}")
            self.assertEqual(browser.console_messages(), [])

    def test_opened_as_a_file_says_why_and_starts_nothing(self):
        with Browser(ARGS.browser) as browser:
            browser.open("file://" + os.path.abspath(os.path.join(ARGS.page_dir, "index.html")))
            status = browser.evaluate("document.getElementById('status').textContent")
            self.assertIn("serve its folder from a web server", status)
            self.assertEqual(browser.evaluate("typeof Module"), "undefined")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--frame-text", required=True)
    parser.add_argument("--browser", choices=("chromium", "firefox"), default="chromium")
    parser.add_argument("--static", action="store_true",
                        help="serve without the isolation headers: the program without threads")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
