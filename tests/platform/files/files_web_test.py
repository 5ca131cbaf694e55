#!/usr/bin/env python3
"""A save that lasts a reload in the browser: the save counter (harness/save_counter) counts
its runs in its save folder; its page is loaded, left while the program runs (a page that is
left runs no exit sequence), loaded again, and must show the next count; then Esc ends it
with exit status 1. In headless Chromium or Firefox, served with the cross-origin isolation
headers (the program with threads) or, with --static, as a plain static host serves it (the
program without threads, which suspends inside its handler while the storage works).

    files_web_test.py --page-dir DIR --frame-text PROGRAM [--browser chromium | firefox]
                      [--static]
"""
import argparse
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "harness", "web"))
from browser import Browser, PageServer  # noqa: E402

WIDTH, HEIGHT = 640, 480
# Longest wait for one frame or the end; only a bound for reporting a failure.
WAIT_MS = 15000
# The counter's status after a quit.
QUIT_STATUS = 1
# Loads of the page, each counting one run.
LOADS = 3

ARGS = None


class SaveAcrossReloadTest(unittest.TestCase):
    def bounded(self, browser, promise):
        return browser.evaluate(
            f"Promise.race([{promise}.then(() => true),"
            f" new Promise(done => setTimeout(() => done(false), {WAIT_MS}))])")

    def top_row(self, browser):
        """The canvas's top row once it shows text, re-read after every frame."""
        while True:
            frames = browser.evaluate("engineProbe.stats.framesDrawn")
            answer = subprocess.run([ARGS.frame_text, str(WIDTH), str(HEIGHT)],
                                    input=browser.canvas_rgba(), capture_output=True, check=True)
            row = answer.stdout.decode("ascii").split("\n")[0]
            if row.strip() or not self.bounded(browser, f"engineProbe.framesAfter({frames})"):
                return row

    def test_the_count_goes_on_across_reloads_that_run_no_exit(self):
        with PageServer(ARGS.page_dir, isolated=not ARGS.static) as server, \
                Browser(ARGS.browser) as browser:
            for run in range(1, LOADS + 1):
                browser.open(server.url + "index.html")
                self.assertTrue(self.bounded(browser, "engineProbe.framesAfter(0)"),
                                browser.evaluate("document.getElementById('status').textContent"))
                self.assertEqual(browser.evaluate("enginePage.threaded()"), not ARGS.static)
                self.assertEqual(self.top_row(browser), f"runs saved: {run}")
            browser.key("Escape", "Escape", True)
            browser.key("Escape", "Escape", False)
            self.assertTrue(self.bounded(browser, "engineProbe.whenEnded()"))
            self.assertEqual(browser.evaluate("engineProbe.stats.exitStatus"), QUIT_STATUS)
            self.assertEqual(browser.console_messages(), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--frame-text", required=True)
    parser.add_argument("--browser", choices=("chromium", "firefox"), default="chromium")
    parser.add_argument("--static", action="store_true")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
