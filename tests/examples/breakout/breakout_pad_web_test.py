#!/usr/bin/env python3
"""Breakout (examples/breakout) played with a pad in a browser, as a player plays it: its page
served on 127.0.0.1, a pad plugged in, A pressed until a game starts (a page sees a pad only
from its first press), the left stick pushed left until the paddle has moved, Back to go
back to the title, the pad unplugged. What the game does is read off the page: the window's
title (the page's) and the paddle's row of the canvas.

    breakout_pad_web_test.py --page-dir DIR --browser firefox|chromium

The pads are the pad table's (tests/platform/drivers/web/pad_table_web_test.py): Firefox's
own gamepad test service, which feeds the browser's real gamepad code; in Chromium an
override of navigator.getGamepads in the page, which checks the page's polling and the
driver, not Chromium's gamepad code.
"""
import argparse
import os
import sys
import time
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "harness", "web"))
sys.path.insert(0, os.path.join(here, "..", "..", "platform", "drivers", "web"))
from browser import Browser, PageServer  # noqa: E402
from pad_table_web_test import (  # noqa: E402
    FIREFOX_ENVIRONMENT, FIREFOX_PREFS, ChromiumPads, FirefoxPads)

# gamepad.h's values: PadButton bits, PadAxis::LeftX, a stick pushed all the way left.
BUTTON_A, BUTTON_BACK, LEFT_X, FULL_LEFT = 1, 64, 0, -32768
# examples/breakout/game.h: the paddle's row (its top, plus half its height), its colour, and
# the title play shows.
PADDLE_ROW, PADDLE_RGB = 455, (0xC0, 0xC0, 0xC0)
PLAYING_TITLE = "Breakout \u2014 level 1"
# How far the stick must carry the paddle: well beyond a frame's worth.
MOVE_AT_LEAST = 100
# Longest wait for the game to show one step; only a bound for reporting a failure.
WAIT_SECONDS = 15.0

# The paddle's left edge in the canvas (-1: not drawn), read where the game draws it.
PADDLE_X = f"""(() => {{
  const c = document.getElementById("screen");
  const row = c.getContext("2d").getImageData(0, {PADDLE_ROW}, c.width, 1).data;
  for (let x = 0; x < c.width; ++x) {{
    if (row[4 * x] === {PADDLE_RGB[0]} && row[4 * x + 1] === {PADDLE_RGB[1]} &&
        row[4 * x + 2] === {PADDLE_RGB[2]}) return x;
  }}
  return -1;
}})()"""

ARGS = None


class Page:
    """What the pads' helpers need of a page: its browser."""

    def __init__(self, browser):
        self.browser = browser


class BreakoutPadWebTest(unittest.TestCase):
    def wait_for(self, what, done, act=lambda: None):
        deadline = time.monotonic() + WAIT_SECONDS
        while not done():
            if time.monotonic() > deadline:
                self.fail(f"still waiting on {what}")
            act()
            time.sleep(0.05)

    def test_played_with_a_pad(self):
        firefox = ARGS.browser == "firefox"
        options = {"prefs": FIREFOX_PREFS, "environment": FIREFOX_ENVIRONMENT} if firefox else {}
        with PageServer(ARGS.page_dir) as server, Browser(ARGS.browser, **options) as browser:
            browser.open(server.url + "index.html")
            browser.evaluate("engineProbe.framesAfter(0)")
            title = lambda: browser.evaluate("document.title")  # noqa: E731
            start_title = title()
            pads = (FirefoxPads if firefox else ChromiumPads)(Page(browser), ["Engine Test Pad"])
            pads.connect(0)

            # A press, again until it counts: the page's focus may come after its first frame.
            def press_a():
                pads.button(0, BUTTON_A, True)
                browser.evaluate("engineProbe.framesAfter(engineProbe.stats.framesDrawn + 1)")
                pads.button(0, BUTTON_A, False)
            self.wait_for("A to start a game", lambda: title() == PLAYING_TITLE, press_a)

            start = browser.evaluate(PADDLE_X)
            self.assertGreater(start, MOVE_AT_LEAST, "no paddle where play draws it")
            pads.axis(0, LEFT_X, FULL_LEFT)
            self.wait_for("the stick to move the paddle",
                          lambda: 0 <= browser.evaluate(PADDLE_X) < start - MOVE_AT_LEAST)
            pads.axis(0, LEFT_X, 0)

            pads.button(0, BUTTON_BACK, True)
            self.wait_for("Back to leave for the title", lambda: title() == start_title)
            pads.button(0, BUTTON_BACK, False)
            pads.disconnect(0)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--browser", required=True, choices=["chromium", "firefox"])
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
