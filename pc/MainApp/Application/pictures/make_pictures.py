#!/usr/bin/env python3
"""Writes the main program's pictures (24-bit PNG) into this folder:
  menu_mark.png (bitmap 133, 40 x 16), menu_mark_9x.png (175, 44 x 16, a 480-line
    Windows 9x screen), menu_mark_768.png (172, 64 x 26) and menu_mark_1024.png
    (173, 85 x 34): the program's mark at the right of the menu bar, on the menu
    bar's gray: a small instrument screen with a yellow pulse trace beside "MVL";
  about.png (bitmap 119, 96 x 96): the About box's picture, on the box's dark blue:
    the instrument's front, its screen showing a trace on the graticule, knobs
    and keys below, "MVL" on the frame.
Run it again after changing the artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "tools", "pictures"))
from pixel_art import (BLACK, DARK_GRAY, GRAY, GREEN, PANEL, PANEL_EDGE, WHITE, YELLOW, Canvas,  # noqa: E402
                       png)

SCREEN = (16, 16, 16)


def pulses(c, x0, y0, x1, y1, period):
    """A pulse train across the box (x0, y0)-(x1, y1): high in the upper quarter, low in the lower."""
    high, low = y0 + (y1 - y0) // 4, y1 - (y1 - y0) // 4
    for x in range(x0, x1 + 1):
        phase = (x - x0) % period
        c.put(x, high if phase < period // 2 else low, YELLOW)
        if phase in (0, period // 2) and x > x0:
            c.vline(x, high, low, YELLOW)


def menu_mark(w, h):
    c = Canvas(w, h, GRAY)
    side = h - 4
    sw = side * 5 // 4
    c.fill(1, 2, sw, 1 + side, SCREEN)
    c.raised(1, 2, sw, 1 + side, DARK_GRAY, WHITE)
    pulses(c, 3, 4, sw - 2, side - 1, max(4, side // 2))
    scale = max(1, min((h - 4) // 7, (w - sw - 4) // 17))
    tw = c.text_width("MVL", scale)
    left = sw + 2 + (w - sw - 2 - tw) // 2
    c.text("MVL", left, (h - 7 * scale) // 2, PANEL, scale)
    return c.px


def about():
    c = Canvas(96, 96, PANEL)
    c.fill(4, 14, 91, 85, GRAY)                 # the case
    c.raised(4, 14, 91, 85, WHITE, BLACK)
    c.fill(8, 18, 61, 59, SCREEN)               # the screen
    c.raised(8, 18, 61, 59, DARK_GRAY, WHITE)
    for x in range(10, 60, 5):                  # the graticule, 10 by 8 divisions
        for y in range(20, 58, 2):
            c.put(x, y, DARK_GRAY)
    for y in range(20, 58, 5):
        for x in range(10, 60, 2):
            c.put(x, y, DARK_GRAY)
    pulses(c, 10, 24, 59, 52, 16)
    for cy in (26, 43):                         # the two knobs
        c.disc(76.5, cy + 0.5, 6, DARK_GRAY)
        c.disc(76.5, cy + 0.5, 5, GRAY, rim=WHITE)
        c.vline(76, cy - 3, cy, GREEN)
        c.vline(77, cy - 3, cy, GREEN)
    for k in range(6):                          # the keys under the screen
        x = 9 + 9 * k
        c.fill(x, 66, x + 6, 71, WHITE)
        c.raised(x, 66, x + 6, 71, WHITE, DARK_GRAY)
    for k in range(2):
        c.fill(68 + 10 * k, 58, 74 + 10 * k, 63, WHITE)
        c.raised(68 + 10 * k, 58, 74 + 10 * k, 63, WHITE, DARK_GRAY)
    for k in range(4):                          # the channel inputs
        c.disc(12.5 + 10 * k, 79.5, 3, BLACK, rim=DARK_GRAY)
    c.text("MVL", 96 - 6 - c.text_width("MVL"), 75, PANEL)
    c.hline(4, 91, 88, PANEL_EDGE)              # the instrument's shadow on the box
    return c.px


if __name__ == "__main__":
    png(os.path.join(HERE, "menu_mark.png"), menu_mark(40, 16))
    png(os.path.join(HERE, "menu_mark_9x.png"), menu_mark(44, 16))
    png(os.path.join(HERE, "menu_mark_768.png"), menu_mark(64, 26))
    png(os.path.join(HERE, "menu_mark_1024.png"), menu_mark(85, 34))
    png(os.path.join(HERE, "about.png"), about())
