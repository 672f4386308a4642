#!/usr/bin/env python3
"""Writes the splash library's picture (bitmap 1, 240 x 120, 24-bit PNG) into
this folder: on the control windows' dark blue in a light border, the program's
name "MVLSCOPE" in large capitals over a small graticule with a yellow pulse
trace, and the maker's name "MORVANTEL" under it. Run it again after changing
the artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tools", "pictures"))
from pixel_art import DARK_GRAY, PANEL, PANEL_EDGE, WHITE, YELLOW, Canvas, png  # noqa: E402

W, H = 240, 120
SCREEN = (16, 16, 16)


def splash():
    c = Canvas(W, H, PANEL)
    c.frame(0, 0, W - 1, H - 1, PANEL_EDGE)
    c.frame(2, 2, W - 3, H - 3, PANEL_EDGE)
    title = "MVLSCOPE"
    c.text(title, (W - c.text_width(title, 3)) // 2, 10, WHITE, 3)
    # the graticule: 10 by 4 divisions of 14 pixels
    x0, y0, x1, y1 = 50, 42, 190, 98
    c.fill(x0, y0, x1, y1, SCREEN)
    c.frame(x0, y0, x1, y1, DARK_GRAY)
    for x in range(x0 + 14, x1, 14):
        for y in range(y0 + 1, y1, 2):
            c.put(x, y, DARK_GRAY)
    for y in range(y0 + 14, y1, 14):
        for x in range(x0 + 1, x1, 2):
            c.put(x, y, DARK_GRAY)
    high, low, period = y0 + 12, y1 - 12, 28
    for x in range(x0 + 1, x1):
        phase = (x - x0 - 8) % period
        c.put(x, high if phase < period // 2 else low, YELLOW)
        if phase in (0, period // 2):
            c.vline(x, high, low, YELLOW)
    maker = "MORVANTEL"
    c.text(maker, (W - c.text_width(maker)) // 2, 104, PANEL_EDGE)
    return c.px


if __name__ == "__main__":
    png(os.path.join(HERE, "splash.png"), splash())
