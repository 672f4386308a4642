#!/usr/bin/env python3
"""Writes the value display's pictures (24-bit PNG) into this folder:
  toolbox.png (bitmap 1, 16 x 15): a value box over its two arrow buttons;
  keyboard.png (bitmap 204, 20 x 14): the keyboard icon an armed string value
    shows left of its box: a gray keyboard, three rows of keys over a space bar;
  key_pad.png (bitmap 205, 14 x 20): the key pad icon an armed number shows;
  knob.png (bitmap 208, 12 x 12): the knob icon on the square of the front-panel
    knob a value is assigned to: a round knob with its pointer and grip.
The icons stand on the control windows' field, the colour around them.
Run it again after changing the artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
from pixel_art import (BLACK, DARK_GRAY, GRAY, GREEN, PANEL, WHITE, Canvas, key_pad_icon, png,  # noqa: E402
                       widget_tile)

TILE = [
    "................",
    "..KKKKKKKKKKKK..",
    "..KDDDDDDDDDDW..",
    "..KDWWWWWWWWDW..",
    "..KDW.K.KK.WDW..",
    "..KDWKK..K.WDW..",
    "..KDW.K.KK.WDW..",
    "..KDWWWWWWWWDW..",
    "..WWWWWWWWWWWW..",
    "................",
    "..WWWWWK.WWWWWK.",
    "..WS.SSK.WSKSSK.",
    "..WSKKSK.WS.SSK.",
    "..KKKKKK.KKKKKK.",
    "................",
]


def keyboard():
    c = Canvas(20, 14, PANEL)
    c.fill(0, 1, 19, 12, GRAY)
    c.raised(0, 1, 19, 12, WHITE, BLACK)
    for row in range(3):
        shift = row % 2
        for k in range(5 - shift):
            x = 2 + shift * 2 + 3 * k + (k > 0) * 0
            c.fill(x, 3 + 2 * row, x + 1, 3 + 2 * row, WHITE)
            c.put(x + 1, 3 + 2 * row, DARK_GRAY)
    c.fill(5, 9, 14, 10, WHITE)
    c.hline(5, 14, 10, DARK_GRAY)
    return c.px


def knob():
    c = Canvas(12, 12, PANEL)
    c.disc(5.5, 5.5, 6, DARK_GRAY)
    c.disc(5.5, 5.5, 5, GRAY, rim=WHITE)
    # the grip's notches round the rim
    for x, y in [(5, 0), (6, 0), (0, 5), (0, 6), (11, 5), (11, 6), (5, 11), (6, 11)]:
        c.put(x, y, BLACK)
    # the pointer, from the middle up to the rim, in the knob's connector colour
    c.vline(5, 2, 6, GREEN)
    c.vline(6, 2, 6, GREEN)
    return c.px


if __name__ == "__main__":
    png(os.path.join(HERE, "toolbox.png"), widget_tile(TILE))
    png(os.path.join(HERE, "keyboard.png"), keyboard())
    png(os.path.join(HERE, "key_pad.png"), key_pad_icon())
    png(os.path.join(HERE, "knob.png"), knob())
