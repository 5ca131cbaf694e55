#!/usr/bin/env python3
"""The web figures: the demo's page in headless Chromium against a bare page that blits a
canvas the same way and whose worker only sleeps 1 ms a pass (bare_page.html), both
measured in this run; and the program without threads (the demo's page as a plain static
host serves it) against the one with threads.

    web_bench.py DEMO_PAGE_DIR PASS_COUNT_PAGE_DIR

  input -> drawn         from the page's handler of a pointer move to the end of the
                         putImageData that drew its effect, p50 and p99 over many moves, one
                         at a time; and the same from the event's time stamp, which adds the
                         browser's own delivery (it holds moves back until its next animation
                         frame, up to 16.7 ms, for any page)
  idle CPU               all of the browser's threads, while the page shows a still frame;
                         both pages at once in browsers of their own, so that each run's
                         ratio compares them under the same load; median, min and max of
                         IDLE_RUNS runs
  passes per second      the main loop's passes, counted by the program itself
                         (bench/games/pass_count_game.cpp), with and without threads, on a
                         still page and while the pointer moves over it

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

# The addresses of the servers that serve as a plain static host does (set by main).
STATIC = ()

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
# Seconds of passes counted per program, after the settling time.
PASS_SECONDS = 5.0
# Offsets from the canvas's centre that the moves go round: every move has motion.
PATH = [(40, 0), (40, 30), (-40, 30), (-40, -30)]


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def bounded(browser, promise):
    return browser.evaluate(f"Promise.race([{promise}.then(() => true),"
                            f" new Promise(done => setTimeout(() => done(false), {WAIT_MS}))])")


def check_page(browser, url, program):
    # Without shared memory neither page's worker runs, and the figures mean nothing; a page
    # served as a static host serves it runs the program without threads.
    isolated = not url.startswith(STATIC)
    if browser.evaluate("globalThis.crossOriginIsolated === true") != isolated:
        raise RuntimeError(f"{url}: cross-origin isolated is not {isolated}")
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


def pass_rate(url, moving):
    """The main loop's passes per second, from the counts the program prints each second:
    on a still page, or while the pointer moves over the canvas all the time."""
    with Browser() as browser:
        open_page(browser, url, False)
        if moving:
            x, y = browser.evaluate("(b => [b.left + b.width / 2, b.top + b.height / 2])"
                                    "(document.getElementById('screen').getBoundingClientRect())")
            end = time.monotonic() + PASS_SECONDS
            i = 0
            while time.monotonic() < end:
                dx, dy = PATH[i % len(PATH)]
                browser.mouse_move(x + dx, y + dy)
                i += 1
        else:
            time.sleep(PASS_SECONDS)
        browser.evaluate("0")  # takes in the console messages so far
        counts = []
        for message in browser.console_messages():
            fields = message.split()
            if len(fields) == 2:
                with contextlib.suppress(ValueError):
                    counts.append((float(fields[0]), int(fields[1])))
        if len(counts) < 3:
            raise RuntimeError(f"{url}: {len(counts)} pass counts")
        # From the count at the end of the settling time to the last one.
        (t0, p0), (t1, p1) = counts[-int(PASS_SECONDS)], counts[-1]
        return (p1 - p0) / (t1 - t0)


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


def latency_rows(engine, reference, prefix, reference_name, goal_ms):
    for column, name, fraction, goal in (
            (0, "input handled to drawn p50 (ms)", 0.5, None),
            (0, "input handled to drawn p99 (ms)", 0.99, goal_ms),
            (1, "input event (its time stamp) to drawn p99 (ms)", 0.99, None)):
        e = percentile([s[column] for s in engine], fraction)
        r = percentile([s[column] for s in reference], fraction)
        row(prefix + name, f"{e:.2f}", reference_name, f"{r:.2f}", f"{e / r:.2f}x",
            f"<= {goal:.0f} ms (blit + pass)" if goal else "-", e <= goal if goal else None)


def main():
    global STATIC
    if len(sys.argv) != 3:
        print(f"usage: {sys.argv[0]} DEMO_PAGE_DIR PASS_COUNT_PAGE_DIR", file=sys.stderr)
        return 2
    with PageServer(sys.argv[1]) as demo, PageServer(REFERENCES) as bare, \
            PageServer(sys.argv[1], isolated=False) as static, \
            PageServer(sys.argv[2]) as counter, \
            PageServer(sys.argv[2], isolated=False) as static_counter:
        STATIC = (static.url, static_counter.url)
        demo_url = demo.url + "index.html"
        bare_url = bare.url + "bare_page.html"
        single_url = static.url + "index.html"
        engine = latencies(demo_url, True)
        reference = latencies(bare_url, False)
        single = latencies(single_url, True)
        goal_ms = BLIT_PERIOD_MS + PASS_MS
        latency_rows(engine, reference, "web: ", "bare page, same blit", goal_ms)
        latency_rows(single, engine, "web without threads: ", "the program with threads", None)
        for moving, when in ((False, "still"), (True, "pointer moving")):
            threaded_rate = pass_rate(counter.url + "index.html", moving)
            single_rate = pass_rate(static_counter.url + "index.html", moving)
            row(f"web without threads: main loop passes per second, {when}",
                f"{single_rate:.0f}", "the program with threads", f"{threaded_rate:.0f}",
                f"{single_rate / threaded_rate:.2f}x", "-", None)
        # The goal's reference, and one whose worker also reads the clock once a pass as the
        # engine's loop does (a call out of the worker's code that costs about as much as the
        # whole gap); and the program without threads.
        pages = [(demo_url, True), (bare_url, False), (bare_url + "?clock", False),
                 (single_url, True)]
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
        single_cell, _ = spread([r[3] for r in runs], "{:.2f}")
        ratio_cell, _ = spread([r[3] / r[0] for r in runs], "{:.2f}x")
        row(f"web without threads: idle CPU, all browser threads (% of one core), median "
            f"(min to max) of {IDLE_RUNS} runs", single_cell, "the program with threads",
            engine_cell, ratio_cell, "-", None)
    return 0


if __name__ == "__main__":
    sys.exit(main())
