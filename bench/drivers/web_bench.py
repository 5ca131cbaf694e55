#!/usr/bin/env python3
"""The web figures: the demo's page in headless Chromium against a bare page that blits a
canvas the same way and whose worker only sleeps 1 ms a pass (bare_page.html), both
measured in this run.

    web_bench.py DEMO_PAGE_DIR

  input -> drawn         from the page's handler of a pointer move to the end of the
                         putImageData that drew its effect, p50 and p99 over many moves, one
                         at a time; and the same from the event's time stamp, which adds the
                         browser's own delivery (it holds moves back until its next animation
                         frame, up to 16.7 ms, for any page)
  idle CPU               all of the browser's threads, while the page shows a still frame;
                         both pages at once in browsers of their own, so that each run's
                         ratio compares them under the same load; median, min and max of
                         IDLE_RUNS runs

Prints the RESULT rows that scripts/bench.sh gathers (bench/drivers/result_row.h gives the
format).
"""
import contextlib
import os
import random
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The bare page and its worker.
REFERENCES = os.path.normpath(os.path.join(HERE, "..", "references"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness", "web"))
from browser import Browser, PageServer  # noqa: E402

# Moves measured per page; the first few are dropped as warm-up.
SAMPLES = 300
WARMUP_SAMPLES = 20
# Seconds of idle CPU measured per page, after a settling time, and the runs of both pages.
IDLE_SECONDS = 15.0
IDLE_RUNS = 3
SETTLE_SECONDS = 2.0
# The page's refresh period and the engine's pass (its 1 ms sleep and the work around it):
# the goal for input to drawn is one of each.
BLIT_PERIOD_MS = 10.0
PASS_MS = 1.03
# Longest wait for one frame; a sample that misses it fails the benchmark.
WAIT_MS = 10000
# Offsets from the canvas's centre that the moves go round: every move has motion.
PATH = [(40, 0), (40, 30), (-40, 30), (-40, -30)]


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def bounded(browser, promise):
    return browser.evaluate(f"Promise.race([{promise}.then(() => true),"
                            f" new Promise(done => setTimeout(() => done(false), {WAIT_MS}))])")


def check_page(browser, url, program):
    # Without shared memory neither page's worker runs, and the figures mean nothing.
    if not browser.evaluate("globalThis.crossOriginIsolated === true"):
        raise RuntimeError(f"{url}: not cross-origin isolated")
    # The engine's page has drawn its first frame once its window is open.
    if program and not bounded(browser, "engineProbe.framesAfter(0)"):
        raise RuntimeError(f"{url}: nothing drawn")


def open_page(browser, url, program):
    browser.open(url)
    check_page(browser, url, program)
    time.sleep(SETTLE_SECONDS)


def latencies(url, program):
    """Input event to drawn, in ms, one move at a time at random phases of the blit tick."""
    phases = random.Random(1)
    with Browser() as browser:
        open_page(browser, url, program)
        x, y = browser.evaluate("(b => [b.left + b.width / 2, b.top + b.height / 2])"
                                "(document.getElementById('screen').getBoundingClientRect())")
        browser.mouse_move(x, y)  # the engine's MouseEnter, which draws nothing
        samples = []
        for i in range(SAMPLES + WARMUP_SAMPLES):
            time.sleep(phases.uniform(0, BLIT_PERIOD_MS) / 1000)
            frames = browser.evaluate("engineProbe.stats.framesDrawn")
            dx, dy = PATH[i % len(PATH)]
            browser.mouse_move(x + dx, y + dy)
            if not bounded(browser, f"engineProbe.framesAfter({frames})"):
                raise RuntimeError(f"{url}: move {i} never drawn")
            if i >= WARMUP_SAMPLES:
                samples.append(browser.evaluate(
                    "[engineProbe.stats.inputToDrawnMs, engineProbe.stats.eventToDrawnMs]"))
        return samples


def idle_percents(pages):
    """Idle CPU of each (url, program) page, all open at once in browsers of their own and
    measured over the same seconds: the machine's load then weighs on each alike."""
    with contextlib.ExitStack() as stack:
        browsers = []
        for url, program in pages:
            browser = stack.enter_context(Browser())
            browser.open(url)
            check_page(browser, url, program)
            browsers.append(browser)
        time.sleep(SETTLE_SECONDS)
        before = [browser.cpu_seconds() for browser in browsers]
        time.sleep(IDLE_SECONDS)
        return [(browser.cpu_seconds() - start) / IDLE_SECONDS * 100
                for browser, start in zip(browsers, before)]


def spread(values, pattern):
    """median (min to max) of values, each formatted with pattern."""
    ordered = sorted(values)
    middle = ordered[len(ordered) // 2]
    return (f"{pattern.format(middle)} ({pattern.format(ordered[0])} to "
            f"{pattern.format(ordered[-1])})"), middle


def row(figure, measured, reference, reference_value, ratio, goal, met):
    verdict = "-" if met is None else ("yes" if met else "NO")
    print(f"RESULT|{figure}|{measured}|{reference}|{reference_value}|{ratio}|{goal}|{verdict}",
          flush=True)


def main():
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} DEMO_PAGE_DIR", file=sys.stderr)
        return 2
    with PageServer(sys.argv[1]) as demo, PageServer(REFERENCES) as bare:
        demo_url = demo.url + "index.html"
        bare_url = bare.url + "bare_page.html"
        engine = latencies(demo_url, True)
        reference = latencies(bare_url, False)
        goal_ms = BLIT_PERIOD_MS + PASS_MS
        for column, name, fraction, goal in (
                (0, "web: input handled to drawn p50 (ms)", 0.5, None),
                (0, "web: input handled to drawn p99 (ms)", 0.99, goal_ms),
                (1, "web: input event (its time stamp) to drawn p99 (ms)", 0.99, None)):
            e = percentile([s[column] for s in engine], fraction)
            r = percentile([s[column] for s in reference], fraction)
            row(name, f"{e:.2f}", "bare page, same blit", f"{r:.2f}", f"{e / r:.2f}x",
                f"<= {goal:.0f} ms (blit + pass)" if goal else "-",
                e <= goal if goal else None)
        # The goal's reference, and one whose worker also reads the clock once a pass as the
        # engine's loop does (a call out of the worker's code that costs about as much as the
        # whole gap).
        pages = [(demo_url, True), (bare_url, False), (bare_url + "?clock", False)]
        runs = []
        for run in range(IDLE_RUNS):
            # Each page opened first in turn, should the order weigh.
            order = pages[run % len(pages):] + pages[:run % len(pages)]
            figures = dict(zip((url for url, _ in order), idle_percents(order)))
            runs.append([figures[url] for url, _ in pages])
        engine_cell, _ = spread([r[0] for r in runs], "{:.2f}")
        for column, reference, goal in ((1, "bare page, worker sleeping 1 ms a pass", 1.15),
                                        (2, "the same, worker reading the clock a pass", None)):
            reference_cell, _ = spread([r[column] for r in runs], "{:.2f}")
            ratio_cell, ratio = spread([r[0] / r[column] for r in runs], "{:.2f}x")
            row(f"web: idle CPU, all browser threads (% of one core), median (min to max) of "
                f"{IDLE_RUNS} runs", engine_cell, reference, reference_cell, ratio_cell,
                f"<= {goal}x (median)" if goal else "-", ratio <= goal if goal else None)
    return 0


if __name__ == "__main__":
    sys.exit(main())
