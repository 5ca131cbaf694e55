#!/usr/bin/env python3
"""tools/web_picture as a game programmer runs it, on the demo's page: the picture is a PNG
of the canvas's size that shows what the canvas showed, and a top row that never shows is
said, with no picture written.

    web_picture_test.py --page-dir DIR --frame-text PROGRAM
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools",
                    "web_picture", "web_picture.py")
ARGS = None


def png_rgba(path):
    """Width, height and the RGBA bytes of an 8-bit RGBA PNG, its row filters undone."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
            assert body[8:10] == b"\x08\x06", "not 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, pixels = zlib.decompress(idat), width * 4, bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - 4] if i >= 4 else 0
            up, corner = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        pixels += row
        previous = row
    return width, height, bytes(pixels)


class WebPictureTest(unittest.TestCase):
    def run_tool(self, top_row, picture):
        return subprocess.run([sys.executable, TOOL, "--frame-text", ARGS.frame_text,
                               ARGS.page_dir, top_row, picture, "KeyA", "30"],
                              capture_output=True, text=True, timeout=120)

    def test_the_picture_is_the_canvas(self):
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "demo.png")
            done = self.run_tool("main screen shown", picture)
            self.assertEqual(done.returncode, 0, done.stderr)
            width, height, pixels = png_rgba(picture)
            self.assertEqual((width, height), (640, 480))
            # The picture shows the canvas's text, not a black canvas.
            rows = subprocess.run([ARGS.frame_text, str(width), str(height)], input=pixels,
                                  capture_output=True, check=True).stdout.decode("ascii")
            self.assertEqual(rows.split("\n")[0], "main screen shown")

    def test_a_top_row_that_never_shows_is_said(self):
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "never.png")
            done = self.run_tool("no such row", picture)
            self.assertEqual(done.returncode, 1)
            self.assertIn("the top row is 'main screen shown', not 'no such row'", done.stderr)
            self.assertFalse(os.path.exists(picture))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--frame-text", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
