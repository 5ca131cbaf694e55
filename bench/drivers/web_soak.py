#!/usr/bin/env python3
"""The web soak (not part of CI): Breakout's page and two reference pages, each in a headless
Firefox of its own, all at once for the same minutes; the resident memory of each page's
content process sampled every few seconds, and Firefox's own memory reports (about:memory's,
dumped on SIGRTMIN) before and after.

    web_soak.py BREAKOUT_PAGE_DIR DEMO_PAGE_DIR OUT_DIR [MINUTES] [PAGE...]

PAGE is one of these, alone or with "+input" or "+dom-input" (all alone by default):
  breakout        the page as it ships (engine_page.js's present: each refresh's changed
                  rows, a band of their own height, through putImageData's dirty rectangle)
  breakout-bands  Breakout, the same bands from an ImageData of the soak's own: the upload
                  alone, as breakout-full makes it otherwise
  breakout-full   Breakout, each refresh the whole frame from that one ImageData
  ref-bands       bench/references/soak_page.html?bands: no program, a band of changing height
                  every 10 ms with putImageData's dirty rectangle
  ref-full        bench/references/soak_page.html?full: no program, the whole frame every 10 ms
  demo            the demo's page as it ships: each pointer move prints a line
"+input" adds random input through WebDriver BiDi, about INPUT_PER_SECOND events a second
(pointer moves over the canvas and beside it, buttons, wheels, keys), as the desktop soak
gives the demo; the reference pages ignore it, so the browser's own cost of the input shows
there alone. "+dom-input" makes the same mix in the page itself (DOM events dispatched from
a timer, DOM_INPUT_SCRIPT), without the remote protocol. The breakout-* pages replace the page's present with their own after it has opened; the
game is kept playing with an Enter every ENTER_SECONDS (a lost game starts again).

Writes OUT_DIR/samples.jsonl (one line per sample and page), OUT_DIR/reports/ (every memory
report, gzipped JSON as Firefox writes them) and prints, every WINDOW_SECONDS, each page's
highest and lowest resident memory in that window, and at the end the memory reports'
figures for each page's process: before, after, and after Firefox minimised its memory.
"""
import collections
import glob
import gzip
import json
import os
import shutil
import random
import signal
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCES = os.path.normpath(os.path.join(HERE, "..", "references"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "harness", "web"))
from browser import Firefox, PageServer, _group_members  # noqa: E402

# Seconds between samples, the length of one window of the summary, and the warm-up before
# the first memory report (the page's first allocations are not the soak's).
SAMPLE_SECONDS = 5.0
WINDOW_SECONDS = 300.0
WARMUP_SECONDS = 60.0
# Breakout is kept playing: an Enter starts a game from the title or game-over screen.
ENTER_SECONDS = 2.0
# Random input: a batch of INPUT_BATCH events every INPUT_BATCH / INPUT_PER_SECOND seconds.
INPUT_PER_SECOND = 200
INPUT_BATCH = 10
# Keys the random input taps: letters, arrows, Enter (which also keeps Breakout playing).
INPUT_KEYS = ("a", "z", "q", "ArrowLeft", "ArrowRight", "Enter")
# The same random input made inside the page: INPUT_BATCH DOM events every batch period,
# to the listeners the engine's page has (moves on the window, buttons and wheels on the
# canvas, keys on the window). Its own generator, seeded, so each run is the same.
DOM_INPUT_SCRIPT = """((perSecond, batch) => {
  const canvas = document.getElementById("screen");
  const keys = ["KeyA", "KeyZ", "KeyQ", "ArrowLeft", "ArrowRight", "Enter"];
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  // The pointer comes over the canvas once, as a real one would before its first move.
  canvas.dispatchEvent(new MouseEvent("mouseenter"));
  setInterval(() => {
    const box = canvas.getBoundingClientRect();
    const at = (inside) => {
      const x = Math.round(box.left + (inside ? next() : next() * 1.2 - 0.1) * box.width);
      const y = Math.round(box.top + (inside ? next() : next() * 1.2 - 0.1) * box.height);
      return { clientX: x, clientY: y, screenX: x, screenY: y, bubbles: true };
    };
    for (let i = 0; i < batch - 2; ++i) window.dispatchEvent(new MouseEvent("mousemove", at(false)));
    const kind = next();
    if (kind < 0.3) {
      const where = at(true);
      where.button = Math.floor(next() * 3);
      canvas.dispatchEvent(new MouseEvent("mousedown", where));
      window.dispatchEvent(new MouseEvent("mouseup", where));
    } else if (kind < 0.6) {
      canvas.dispatchEvent(new WheelEvent("wheel", { deltaY: next() < 0.5 ? -100 : 100,
                                                     bubbles: true, cancelable: true }));
    } else {
      const code = keys[Math.floor(next() * keys.length)];
      const key = code.startsWith("Key") ? code.slice(3).toLowerCase() : code;
      window.dispatchEvent(new KeyboardEvent("keydown", { code, key, bubbles: true }));
      window.dispatchEvent(new KeyboardEvent("keyup", { code, key, bubbles: true }));
    }
  }, 1000 * batch / perSecond);
  return true;
})"""
# Longest wait for Firefox to write a memory report (every process answers).
REPORT_SECONDS = 120.0
# Firefox's signals: dump the memory reports; minimise memory, then dump them.
DUMP_SIGNAL = signal.SIGRTMIN
MINIMISE_AND_DUMP_SIGNAL = signal.SIGRTMIN + 1
# The page's content process, as Firefox's reports name it: pages with COOP and COEP.
PAGE_PROCESS_PREFIX = "webCOOP+COEP="
MIB = 1 << 20

PAGES = ("breakout", "breakout-bands", "breakout-full", "ref-bands", "ref-full", "demo")

# Replaces the engine page's present: every refresh's rows go into one ImageData kept here,
# then uploaded as `mode` says. Counts the uploads in soakPresents.
PRESENT_OVERRIDE = """((mode) => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const rowBytes = canvas.width * 4;
  const image = context.getImageData(0, 0, canvas.width, canvas.height);
  const own = enginePage.present;
  globalThis.soakPresents = 0;
  enginePage.present = function (rgba, firstRow, rowCount) {
    ++globalThis.soakPresents;
    if (mode === "page") return own.call(this, rgba, firstRow, rowCount);
    const from = rgba + firstRow * rowBytes;
    image.data.set(Module.HEAPU8.subarray(from, from + rowCount * rowBytes),
                   firstRow * rowBytes);
    if (mode === "full") {
      context.putImageData(image, 0, 0);
    } else {
      context.putImageData(image, 0, 0, 0, firstRow, canvas.width, rowCount);
    }
  };
  return true;
})"""


def status_kib(pid):
    """VmRSS, RssAnon, RssFile and RssShmem of pid in KiB; None once it is gone."""
    wanted = ("VmRSS", "RssAnon", "RssFile", "RssShmem")
    figures = {}
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                name, _, value = line.partition(":")
                if name in wanted:
                    figures[name] = int(value.split()[0])
    except OSError:
        return None
    return figures


def group_rss_kib(browser):
    total = 0
    for pid in _group_members(browser.process.pid):
        figures = status_kib(pid)
        total += figures["VmRSS"] if figures else 0
    return total


def dump_report(browser, folder, sig, name):
    """Has Firefox write its memory reports (every process's) and moves them to
    folder/name.json.gz; returns the parsed reports."""
    pid = browser.process.pid
    pattern = os.path.join(browser.dump_dir, f"unified-memory-report-*-{pid}.json.gz")
    before = set(glob.glob(pattern))
    os.kill(pid, sig)
    deadline = time.monotonic() + REPORT_SECONDS
    while True:
        written = set(glob.glob(pattern)) - before
        if written:
            break
        if time.monotonic() > deadline:
            raise RuntimeError(f"Firefox {pid} wrote no memory report in {REPORT_SECONDS} s")
        time.sleep(0.5)
    path = os.path.join(folder, name + ".json.gz")
    shutil.move(written.pop(), path)
    with gzip.open(path) as report:
        return json.load(report)["reports"]


def process_figures(reports, process_prefix):
    """The figures of the first process whose name starts with process_prefix, in bytes, and
    its explicit tree summed three levels deep."""
    name = next((r["process"] for r in reports if r["process"].startswith(process_prefix)), None)
    if name is None:
        return None, {}, {}
    mine = [r for r in reports if r["process"] == name]
    figures = collections.Counter()
    tree = collections.Counter()
    explicit_heap = 0
    for r in mine:
        if r["units"] != 0:  # bytes only
            continue
        path, amount = r["path"], r["amount"]
        if path.startswith("explicit/"):
            figures["explicit"] += amount
            if r["kind"] == 1:  # the heap's
                explicit_heap += amount
            parts = path.split("/")
            for depth in (2, 3):
                tree["/".join(parts[:depth])] += amount
        elif path in ("resident", "resident-unique", "heap-allocated",
                      "heap/committed/unused-pages/dirty", "vsize"):
            figures[path] += amount
        elif path.startswith("js-main-runtime-gc-heap-committed/"):
            figures["js-gc-heap-committed"] += amount
    figures["heap-unclassified"] = figures["heap-allocated"] - explicit_heap
    return name, figures, tree


class Page:
    """One page in a Firefox of its own, driven by a thread of its own (the browser's socket
    is that thread's): the game kept playing, the random input, and a sample every
    SAMPLE_SECONDS into `samples`."""

    def __init__(self, name, servers, out_dir):
        self.name = name
        base, _, extra = name.partition("+")
        self.input = extra == "input"
        dom_input = extra == "dom-input"
        self.dump_dir = os.path.join(out_dir, "dumps", name)
        os.makedirs(self.dump_dir, exist_ok=True)
        # Firefox writes its memory reports into its temporary folder.
        previous = os.environ.get("TMPDIR")
        os.environ["TMPDIR"] = self.dump_dir
        try:
            self.browser = Firefox()
        finally:
            if previous is None:
                del os.environ["TMPDIR"]
            else:
                os.environ["TMPDIR"] = previous
        self.browser.dump_dir = self.dump_dir
        self.program = not base.startswith("ref")
        self.breakout = base.startswith("breakout")
        if base.startswith("breakout"):
            self.browser.open(servers["breakout"].url + "index.html")
            self.browser.evaluate("engineProbe.framesAfter(0)")
            mode = {"breakout": "page", "breakout-bands": "bands", "breakout-full": "full"}[base]
            self.browser.evaluate(f"{PRESENT_OVERRIDE}({json.dumps(mode)})")
        elif base == "demo":
            self.browser.open(servers["demo"].url + "index.html")
            self.browser.evaluate("engineProbe.framesAfter(0)")
            self.browser.evaluate(f"{PRESENT_OVERRIDE}('page')")
        else:
            mode = base.split("-", 1)[1]
            self.browser.open(servers["reference"].url + f"soak_page.html?{mode}")
        if dom_input:
            self.browser.evaluate(f"{DOM_INPUT_SCRIPT}({INPUT_PER_SECOND}, {INPUT_BATCH})")
        self.box = self.browser.evaluate(
            "(b => [b.left, b.top, b.width, b.height])"
            "(document.getElementById('screen').getBoundingClientRect())")
        self.random = random.Random(name)
        self.pid = None      # the page's content process, from the first report
        self.samples = []
        self.lock = threading.Lock()
        self.stop = threading.Event()
        self.sampling = threading.Event()
        self.failure = None
        self.thread = threading.Thread(target=self._drive, daemon=True)
        self.thread.start()

    def _drive(self):
        try:
            last_enter = 0.0
            next_sample = time.monotonic()
            period = INPUT_BATCH / INPUT_PER_SECOND
            while not self.stop.is_set():
                now = time.monotonic()
                if self.breakout and now - last_enter >= ENTER_SECONDS:
                    last_enter = now
                    self.browser.key("Enter", "Enter", True)
                    self.browser.key("Enter", "Enter", False)
                if self.input:
                    self._random_input()
                if self.sampling.is_set() and now >= next_sample:
                    next_sample = now + SAMPLE_SECONDS
                    sample = self._sample()
                    with self.lock:
                        self.samples.append(sample)
                self.stop.wait(max(0.0, period - (time.monotonic() - now)))
        except Exception as error:  # reported by the main thread
            self.failure = error

    def _random_input(self):
        """About INPUT_BATCH events: moves over the canvas and a little beside it, then a
        button pressed and released over it, a wheel step or a key tapped."""
        left, top, width, height = self.box
        moves = []
        for _ in range(INPUT_BATCH - 2):
            x = left + self.random.uniform(-0.1, 1.1) * width
            y = top + self.random.uniform(-0.1, 1.1) * height
            moves += self.browser._to(max(0, x), max(0, y))
        kind = self.random.random()
        if kind < 0.3:
            # Pressed over the canvas only: beside it is the page's Close button.
            moves += self.browser._to(left + self.random.uniform(0, width),
                                      top + self.random.uniform(0, height))
            button = self.random.choice((0, 1, 2))
            moves += [{"type": "pointerDown", "button": button},
                      {"type": "pointerUp", "button": button}]
        if moves:
            self.browser._act("pointer", "mouse", moves, parameters={"pointerType": "mouse"})
        if 0.3 <= kind < 0.6:
            self.browser.wheel(left + width / 2, top + height / 2, 0,
                               self.random.choice((-100, 100)))
        elif kind >= 0.6:
            key = self.random.choice(INPUT_KEYS)
            self.browser.key(key, key, True, key if len(key) == 1 else "")
            self.browser.key(key, key, False, key if len(key) == 1 else "")

    def _sample(self):
        figures = status_kib(self.pid) or {}
        return {
            "page": self.name, "t": round(time.monotonic(), 1),
            "rss": figures.get("VmRSS"), "anon": figures.get("RssAnon"),
            "file": figures.get("RssFile"), "shmem": figures.get("RssShmem"),
            "parent": (status_kib(self.browser.process.pid) or {}).get("VmRSS"),
            "all": group_rss_kib(self.browser),
            "presents": self.browser.evaluate("globalThis.soakPresents || 0"),
            "ended": self.program and
                     self.browser.evaluate("engineProbe.stats.exitStatus") is not None,
        }

    def take_samples(self):
        with self.lock:
            taken, self.samples = self.samples, []
        if self.failure is not None:
            raise RuntimeError(f"{self.name}: {self.failure!r}")
        return taken

    def close(self):
        self.stop.set()
        self.thread.join()
        self.browser.close()


def report_all(pages, folder, sig, name):
    """Each page's report figures: {page: (process name, figures, tree)}."""
    result = {}
    for page in pages:
        reports = dump_report(page.browser, folder, sig, f"{page.name}-{name}")
        result[page.name] = process_figures(reports, PAGE_PROCESS_PREFIX)
        result[page.name + "/parent"] = process_figures(reports, "Main Process")
    return result


def mib(value):
    return f"{value / MIB:.1f}"


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    # Absolute: Firefox takes its temporary folder, where it writes the reports, as given.
    breakout_dir, demo_dir, out_dir = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    minutes = float(sys.argv[4]) if len(sys.argv) > 4 else 130.0
    names = sys.argv[5:] or list(PAGES)
    for name in names:
        base, _, extra = name.partition("+")
        if base not in PAGES or extra not in ("", "input", "dom-input"):
            print(f"web_soak: no page {name!r}; pages: {', '.join(PAGES)}, each also with "
                  "+input or +dom-input", file=sys.stderr)
            return 2
    reports_dir = os.path.join(out_dir, "reports")
    os.makedirs(reports_dir, exist_ok=True)
    with PageServer(breakout_dir) as breakout, PageServer(demo_dir) as demo, \
            PageServer(REFERENCES) as reference:
        servers = {"breakout": breakout, "demo": demo, "reference": reference}
        pages = []
        try:
            for name in names:
                pages.append(Page(name, servers, out_dir))
            time.sleep(WARMUP_SECONDS)
            before = report_all(pages, reports_dir, DUMP_SIGNAL, "before")
            for page in pages:
                process, _, _ = before[page.name]
                if process is None:
                    raise RuntimeError(f"{page.name}: no page process in Firefox's report")
                page.pid = int(process.rsplit("pid ", 1)[1].split(")")[0].split(",")[0])
                print(f"web_soak: {page.name}: the page's process is {process}", flush=True)
                page.sampling.set()
            start = time.monotonic()
            end = start + minutes * 60
            last_presents = {}
            with open(os.path.join(out_dir, "samples.jsonl"), "w") as log:
                while time.monotonic() < end:
                    time.sleep(min(WINDOW_SECONDS, max(0.0, end - time.monotonic())))
                    now = time.monotonic()
                    line = [f"{(now - start) / 60:6.1f} min"]
                    for page in pages:
                        samples = page.take_samples()
                        for sample in samples:
                            sample["t"] = round(sample["t"] - start, 1)
                            log.write(json.dumps(sample) + "\n")
                        log.flush()
                        rss = [s["rss"] for s in samples if s["rss"]]
                        if not rss:
                            line.append(f"{page.name} no samples")
                            continue
                        first = last_presents.get(page.name, (samples[0]["t"], samples[0]["presents"]))
                        last = (samples[-1]["t"], samples[-1]["presents"])
                        rate = (last[1] - first[1]) / max(1e-9, last[0] - first[0])
                        last_presents[page.name] = last
                        ended = " ENDED" if samples[-1]["ended"] else ""
                        line.append(f"{page.name} {max(rss) / 1024:.0f}/{min(rss) / 1024:.0f} "
                                    f"MiB {rate:.0f}/s{ended}")
                    print(" | ".join(line), flush=True)
            for page in pages:
                page.stop.set()
                page.thread.join()
            after = report_all(pages, reports_dir, DUMP_SIGNAL, "after")
            minimised = report_all(pages, reports_dir, MINIMISE_AND_DUMP_SIGNAL, "minimised")
        finally:
            for page in pages:
                page.close()
    keys = ("resident", "resident-unique", "explicit", "heap-allocated", "heap-unclassified",
            "heap/committed/unused-pages/dirty", "js-gc-heap-committed")
    for who in [n for name in names for n in (name, name + "/parent")]:
        _, b, tree_b = before[who]
        _, a, tree_a = after[who]
        _, m, _ = minimised[who]
        print(f"== {who}: MiB before / after / after minimising")
        for key in keys:
            print(f"  {key:36} {mib(b[key]):>8} {mib(a[key]):>8} {mib(m[key]):>8}")
        grown = sorted(((tree_a[k] - tree_b[k], k) for k in set(tree_a) | set(tree_b)),
                       reverse=True)[:5]
        print("  most grown explicit: " + ", ".join(f"{k} {d / MIB:+.1f}" for d, k in grown))
    return 0


if __name__ == "__main__":
    sys.exit(main())
