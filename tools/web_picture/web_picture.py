#!/usr/bin/python3
"""web_picture: a picture of a game built for the web, in play: the counterpart of
game_picture for a web build. Serves the game's page folder on 127.0.0.1 (as a plain static
host serves it, or with --threads with the cross-origin isolation headers), opens it in
headless Chromium (or Firefox), waits for the canvas's top row to show the given text,
presses the given keys, each held for a moment, saves the canvas as a PNG and ends the game
with the page's Close button.

    web_picture.py [--browser chromium | firefox] [--threads] [--frame-text PROGRAM]
                   <page folder> <top row> <picture.png> [<key> <hold ms>]...

Key names are DOM key codes (Enter, ArrowRight, Space, KeyA, Digit1). The top row is read
with frame_text (harness/web/frame_text, built with the tree's tests or tools); it is looked
for next to this tree's build folder when not given. Exit status 0 when the picture was
written, else 1 with the reason on standard error.

It runs on Debian's own Python (/usr/bin/python3), whose WebSocket module the browser
harness needs (python3-websocket; scripts/ensure-packages.sh web installs it): another
Python on PATH need not have it.
"""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "harness", "web"))
from browser import Browser, PageServer  # noqa: E402

# Longest wait for the top row or one frame; generous for a loaded machine.
WAIT_MS = 20000
# How long a frame after the last key may take before the picture is taken without it.
SETTLE_MS = 500
# The key values the browser gives for the codes that type no letter or digit.
KEY_VALUES = {"Enter": "Enter", "Space": " ", "Escape": "Escape", "Tab": "Tab",
              "Backspace": "Backspace", "ArrowLeft": "ArrowLeft", "ArrowRight": "ArrowRight",
              "ArrowUp": "ArrowUp", "ArrowDown": "ArrowDown", "ShiftLeft": "Shift",
              "ControlLeft": "Control", "AltLeft": "Alt"}


def fail(why):
    print(f"web_picture: {why}", file=sys.stderr)
    return 1


def key_value(code):
    """The DOM key of a key code, and the text it types ("" for none)."""
    if code in KEY_VALUES:
        value = KEY_VALUES[code]
        return value, " " if code == "Space" else ("\r" if code == "Enter" else "")
    if code.startswith("Key") and len(code) == 4:
        return code[3].lower(), code[3].lower()
    if code.startswith("Digit") and len(code) == 6:
        return code[5], code[5]
    raise ValueError(f"unknown key code {code!r}")


def bounded(browser, promise, wait_ms=WAIT_MS):
    return browser.evaluate(f"Promise.race([{promise}.then(() => true),"
                            f" new Promise(done => setTimeout(() => done(false), {wait_ms}))])")


def top_row(browser, frame_text):
    width, height = browser.evaluate(
        "(c => [c.width, c.height])(document.getElementById('screen'))")
    answer = subprocess.run([frame_text, str(width), str(height)], input=browser.canvas_rgba(),
                            capture_output=True, check=True)
    return answer.stdout.decode("ascii").split("\n")[0]


def default_frame_text():
    for build in ("build", "build-check/g++-Release"):
        candidate = os.path.join(ROOT, build, "harness", "web", "frame_text")
        if os.access(candidate, os.X_OK):
            return candidate
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--browser", choices=("chromium", "firefox"), default="chromium")
    parser.add_argument("--threads", action="store_true",
                        help="serve with the isolation headers: the program with threads")
    parser.add_argument("--frame-text", default=default_frame_text())
    parser.add_argument("page_dir")
    parser.add_argument("top_row")
    parser.add_argument("picture")
    parser.add_argument("keys", nargs="*", help="<key code> <hold ms> pairs")
    args = parser.parse_args()
    if len(args.keys) % 2 != 0:
        return fail("keys come in pairs: <key code> <hold ms>")
    if not args.frame_text:
        return fail("no frame_text: build the tree's tests (scripts/test.sh) or pass --frame-text")
    if not os.path.isfile(os.path.join(args.page_dir, "index.html")):
        return fail(f"{args.page_dir} has no index.html: give a web build's page folder")
    presses = [(args.keys[i], int(args.keys[i + 1])) for i in range(0, len(args.keys), 2)]
    status_text = "document.getElementById('status').textContent"
    with PageServer(args.page_dir, isolated=args.threads) as server, \
            Browser(args.browser) as browser:
        browser.open(server.url + "index.html")
        if not bounded(browser, "engineProbe.framesAfter(0)"):
            return fail("nothing drawn; the page says: " + browser.evaluate(status_text))
        while True:
            frames = browser.evaluate("engineProbe.stats.framesDrawn")
            row = top_row(browser, args.frame_text)
            if row == args.top_row:
                break
            if not bounded(browser, f"engineProbe.framesAfter({frames})"):
                return fail(f"the top row is {row!r}, not {args.top_row!r}")
        for code, hold_ms in presses:
            value, text = key_value(code)
            browser.key(code, value, True, text=text)
            time.sleep(hold_ms / 1000)
            browser.key(code, value, False)
        # The frame the last key made, if it makes one, drawn.
        frames = browser.evaluate("engineProbe.stats.framesDrawn")
        bounded(browser, f"engineProbe.framesAfter({frames})", SETTLE_MS)
        with open(args.picture, "wb") as out:
            out.write(browser.canvas_png())
        x, y = browser.evaluate("(b => [b.left + b.width / 2, b.top + b.height / 2])"
                                "(document.getElementById('close').getBoundingClientRect())")
        browser.mouse_move(x, y)
        browser.mouse_button(x, y, 1, True)
        browser.mouse_button(x, y, 1, False)
        bounded(browser, "engineProbe.whenEnded()")
    print(f"web_picture: {args.picture} written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
