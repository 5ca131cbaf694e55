#!/usr/bin/env python3
"""engine-web-serve run as users run it: the copy beside a page serves that page from any
folder; the installed copy (in a bin folder, no page beside it) serves the current folder;
a folder given is served either way. Every answer carries the isolation headers."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..",
                      "platform", "drivers", "web", "page", "engine-web-serve")
# How long a request or the server's start may take before the test calls it stuck.
PATIENCE_SECONDS = 10
# Straight to 127.0.0.1, whatever proxy the environment names.
DIRECT = urllib.request.build_opener(urllib.request.ProxyHandler({}))


class Served:
    """The server, copied to script_folder, started in cwd with args; ended by its id."""

    def __init__(self, script_folder, cwd, args=()):
        script = os.path.join(script_folder, "engine-web-serve")
        shutil.copy(SERVER, script)
        self.process = subprocess.Popen([sys.executable, script, *args], cwd=cwd,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        text=True)
        line = self.process.stdout.readline().strip()
        if not line.startswith("serving "):
            self.close()
            raise RuntimeError(f"engine-web-serve did not start: {line!r}")
        self.url = line.split()[1]

    def get(self, name):
        """(status, body, headers) of one file."""
        try:
            with DIRECT.open(self.url + name, timeout=PATIENCE_SECONDS) as answer:
                return answer.status, answer.read().decode(), answer.headers
        except urllib.error.HTTPError as refused:
            return refused.code, "", refused.headers

    def close(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(PATIENCE_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w") as file:
        file.write(text)


class DefaultFolderTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.page = os.path.join(self.root, "web")
        self.bin = os.path.join(self.root, "prefix", "bin")
        self.work = os.path.join(self.root, "work")
        write(self.page, "index.html", "the page")
        write(self.work, "game.js", "the current folder's")
        os.makedirs(self.bin)

    def tearDown(self):
        shutil.rmtree(self.root)

    def test_the_copy_beside_a_page_serves_that_page_from_anywhere(self):
        with Served(self.page, self.work) as served:
            status, body, headers = served.get("index.html")
            self.assertEqual((status, body), (200, "the page"))
            self.assertEqual(headers["Cross-Origin-Opener-Policy"], "same-origin")
            self.assertEqual(headers["Cross-Origin-Embedder-Policy"], "require-corp")
            self.assertEqual(served.get("game.js")[0], 404)

    def test_the_installed_copy_serves_the_current_folder(self):
        with Served(self.bin, self.work) as served:
            status, body, headers = served.get("game.js")
            self.assertEqual((status, body), (200, "the current folder's"))
            self.assertEqual(headers["Cross-Origin-Embedder-Policy"], "require-corp")
            self.assertEqual(served.get("engine-web-serve")[0], 404)

    def test_a_folder_given_is_served_by_either_copy(self):
        for script_folder in (self.page, self.bin):
            with self.subTest(script_folder), \
                    Served(script_folder, self.root, [self.work]) as served:
                self.assertEqual(served.get("game.js")[:2], (200, "the current folder's"))


if __name__ == "__main__":
    unittest.main()
