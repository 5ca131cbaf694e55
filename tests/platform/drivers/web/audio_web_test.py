#!/usr/bin/env python3
"""The web driver's sound, heard: the tone player (harness/tone_player) on its page in a
headless browser, a 1 s tone of 440 Hz played at a key press and checked from what was
heard (sound_check: frequency, length, no gap). Chromium through an in-page tap (a second
worklet fed by the engine's, page_probe.js); Firefox through a private PulseAudio server
(tests/support/private_pulse.sh), which it plays into as a player's browser does.

    audio_web_test.py --page-dir DIR --sound-check PROGRAM [--browser chromium | firefox]
                      [--static]
    audio_web_test.py --page-dir DIR --no-device [--browser ...] [--static]

--no-device: pages whose browser has no AudioContext, or no AudioWorklet: the program finds
no sound output, plays on (a key press, a tone asked for), and nothing reaches the console's
error channel.

--static serves the page as a plain static host does: the program without threads, whose
blocks go to the worklet as messages. Before any press the context does not run (a pointer
move is no activation): the program says "audio on" only after the first key press.
Prints the time from the tone's key press to its first sample at the tap (Chromium).
"""
import argparse
import base64
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "harness", "web"))
from browser import Browser, PageServer  # noqa: E402

PRIVATE_PULSE = os.path.join(ROOT, "tests", "support", "private_pulse.sh")
# Longest wait for a line of the program's; only a bound for reporting a failure.
WAIT_SECONDS = 20.0
# How long a move is given to (wrongly) start the sound before the press.
MOVE_SECONDS = 0.5
# The tone's, as the tone player plays it.
HERTZ, SECONDS = 440, 1.0
# The output's block, as the sound tests through PulseAudio play: what is tested is the whole
# path, not how short a buffer holds on a busy machine (at 512 frames Firefox went short
# inside the tone about once in 20 runs with the machine's load average above 100;
# bench/drivers/web_audio_bench.py measures the default block).
BLOCK_FRAMES = 2048
# From "audio on" to the tone: what is tested is the path's steady state, once the feed has
# found the fill level the browser's bursts need (a few shortfalls in its first moments).
SETTLE_SECONDS = 0.5
# After the tone's start: its length and the path's buffering, with room.
TONE_WAIT_SECONDS = 2.0


def wait_line(browser, text, seen=0, device=True):
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        browser.evaluate("0")
        lines = browser.console_messages()
        for line in lines[seen:]:
            if line == text or line.startswith(text + " "):
                return line
            if device and line == "audio none":
                raise AssertionError("the page found no sound output")
        if time.monotonic() > deadline:
            raise AssertionError(f"never saw {text!r}: {lines}")
        time.sleep(0.01)


def press(browser, code, key):
    browser.key(code, key, True, text=key)
    browser.key(code, key, False)


# What each no-device case takes away from the page before its scripts run, by the page's
# address query.
WITHOUT = {"no-AudioContext": ["AudioContext", "webkitAudioContext"],
           "no-AudioWorklet": ["AudioWorkletNode", "AudioWorklet"]}
PRELOAD = ("(() => { const without = %s[location.search.slice(1)] || [];"
           " for (const name of without) delete globalThis[name]; })();")


def no_device(args):
    import json
    with PageServer(args.page_dir, isolated=not args.static) as server, \
            Browser(args.browser) as browser:
        browser.preload(PRELOAD % json.dumps(WITHOUT))
        for case in WITHOUT:
            browser.open(server.url + "index.html?" + case)
            seen = len(browser.console_messages())
            deadline = time.monotonic() + WAIT_SECONDS
            while "audio none" not in browser.console_messages()[seen:]:
                assert time.monotonic() < deadline, (case, browser.console_messages())
                assert not any(line.startswith("audio opened")
                               for line in browser.console_messages()), case
                time.sleep(0.01)
                browser.evaluate("0")
            press(browser, "KeyA", "a")
            press(browser, "KeyT", "t")
            wait_line(browser, "tone", seen, device=False)
            assert browser.evaluate("enginePage.audioCounters()") is None, case
            lines = browser.console_messages()[seen:]
            assert "audio on" not in lines, (case, lines)
            errors = browser.console_errors()
            assert not errors, (case, errors)
            print(case, "no device, went on, nothing on the error channel")
    return 0


def play(args, raw_path):
    with PageServer(args.page_dir, isolated=not args.static) as server, \
            Browser(args.browser) as browser:
        browser.open(server.url + f"index.html?block={BLOCK_FRAMES}")
        opened = wait_line(browser, "audio opened")
        print(opened)
        if args.browser == "chromium":
            browser.evaluate("engineProbe.tapAudio()")
        # A move over the page is no user activation: still not heard.
        browser.mouse_move(100, 100)
        browser.mouse_move(150, 120)
        time.sleep(MOVE_SECONDS)
        counters = browser.evaluate("enginePage.audioCounters()")
        assert counters["state"] != "running", counters
        assert "audio on" not in browser.console_messages(), browser.console_messages()
        threaded = browser.evaluate("enginePage.threaded()")
        assert counters["threaded"] == threaded == (not args.static), counters
        # The first press starts it.
        press(browser, "KeyA", "a")
        wait_line(browser, "audio on")
        time.sleep(SETTLE_SECONDS)
        seen = len(browser.console_messages())
        press(browser, "KeyT", "t")
        wait_line(browser, "tone", seen)
        if args.browser == "chromium":
            browser.evaluate("engineProbe.whenHeard()")
        time.sleep(TONE_WAIT_SECONDS)
        counters = browser.evaluate("enginePage.audioCounters()")
        print("counters", counters)
        assert counters["written"] >= counters["played"] > 0, counters
        if args.browser == "chromium":
            heard = browser.evaluate(f"engineProbe.tapped({SECONDS + 0.5})")
            key_at = browser.evaluate("engineProbe.keysAt()")[-1]
            print(f"key press to first sample at the tap: {heard['firstAt'] - key_at:.1f} ms")
            with open(raw_path, "wb") as raw:
                raw.write(base64.b64decode(heard["samples"]))
            return int(heard["rate"])
        press(browser, "Escape", "Escape")
        return 48000  # the private server's sink


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--sound-check")
    parser.add_argument("--no-device", action="store_true")
    parser.add_argument("--browser", default="chromium", choices=["chromium", "firefox"])
    parser.add_argument("--static", action="store_true")
    parser.add_argument("--inside-pulse", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.no_device:
        return no_device(args)
    if args.inside_pulse:
        play(args, None)
        return 0
    with tempfile.TemporaryDirectory(prefix="engine-web-sound-") as work:
        raw = os.path.join(work, "heard.raw")
        if args.browser == "firefox":
            # Firefox plays into the private server; what the server played is the capture.
            subprocess.run([PRIVATE_PULSE, raw, sys.executable, os.path.abspath(__file__),
                            *sys.argv[1:], "--inside-pulse", "1"], check=True)
            rate = 48000
        else:
            rate = play(args, raw)
        result = subprocess.run([args.sound_check, raw, str(rate), str(HERTZ), str(SECONDS)])
        return result.returncode


if __name__ == "__main__":
    sys.exit(main())
