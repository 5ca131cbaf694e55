#!/usr/bin/env python3
"""Generates platform/text/glyphs_cp437.cpp, the text layer's 8x8 code page 437 font.

Sources are Debian's public-domain console fonts:
  /usr/share/consolefonts/cp865-8x8.psf.gz   (package console-data)
  /usr/share/consolefonts/Uni2-VGA8.psf.gz   (package console-setup-linux)

Code page 865 equals code page 437 except at 0x9B, 0x9D and 0xAF (865 has o-slash, O-slash
and the currency sign there). Those three glyphs (cent, yen, right guillemet) are taken from
Uni2-VGA8 by way of its Unicode table.

Rerun after changing this script (the output is committed, so building needs no font
package):
  apt-get install console-data console-setup-linux
  python3 tools/fonts/psf_to_glyphs.py
Options --cp865, --uni2 and --output override the default paths.

Standard library only.
"""

import argparse
import gzip
import pathlib
import struct
import sys

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE_512 = 0x01
PSF1_MODE_HAS_TABLE = 0x02
PSF1_MODE_HAS_SEQ = 0x04
PSF1_SEPARATOR = 0xFFFF
PSF1_START_SEQ = 0xFFFE

PSF2_MAGIC = b"\x72\xb5\x4a\x86"
PSF2_HAS_UNICODE_TABLE = 0x01
PSF2_SEPARATOR = 0xFF
PSF2_START_SEQ = 0xFE

GLYPH_SIZE = 8
GLYPH_COUNT = 256

# Code page 437 positions where code page 865 differs, with the code point 437 shows there.
CP437_OVERRIDES = {
    0x9B: 0x00A2,  # cent sign
    0x9D: 0x00A5,  # yen sign
    0xAF: 0x00BB,  # right-pointing double angle quotation mark
}

REPO = pathlib.Path(__file__).resolve().parents[2]
DEFAULT_CP865 = "/usr/share/consolefonts/cp865-8x8.psf.gz"
DEFAULT_UNI2 = "/usr/share/consolefonts/Uni2-VGA8.psf.gz"
DEFAULT_OUTPUT = REPO / "platform" / "text" / "glyphs_cp437.cpp"


class Font:
    """Glyph bitmaps (one bytes object per glyph) and a map from code point to glyph index."""

    def __init__(self, width, height, glyphs, unicode_map):
        self.width = width
        self.height = height
        self.glyphs = glyphs
        self.unicode_map = unicode_map


def read_font_bytes(path):
    data = pathlib.Path(path).read_bytes()
    return gzip.decompress(data) if data[:2] == b"\x1f\x8b" else data


def parse_psf1(data, path):
    mode, charsize = data[2], data[3]
    count = 512 if mode & PSF1_MODE_512 else 256
    offset = 4
    glyphs = [data[offset + i * charsize:offset + (i + 1) * charsize] for i in range(count)]
    if len(data) < offset + count * charsize:
        sys.exit(f"{path}: truncated glyph data")
    unicode_map = {}
    if mode & (PSF1_MODE_HAS_TABLE | PSF1_MODE_HAS_SEQ):
        pos = offset + count * charsize
        for index in range(count):
            in_sequence = False
            while True:
                if pos + 2 > len(data):
                    sys.exit(f"{path}: truncated unicode table at glyph {index}")
                (value,) = struct.unpack_from("<H", data, pos)
                pos += 2
                if value == PSF1_SEPARATOR:
                    break
                if value == PSF1_START_SEQ:
                    in_sequence = True  # combining sequences map no single code point
                elif not in_sequence:
                    unicode_map.setdefault(value, index)
    # PSF1 glyphs are always 8 pixels wide, one byte per row.
    return Font(8, charsize, glyphs, unicode_map)


def parse_psf2(data, path):
    (_, _, header_size, flags, count, charsize, height, width) = struct.unpack_from("<4sIIIIIII",
                                                                                 data, 0)
    glyphs = [data[header_size + i * charsize:header_size + (i + 1) * charsize]
              for i in range(count)]
    if len(data) < header_size + count * charsize:
        sys.exit(f"{path}: truncated glyph data")
    unicode_map = {}
    if flags & PSF2_HAS_UNICODE_TABLE:
        pos = header_size + count * charsize
        for index in range(count):
            end = pos
            while end < len(data) and data[end] != PSF2_SEPARATOR:
                end += 1
            if end >= len(data):
                sys.exit(f"{path}: truncated unicode table at glyph {index}")
            entry = data[pos:end]
            pos = end + 1
            singles = entry.split(bytes([PSF2_START_SEQ]))[0]
            for char in singles.decode("utf-8"):
                unicode_map.setdefault(ord(char), index)
    return Font(width, height, glyphs, unicode_map)


def read_psf(path):
    data = read_font_bytes(path)
    if data[:2] == PSF1_MAGIC:
        font = parse_psf1(data, path)
    elif data[:4] == PSF2_MAGIC:
        font = parse_psf2(data, path)
    else:
        sys.exit(f"{path}: not a PSF1 or PSF2 font")
    if font.width != GLYPH_SIZE or font.height != GLYPH_SIZE:
        sys.exit(f"{path}: glyphs are {font.width}x{font.height}, need 8x8")
    return font


def build_table(cp865, uni2):
    if len(cp865.glyphs) < GLYPH_COUNT:
        sys.exit("cp865 font has fewer than 256 glyphs")
    table = [bytes(glyph) for glyph in cp865.glyphs[:GLYPH_COUNT]]
    for code, code_point in CP437_OVERRIDES.items():
        index = uni2.unicode_map.get(code_point)
        if index is None:
            sys.exit(f"Uni2 font has no glyph for U+{code_point:04X}")
        table[code] = bytes(uni2.glyphs[index])
    return table


def render(table, sources):
    lines = [
        "// Generated by tools/fonts/psf_to_glyphs.py from Debian's public-domain console fonts",
        f"// {sources[0]} and {sources[1]}; rerun that script rather than editing.",
        "// Row bytes top to bottom, bit 7 the leftmost pixel.",
        '#include "glyphs_cp437.h"',
        "",
        "// clang-format off",
        "const uint8_t kGlyphsCp437[kGlyphCount][kGlyphSize] = {",
    ]
    for code, glyph in enumerate(table):
        rows = ", ".join(f"0x{row:02X}" for row in glyph)
        lines.append(f"  {{{rows}}},  // 0x{code:02X}")
    lines += ["};", "// clang-format on", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cp865", default=DEFAULT_CP865)
    parser.add_argument("--uni2", default=DEFAULT_UNI2)
    parser.add_argument("--output", default=str(DEFAULT_OUTPUT))
    args = parser.parse_args()
    table = build_table(read_psf(args.cp865), read_psf(args.uni2))
    names = [pathlib.Path(args.cp865).name, pathlib.Path(args.uni2).name]
    pathlib.Path(args.output).write_text(render(table, names))


if __name__ == "__main__":
    main()
