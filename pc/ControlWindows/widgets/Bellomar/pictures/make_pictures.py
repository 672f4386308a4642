#!/usr/bin/env python3
"""Writes the button list's manual icon sets (32 x 32, 24-bit PNG, icon n on
the released grey face, n + 1 on the pressed white one) and its 16 x 15
tool-box bitmap into this folder: set_<n>.png for n = 400 to 433, toolbox.png.
The sets: 400 rising and 402 falling edge (slope, clock edge), 404 either
edge; 406 AND, 408 NAND, 410 OR, 412 XOR, 414 NOR, 416 XNOR (pattern
functions); 418 positive and 420 negative pulse (polarity); 422 stays high,
424 stays low, 426 either, 428 a pulse past the timer (trigger when); 430
record and 432 stop (record). Run it again after changing the artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
COMMON = os.path.join(HERE, "..", "..", "common", "enum_pictures")
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
sys.path.insert(0, COMMON)
from png_writer import png  # noqa: E402
import widget_glyphs as g  # noqa: E402
from toolbox import toolbox  # noqa: E402


def stays(c, s, high, low):
    """A timeout: the signal stays at a level past the timer (the dashed span)."""
    top, bottom = 9 + s, 20 + s
    if high and low:
        c.path([(3 + s, bottom), (7 + s, bottom), (7 + s, top), (15 + s, top), (15 + s, bottom), (28 + s, bottom)])
        y = (top + bottom) // 2
    elif high:
        c.path([(3 + s, bottom), (8 + s, bottom), (8 + s, top), (28 + s, top)])
        y = bottom
    else:
        c.path([(3 + s, top), (8 + s, top), (8 + s, bottom), (28 + s, bottom)])
        y = top
    if high or low:
        for x in range(9 + s, 28 + s, 3):
            c.hline(x, x + 1, y + (3 if high and not low else -3 if low and not high else 0))


def pictures():
    out = {}

    def each(n, draw):
        for k, face in ((0, g.RELEASED), (1, g.PRESSED)):
            c = g.Canvas(face)
            draw(c, k)
            out[n + k] = c.px

    each(400, lambda c, s: g.slope(c, True, 7 + s, 24 + s, 8 + s, 21 + s))
    each(402, lambda c, s: g.slope(c, False, 7 + s, 24 + s, 8 + s, 21 + s))

    def either(c, s):
        g.slope(c, True, 2 + s, 15 + s, 8 + s, 21 + s)
        g.slope(c, False, 16 + s, 29 + s, 8 + s, 21 + s)
    each(404, either)
    for n, word in ((406, "AND"), (408, "NAND"), (410, "OR"), (412, "XOR"), (414, "NOR"), (416, "XNOR")):
        each(n, lambda c, s, word=word: c.__setattr__("px", g.text_picture(word, c.face).px))
    each(418, lambda c, s: g.pulse(c, True, 4 + s, 27 + s, 8 + s, 21 + s))
    each(420, lambda c, s: g.pulse(c, False, 4 + s, 27 + s, 8 + s, 21 + s))
    each(422, lambda c, s: stays(c, s, True, False))
    each(424, lambda c, s: stays(c, s, False, True))
    each(426, lambda c, s: c.__setattr__("px", g.text_picture("Either", c.face).px))
    each(428, lambda c, s: stays(c, s, True, True))

    def record(c, s):
        for y in range(9, 22):
            for x in range(9, 23):
                if (x - 15.5) ** 2 + (y - 15) ** 2 <= 36:
                    c.put(x + s, y + s)
    each(430, record)
    each(432, lambda c, s: c.box(11 + s, 10 + s, 20 + s, 19 + s, g.INK, g.INK))
    return out


def mark(c):
    """Three small buttons in a column, the middle one pressed."""
    for i, y in enumerate((3, 6, 9)):
        c.box(4, y, 11, y + 2, (0, 0, 0), (255, 255, 255) if i == 1 else (160, 160, 160))


if __name__ == "__main__":
    for n, px in pictures().items():
        png(os.path.join(HERE, "set_%d.png" % n), px)
    png(os.path.join(HERE, "toolbox.png"), toolbox(mark))
