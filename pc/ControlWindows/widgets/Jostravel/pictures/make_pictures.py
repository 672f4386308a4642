#!/usr/bin/env python3
"""Writes the operator button group's pictures (24-bit PNG) into this folder:
  toolbox.png (bitmap 1, 16 x 15): the four operator buttons;
  plus_up.png ... slash_down.png (icons 201 to 208, 32 x 32): for button i
    (plus, minus, asterisk, slash) icon 201 + 2i the black operator on the gray
    (192, 192, 192) face and 202 + 2i the same on white, the selected look; the
    symbol sits in the middle 24 x 24 that the button shows.
Run it again after changing the artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
from pixel_art import BLACK, GRAY, WHITE, Canvas, png, widget_tile  # noqa: E402

TILE = [
    "................",
    ".WWWWWWK.WWWWWWK",
    ".WSSKSSK.WSSSSSK",
    ".WSKKKSK.WSKKKSK",
    ".WSSKSSK.WSSSSSK",
    ".WSSSSSK.WSSSSSK",
    ".KKKKKKK.KKKKKKK",
    "................",
    ".WWWWWWK.WWWWWWK",
    ".WSKSKSK.WSSSKSK",
    ".WSSKSSK.WSSKSSK",
    ".WSKSKSK.WSKSSSK",
    ".WSSSSSK.WKSSSSK",
    ".KKKKKKK.KKKKKKK",
    "................",
]


def operator(kind, ground):
    c = Canvas(32, 32, ground)
    if kind in ("plus", "minus"):
        c.fill(9, 15, 22, 16, BLACK)
        if kind == "plus":
            c.fill(15, 9, 16, 22, BLACK)
    elif kind == "asterisk":
        c.fill(15, 9, 16, 22, BLACK)
        for d in range(-5, 6):
            for w in (0, 1):
                c.put(15 + w + d, 15 + d + (1 if d >= 0 else 0) * 0, BLACK)
                c.put(15 + w - d, 15 + d, BLACK)
                c.put(15 + w + d, 16 + d, BLACK)
                c.put(15 + w - d, 16 + d, BLACK)
    else:
        for y in range(8, 24):
            x = 22 - (y - 8) * 13 // 15
            c.fill(x - 1, y, x, y, BLACK)
    return c.px


if __name__ == "__main__":
    png(os.path.join(HERE, "toolbox.png"), widget_tile(TILE))
    for kind in ("plus", "minus", "asterisk", "slash"):
        png(os.path.join(HERE, "%s_up.png" % kind), operator(kind, GRAY))
        png(os.path.join(HERE, "%s_down.png" % kind), operator(kind, WHITE))
