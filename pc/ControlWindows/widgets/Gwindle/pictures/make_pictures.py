#!/usr/bin/env python3
"""Writes the toggle button's manual icons (32 x 32, 24-bit PNG, icon n on the
released grey face, n + 1 on the pressed white one) and its 16 x 15 tool-box
bitmap into this folder: manual_<n>.png for n = 401 to 428, toolbox.png.
401 Force Trig, 403 Set 50% (their words), 405 Zoom Lock (a padlock), 407
Zoom Rewind, 409 Zoom Back, 411 Zoom Forward, 413 Zoom Fast Forward, 415
Zoom Stop, 417 Zoom Previous, 423 Zoom Next (arrow heads, bars, a square),
419 Zoom Add (+), 421 Zoom Delete (x), 425 Zoom Check (a tick), 427 Zoom Big
Lock (a larger padlock). All but 401, 403 and 427 size the button 3 units
wide and 2.25 high: their symbols keep to the middle 22 x 12 pixels that such
a button shows. Run it again after changing the artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "common", "enum_pictures"))
from png_writer import png  # noqa: E402
import widget_glyphs as g  # noqa: E402
from toolbox import toolbox  # noqa: E402

MID = 15   # the row a small button centres on


def words(text):
    return lambda c, s: c.__setattr__("px", g.text_picture(text, c.face).px)


def plus(c, s):
    c.box(14 + s, MID - 5 + s, 17 + s, MID + 5 + s, g.INK, g.INK)
    c.box(10 + s, MID - 1 + s, 21 + s, MID + 2 + s, g.INK, g.INK)


def cross(c, s):
    for d in range(-4, 5):
        for w in (0, 1):
            c.put(15 + d + w + s, MID + d + s)
            c.put(15 - d + w + s, MID + d + s)


def tick(c, s):
    for i, (x, y) in enumerate([(10, MID), (11, MID + 1), (12, MID + 2), (13, MID + 3)]):
        c.vline(x + s, y + s, y + 1 + s)
    for i in range(8):
        c.vline(14 + i + s, MID + 2 - i + s, MID + 3 - i + s)


def pictures():
    out = {}

    def each(n, draw):
        for k, face in ((0, g.RELEASED), (1, g.PRESSED)):
            c = g.Canvas(face)
            draw(c, k)
            out[n + k] = c.px

    each(401, words("Force Trig"))
    each(403, words("Set 50%"))
    each(405, lambda c, s: g.padlock(c, 11 + s, 8 + s, 10, 13))
    each(407, lambda c, s: g.play(c, 2, False, bar=True, middle=MID + s, size=5, x=10 + s))
    each(409, lambda c, s: g.play(c, 1, False, middle=MID + s, x=13 + s))
    each(411, lambda c, s: g.play(c, 1, True, middle=MID + s, x=13 + s))
    each(413, lambda c, s: g.play(c, 2, True, middle=MID + s, x=10 + s))
    each(415, lambda c, s: c.box(11 + s, MID - 4 + s, 20 + s, MID + 5 + s, g.INK, g.INK))
    each(417, lambda c, s: g.play(c, 1, False, bar=True, middle=MID + s, x=12 + s))
    each(419, plus)
    each(421, cross)
    each(423, lambda c, s: g.play(c, 1, True, bar=True, middle=MID + s, x=12 + s))
    each(425, tick)
    each(427, lambda c, s: g.padlock(c, 10 + s, 7 + s, 12, 16))
    return out


def mark(c):
    """One button with a round arrow: a press steps to the next value."""
    c.box(4, 4, 11, 10, (0, 0, 0), (255, 255, 255))
    c.hline(6, 9, 7, (0, 0, 0))
    c.vline(9, 6, 8, (0, 0, 0))


if __name__ == "__main__":
    for n, px in pictures().items():
        png(os.path.join(HERE, "manual_%d.png" % n), px)
    png(os.path.join(HERE, "toolbox.png"), toolbox(mark))
