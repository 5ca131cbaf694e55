#!/usr/bin/env python3
"""The headless web tour: serves the demo's page on 127.0.0.1, opens it in headless Chromium,
moves the pointer along a short path, saves the canvas as a PNG, presses the page's close
button and reports the demo's exit status.

    web_tour.py PAGE_DIR PICTURE.png

Exit status 0 when every step worked and the demo ended with status 1, else 1.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "harness", "web"))
from browser import Browser, PageServer  # noqa: E402

# Offsets from the canvas's centre: right, down, left, up, then up and to the right, so the
# picture shows positive and negative motion on both axes (as the desktop tour).
PATH = [(48, 0), (48, 40), (-60, 40), (-60, -30), (15, -75)]
# The demo's status after a quit.
QUIT_STATUS = 1
# Longest wait for one frame before the tour gives up; not a timing claim.
WAIT_MS = 10000


def bounded(browser, promise):
    return browser.evaluate(f"Promise.race([{promise}.then(() => true),"
                            f" new Promise(done => setTimeout(() => done(false), {WAIT_MS}))])")


def centre_of(browser, element):
    return browser.evaluate(f"(b => [b.left + b.width / 2, b.top + b.height / 2])"
                            f"(document.getElementById('{element}').getBoundingClientRect())")


def tour(page_dir, picture):
    with PageServer(page_dir) as server, Browser() as browser:
        browser.open(server.url + "index.html")
        if not bounded(browser, "engineProbe.framesAfter(0)"):
            return "the demo drew nothing"
        x, y = centre_of(browser, "screen")
        # The first arrival over the canvas is the demo's MouseEnter and prints nothing.
        browser.mouse_move(x, y)
        for dx, dy in PATH:
            frames = browser.evaluate("engineProbe.stats.framesDrawn")
            browser.mouse_move(x + dx, y + dy)
            if not bounded(browser, f"engineProbe.framesAfter({frames})"):
                return f"no line drawn after the move to {dx}, {dy}"
        with open(picture, "wb") as out:
            out.write(browser.canvas_png())
        close_x, close_y = centre_of(browser, "close")
        browser.mouse_move(close_x, close_y)
        browser.mouse_button(close_x, close_y, 1, True)
        browser.mouse_button(close_x, close_y, 1, False)
        if not bounded(browser, "engineProbe.whenEnded()"):
            return "the demo did not end after its close button"
        status = browser.evaluate("engineProbe.stats.exitStatus")
        print(f"demo ended with exit status {status}")
        print(f"screenshot: {picture}")
        return None if status == QUIT_STATUS else f"exit status {status}, {QUIT_STATUS} expected"


def main():
    if len(sys.argv) != 3:
        print(f"usage: {sys.argv[0]} PAGE_DIR PICTURE.png", file=sys.stderr)
        return 2
    failure = tour(sys.argv[1], os.path.abspath(sys.argv[2]))
    if failure:
        print(f"web_tour: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
