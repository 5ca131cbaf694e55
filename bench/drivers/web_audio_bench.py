#!/usr/bin/env python3
"""The web's sound latency: the tone player's page (harness/tone_player) in headless
Chromium, both programs (with threads on a page served with the isolation headers, without
on a plain static one).

    web_audio_bench.py TONE_PLAYER_PAGE_DIR

  key press -> first sample   from the key press's event time stamp (the T key, on which
                              the game calls audioPlay) to the arrival on the page of the
                              tap's word that its first sample left the engine's worklet
                              (page_probe.js): the engine's pass, the ring or the posted
                              blocks, the worklet's quantum; not the browser's own output
                              buffering after the worklet (its outputLatency, printed)

A run is the median of PRESSES presses; RUNS runs, each in a browser of its own; min /
median / max of the runs.
"""
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness", "web"))
from browser import Browser, PageServer  # noqa: E402

RUNS = 3
PRESSES = 10
# Between presses: the tone (1 s) and the tap's silence before the next onset.
PRESS_EVERY_SECONDS = 1.3
# From "audio on" to the first press: the feed's fill level found.
SETTLE_SECONDS = 0.5
WAIT_SECONDS = 20.0


def wait_line(browser, text):
    deadline = time.monotonic() + WAIT_SECONDS
    while not any(line.startswith(text) for line in browser.console_messages()):
        if time.monotonic() > deadline:
            raise RuntimeError(f"never saw {text!r}: {browser.console_messages()}")
        time.sleep(0.01)
        browser.evaluate("0")


def press(browser, code, key):
    browser.key(code, key, True, text=key)
    browser.key(code, key, False)


def one_run(page_dir, isolated):
    with PageServer(page_dir, isolated=isolated) as server, Browser("chromium") as browser:
        browser.open(server.url + "index.html")
        wait_line(browser, "audio opened")
        browser.evaluate("engineProbe.tapAudio()")
        press(browser, "KeyA", "a")
        wait_line(browser, "audio on")
        time.sleep(SETTLE_SECONDS)
        for i in range(PRESSES):
            press(browser, "KeyT", "t")
            browser.evaluate(f"engineProbe.whenHeard({i + 1})")
            time.sleep(PRESS_EVERY_SECONDS)
        keys = browser.evaluate("engineProbe.keysAt()")[1:]
        onsets = browser.evaluate("engineProbe.onsets()")
        counters = browser.evaluate("enginePage.audioCounters()")
        counters["outputLatency"] = browser.evaluate(
            "enginePage.audioOutput().context.outputLatency")
        return statistics.median(o - k for o, k in zip(onsets, keys)), counters


def main():
    page_dir = sys.argv[1]
    for isolated, name in ((True, "with threads (shared ring)"), (False, "without threads (messages)")):
        runs = []
        for _ in range(RUNS):
            figure, counters = one_run(page_dir, isolated)
            runs.append(figure)
        runs.sort()
        print(f"{name}: key press to first sample {runs[0]:.1f} / {statistics.median(runs):.1f} / "
              f"{runs[-1]:.1f} ms (min / median / max of {RUNS} runs of {PRESSES}); "
              f"rate {counters['rate']}, outputLatency {counters['outputLatency']} s, "
              f"frames played as silence in the last run {counters['missing']}")


if __name__ == "__main__":
    main()
