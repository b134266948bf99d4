#!/usr/bin/env python3
"""Writes colordata.csv, the colour-naming data set, next to this script.

Rows: the fixed rows the naming relies on (FIXED_ROWS), then filler from the
X11 colour names (Debian's x11-common rgb.txt) and the CSS colour keywords
that X11 lacks or defines differently. Filler never repeats a fixed row's hex
value or name and never lies nearer to a probe colour than the fixed row that
must name it. Run it by hand and commit the output:

    python3 resources/datasets/make_colordata.py [path/to/rgb.txt]
"""
import colorsys
import os
import re
import sys

HEADER = ('"Name","Hex (24 bit)","Red (8 bit)","Green (8 bit)","Blue (8 bit)",'
          '"Hue (degrees)","HSL.S (%)","HSL.L (%), HSV.S (%), HSV.V (%)"')

# Rows the colour naming is built around; hex case is kept as written.
FIXED_ROWS = [
    ("Acid green", "#B0BF1A"),
    ("Aqua", "#00FFFF"),
    ("Auburn", "#A52A2A"),
    ("Black", "#000000"),
    ("Black", "#000000"),
    ("Blue", "#0000FF"),
    ("Blue (NCS)", "#0087BD"),
    ("Blue (RYB)", "#0247FE"),
    ("Brown (web)", "#A52A2A"),
    ("Brown Yellow", "#cc9966"),
    ("Café au lait", "#A67B5B"),
    ("Café noir", "#4B3621"),
    ("Cyan", "#00FFFF"),
    ("Dark orange", "#FF8C00"),
    ("Green (NCS)", "#009F6B"),
    ("Green (RYB)", "#66B032"),
    ("Gunmetal", "#2a3439"),
    ("Halayà úbe", "#663854"),
    ("Indigo (web)", "#4B0082"),
    ("Ogre Odor (Red)", "#FD5240"),
    ("Red", "#FF0000"),
    ("Red-brown", "#A52A2A"),
    ("White", "#FFFFFF"),
    ("Zomp", "#39A78E"),
]

# CSS colour keywords missing from the classic rgb.txt or defined differently
# there (the differing ones under the names newer X11 releases give them).
CSS_ROWS = [
    ("Crimson", "#DC143C"),
    ("Fuchsia", "#FF00FF"),
    ("Indigo", "#4B0082"),
    ("Lime", "#00FF00"),
    ("Olive", "#808000"),
    ("Rebecca purple", "#663399"),
    ("Silver", "#C0C0C0"),
    ("Teal", "#008080"),
    ("Web gray", "#808080"),
    ("Web green", "#008000"),
    ("Web maroon", "#800000"),
    ("Web purple", "#800080"),
]

# Probe colour -> the fixed row's hex that must stay its nearest name.
PROBES = {"FF8800": "FF8C00", "FEFEFE": "FFFFFF", "010101": "000000"}


def readable(x11_name):
    """"DarkSlateGray" or "dark slate gray" -> "Dark slate gray"."""
    words = re.sub(r"(?<=[a-z])(?=[A-Z])", " ", x11_name).split()
    text = " ".join(w.lower() for w in words)
    return text[:1].upper() + text[1:]


def x11_rows(path):
    rows = []
    with open(path, encoding="latin-1") as handle:
        for line in handle:
            parts = line.split()
            if len(parts) < 4 or line.startswith("!"):
                continue
            r, g, b = (int(p) for p in parts[:3])
            name = " ".join(parts[3:])
            if name[-1].isdigit():  # numbered variants (gray50, DarkOrange1)
                continue
            rows.append((readable(name), "#%02X%02X%02X" % (r, g, b)))
    return rows


def lab(hex6):
    """The naming code's own CIELAB (four-digit matrix, 7.787 t + 16/116)."""
    def lin(v):
        v /= 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(int(hex6[i:i + 2], 16)) for i in (0, 2, 4))
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1.0 / 3.0) if t > 0.008856 else 7.787 * t + 0.13793103
    L = 116 * f(y) - 16 if y > 0.008856 else 903.3 * y
    return (L, 500 * (f(x) - f(y)), 200 * (f(y) - f(z)))


def distance(p, q):
    return sum((u - v) ** 2 for u, v in zip(lab(p), lab(q)))


def filler(candidates):
    fixed_hex = {h[1:].upper() for _, h in FIXED_ROWS}
    fixed_names = {n.split("(")[0].strip().lower() for n, _ in FIXED_ROWS}
    kept, seen_hex, seen_names = [], set(), set()
    for name, hexcode in candidates:
        key = hexcode[1:].upper()
        if key in fixed_hex or key in seen_hex:
            continue
        if name.lower() in fixed_names or name.lower() in seen_names:
            continue
        if any(distance(probe, key) <= distance(probe, owner) + 1e-3 for probe, owner in PROBES.items()):
            continue
        kept.append((name, hexcode))
        seen_hex.add(key)
        seen_names.add(name.lower())
    return kept


def csv_row(name, hexcode):
    assert "," not in name and '"' not in name, name
    r, g, b = (int(hexcode[i:i + 2], 16) for i in (1, 3, 5))
    hue, light, sat = colorsys.rgb_to_hls(r / 255.0, g / 255.0, b / 255.0)
    fields = [name, hexcode, str(r), str(g), str(b),
              "%d°" % round(hue * 360),
              "%d%%" % round(sat * 100), "%d%%" % round(light * 100)]
    return ",".join('"%s"' % f for f in fields)


def main():
    rgb_txt = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/X11/rgb.txt"
    rows = FIXED_ROWS + filler(CSS_ROWS + x11_rows(rgb_txt))
    # Alphabetical without case; equal names keep their order (the fixed
    # "Black" pair and the three A52A2A rows stay in the order above).
    rows.sort(key=lambda row: row[0].casefold())
    assert rows[0][0] == "Acid green" and rows[-1][0] == "Zomp"
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "colordata.csv")
    with open(out, "w", encoding="utf-8", newline="") as handle:
        handle.write("\r\n".join([HEADER] + [csv_row(n, h) for n, h in rows]) + "\r\n")
    print("wrote %d rows to %s" % (len(rows), out))


if __name__ == "__main__":
    main()
