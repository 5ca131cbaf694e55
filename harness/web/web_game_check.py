#!/usr/bin/env python3
"""Runs a game built for the web once in a headless browser, as a player would: serves its
page on 127.0.0.1, waits for the canvas's top row to show the expected text (which proves
that the game's own code ran), ends it with Esc or the page's Close button, and expects the
page to show the game's exit status, 1.

    web_game_check.py --frame-text PROGRAM [--browser chromium | firefox] [--static]
                      PAGE_DIR "TOP ROW" [esc | close]

--static serves the page as a plain static host does, without the cross-origin isolation
headers: the page then runs the program without threads.

Exit status 0 when all of that happened, else 1 with the reason on standard error.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, PageServer  # noqa: E402

# The status every example ends with after a quit.
QUIT_STATUS = 1
# Longest wait for one frame or for the end before the check says what it saw; generous for
# a loaded machine, not a timing claim.
WAIT_MS = 20000


def bounded(browser, promise):
    return browser.evaluate(f"Promise.race([{promise}.then(() => true),"
                            f" new Promise(done => setTimeout(() => done(false), {WAIT_MS}))])")


def top_row(browser, frame_text):
    width, height = browser.evaluate(
        "(c => [c.width, c.height])(document.getElementById('screen'))")
    answer = subprocess.run([frame_text, str(width), str(height)], input=browser.canvas_rgba(),
                            capture_output=True, check=True)
    return answer.stdout.decode("ascii").split("\n")[0]


def check(args):
    """None when the game behaved, else what went wrong."""
    status_text = "document.getElementById('status').textContent"
    with PageServer(args.page_dir, isolated=not args.static) as server, \
            Browser(args.browser) as browser:
        browser.open(server.url + "index.html")
        if not bounded(browser, "engineProbe.framesAfter(0)"):
            return "nothing drawn; the page says: " + browser.evaluate(status_text)
        while True:
            frames = browser.evaluate("engineProbe.stats.framesDrawn")
            row = top_row(browser, args.frame_text)
            if row == args.top_row:
                break
            if not bounded(browser, f"engineProbe.framesAfter({frames})"):
                return f"top row {row!r}, {args.top_row!r} expected"
        if args.end == "esc":
            browser.key("Escape", "Escape", True)
            browser.key("Escape", "Escape", False)
        else:
            x, y = browser.evaluate(
                "(b => [b.left + b.width / 2, b.top + b.height / 2])"
                "(document.getElementById('close').getBoundingClientRect())")
            browser.mouse_move(x, y)
            browser.mouse_button(x, y, 1, True)
            browser.mouse_button(x, y, 1, False)
        if not bounded(browser, "engineProbe.whenEnded()"):
            return f"still running after {args.end}; the page says: " + browser.evaluate(status_text)
        status = browser.evaluate("engineProbe.stats.exitStatus")
        shown = browser.evaluate(status_text)
        if status != QUIT_STATUS or shown != f"the program ended with exit status {QUIT_STATUS}":
            return f"ended with status {status}, the page says {shown!r}"
        errors = browser.console_messages()
        if errors:
            return "the page's console: " + " | ".join(errors)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--frame-text", required=True)
    parser.add_argument("--browser", choices=("chromium", "firefox"), default="chromium")
    parser.add_argument("--static", action="store_true")
    parser.add_argument("page_dir")
    parser.add_argument("top_row")
    parser.add_argument("end", nargs="?", choices=("esc", "close"), default="esc")
    args = parser.parse_args()
    failure = check(args)
    name = os.path.basename(os.path.normpath(args.page_dir)) + " in " + args.browser + \
        (" from a static host" if args.static else "")
    if failure:
        print(f"web_game_check: {name}: {failure}", file=sys.stderr)
        return 1
    print(f"web_game_check: {name}: top row shown, {args.end} ended it with status {QUIT_STATUS}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
