#!/usr/bin/python3
"""Builds resources/qrc/fonts/RivvelSymbols-Regular.ttf, the small symbol font
that the text fonts fall back to for the interface's nine symbols.

Each glyph is drawn from straight-edged outlines (circles as polygons).
Needs python3-fonttools. Run: scripts/make_rivvel_symbols.py [output.ttf]
"""
import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPM = 1000
ADVANCE = 1000
ASCENT = 900
DESCENT = 200
# A fixed date keeps the file identical when it is rebuilt.
FIXED_TIMESTAMP = 3786912000  # 2024-01-01, seconds since 1904


def signed_area(points):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1])) / 2


def oriented(points, outer):
    """TrueType fills to the right of the path: outer contours clockwise, holes counter-clockwise."""
    clockwise = signed_area(points) < 0
    return points if clockwise == outer else list(reversed(points))


def rotate(points, degrees, cx=500, cy=350):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


def circle(cx, cy, r, steps=48):
    return [(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


ARROW_RIGHT = [(100, 310), (620, 310), (460, 150), (520, 90), (860, 350), (520, 610), (460, 550), (620, 390),
               (100, 390)]


def glyph_contours():
    """(outer contours, holes) per character."""
    triangle_outer = [(500, 820), (60, 20), (940, 20)]
    triangle_hole = [(500, 690), (180, 100), (820, 100)]
    pencil_body = rotate(rect(220, 300, 760, 420), 45)
    pencil_tip = rotate([(120, 360), (220, 300), (220, 420)], 45)
    return {
        0x2192: ([ARROW_RIGHT], []),
        0x2197: ([rotate(ARROW_RIGHT, 45)], []),
        0x22EE: ([circle(500, y, 70, 24) for y in (100, 350, 600)], []),
        0x24D8: ([circle(500, 350, 430), rect(455, 100, 545, 420), circle(500, 530, 55, 24)],
                 [circle(500, 350, 360)]),
        0x25B8: ([[(300, 150), (300, 550), (700, 350)]], []),
        0x25BE: ([[(300, 500), (700, 500), (500, 200)]], []),
        0x26A0: ([triangle_outer, rect(465, 280, 535, 560), circle(500, 190, 45, 24)], [triangle_hole]),
        0x270E: ([pencil_body, pencil_tip], []),
        0x2713: ([[(80, 380), (170, 460), (380, 240), (850, 720), (930, 640), (380, 80)]], []),
    }


def draw(outers, holes):
    pen = TTGlyphPen(None)
    for points, outer in [(p, True) for p in outers] + [(p, False) for p in holes]:
        points = [(round(x), round(y)) for x, y in oriented(points, outer)]
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def build(output):
    contours = glyph_contours()
    names = {code: "uni%04X" % code for code in contours}
    order = [".notdef"] + [names[code] for code in sorted(contours)]

    builder = FontBuilder(UPM, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({code: names[code] for code in contours})
    glyphs = {".notdef": draw([rect(100, 0, 900, 700)], [rect(180, 80, 820, 620)])}
    for code, (outers, holes) in contours.items():
        glyphs[names[code]] = draw(outers, holes)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({name: (ADVANCE, glyphs[name].xMin if hasattr(glyphs[name], "xMin") else 0)
                                    for name in order})
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable({
        "familyName": "Rivvel Symbols",
        "styleName": "Regular",
        "uniqueFontIdentifier": "Rivvel Symbols Regular",
        "fullName": "Rivvel Symbols Regular",
        "psName": "RivvelSymbols-Regular",
        "version": "Version 1.000",
    })
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, usWinAscent=ASCENT, usWinDescent=DESCENT)
    builder.setupPost()
    builder.setupHead(unitsPerEm=UPM, created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP)
    builder.font["head"].created = FIXED_TIMESTAMP
    builder.font["head"].modified = FIXED_TIMESTAMP
    builder.save(output)


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    default = os.path.join(root, "resources", "qrc", "fonts", "RivvelSymbols-Regular.ttf")
    build(sys.argv[1] if len(sys.argv) > 1 else default)
