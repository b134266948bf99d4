#!/usr/bin/env python3
"""Draws the preview's axes labels, ABaxes_pos.png and XYaxes_pos.png (50x50).

Two arrows from the paper's bottom-left corner: the first axis to the right,
the second upward, each with its letter. Plain Python (zlib) so the pictures
can be drawn again anywhere: python3 make_axes_pictures.py
"""
import os
import struct
import zlib

SIZE = 50
INK = (60, 64, 70, 255)
FIRST = (221, 51, 102, 255)   # the first axis
SECOND = (45, 127, 240, 255)  # the second axis

# 5x7 capitals, one string per row.
GLYPHS = {
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
}


def blank():
    return [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]


def fill(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(SIZE, y1)):
        for x in range(max(0, x0), min(SIZE, x1)):
            img[y][x] = colour


def letter(img, ch, x0, y0, colour, scale=2):
    for row, bits in enumerate(GLYPHS[ch]):
        for col, bit in enumerate(bits):
            if bit == "1":
                fill(img, x0 + col * scale, y0 + row * scale, x0 + (col + 1) * scale, y0 + (row + 1) * scale, colour)


def draw(first, second):
    img = blank()
    ox, oy = 6, 43  # the origin, near the bottom-left corner
    fill(img, ox, oy - 1, 40, oy + 1, FIRST)          # first axis shaft
    for i in range(5):                                 # its head
        fill(img, 40 + i, oy - 5 + i, 41 + i, oy + 5 - i, FIRST)
    fill(img, ox - 1, 9, ox + 1, oy + 1, SECOND)       # second axis shaft
    for i in range(5):                                 # its head
        fill(img, ox - 5 + i, 9 - i, ox + 5 - i, 10 - i, SECOND)
    fill(img, ox - 2, oy - 2, ox + 2, oy + 2, INK)     # the origin
    letter(img, first, 36, 27, FIRST)
    letter(img, second, 12, 3, SECOND)
    return img


def png(img):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in img)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, axes in (("XYaxes_pos.png", "XY"), ("ABaxes_pos.png", "AB")):
        with open(os.path.join(here, name), "wb") as out:
            out.write(png(draw(axes[0], axes[1])))
