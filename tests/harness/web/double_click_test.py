#!/usr/bin/env python3
"""The browser clients' double click reaches a page as one, in both browsers: a press with
MouseEvent.detail 2 and a dblclick. Firefox counted clicks sent as separate actions as
single clicks (detail 1 twice, no dblclick), so a double click in the web tests was none.
    double_click_test.py --browser chromium | firefox"""
import argparse
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "harness", "web"))
from browser import Browser, PageServer  # noqa: E402

# A page that records the presses' click counts and the double clicks on its whole viewport.
PAGE = """<!doctype html><html><body style="margin:0">
<div id="area" style="width:100vw;height:100vh"></div>
<script>
window.clicks = [];
const area = document.getElementById("area");
area.addEventListener("mousedown", (e) => window.clicks.push("down " + e.detail));
area.addEventListener("dblclick", (e) => window.clicks.push("dblclick"));
</script></body></html>
"""

ARGS = None


class DoubleClickTest(unittest.TestCase):
    def test_a_double_click_is_one(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "index.html"), "w") as page:
                page.write(PAGE)
            with PageServer(folder) as server, Browser(ARGS.browser) as browser:
                browser.open(server.url + "index.html")
                browser.double_click(100, 80, 1)
                clicks = browser.evaluate(
                    "new Promise((done) => setTimeout(() => done(window.clicks.join()), 200))")
        self.assertEqual(clicks, "down 1,down 2,dblclick")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--browser", choices=("chromium", "firefox"), required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
