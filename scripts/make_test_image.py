#!/usr/bin/env python3
"""Draws the image tool's built-in test picture: a colourful synthetic bird
on a branch over a soft sky, 800 x 600 pixels, written as an RGB PNG.

Usage: make_test_image.py <output.png>
Only the standard library is used, so the picture can be redrawn anywhere."""
import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 800, 600


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def in_ellipse(x, y, cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)
    dx, dy = x - cx, y - cy
    u = (dx * c + dy * s) / rx
    v = (-dx * s + dy * c) / ry
    return u * u + v * v


def pixel(x, y):
    # Sky: teal at the top to warm yellow at the bottom, with a soft sun.
    colour = mix((40, 150, 190), (250, 220, 120), y / HEIGHT)
    sun = in_ellipse(x, y, 640, 130, 90, 90)
    if sun < 1.0:
        colour = mix((255, 245, 200), colour, sun ** 2)
    # Leaves in the background.
    for cx, cy, rx, ry, ang, leaf in (
        (110, 460, 120, 45, -0.6, (40, 140, 60)),
        (690, 470, 130, 50, 0.5, (30, 110, 50)),
        (160, 120, 100, 35, 0.8, (70, 170, 80)),
        (520, 560, 140, 40, -0.2, (50, 150, 70)),
    ):
        if in_ellipse(x, y, cx, cy, rx, ry, ang) < 1.0:
            colour = leaf
    # The branch.
    branch_y = 470 + 0.12 * (x - 400)
    if abs(y - branch_y) < 16 and 60 < x < 760:
        colour = mix((110, 70, 40), (70, 45, 25), abs(y - branch_y) / 16)
    # Tail feathers: blue and yellow stripes, hanging below the branch.
    if 360 < x < 460 and 430 < y < 590:
        tail = (x - 360) // 20
        colour = (30, 80, 200) if tail % 2 == 0 else (250, 200, 30)
    # Body: red, shading to orange at the belly.
    body = in_ellipse(x, y, 410, 330, 95, 150, 0.15)
    if body < 1.0:
        colour = mix((220, 30, 30), (250, 140, 30), max(0.0, (y - 250) / 230))
    # Wing: green to blue bands.
    wing = in_ellipse(x, y, 450, 360, 55, 120, 0.35)
    if wing < 1.0:
        band = int((y - 240) / 30)
        colour = ((40, 170, 70), (20, 120, 200), (30, 60, 170), (250, 210, 40))[band % 4]
    # Head with a white face patch, an eye and a hooked beak.
    if in_ellipse(x, y, 390, 180, 70, 65) < 1.0:
        colour = (225, 35, 40)
    if in_ellipse(x, y, 360, 180, 32, 26) < 1.0:
        colour = (245, 245, 240)
    if in_ellipse(x, y, 362, 176, 9, 9) < 1.0:
        colour = (20, 20, 20)
    if in_ellipse(x, y, 318, 205, 24, 30, -0.4) < 1.0 and x < 335:
        colour = (60, 55, 50)
    return colour


def png_chunk(kind, data):
    chunk = kind + data
    return struct.pack(">I", len(data)) + chunk + struct.pack(">I", zlib.crc32(chunk) & 0xFFFFFFFF)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rows = bytearray()
    for y in range(HEIGHT):
        rows.append(0)
        for x in range(WIDTH):
            rows.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    with open(sys.argv[1], "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(png_chunk(b"IHDR", header))
        out.write(png_chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        out.write(png_chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
