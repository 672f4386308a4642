#!/usr/bin/env python3
"""Writes the trigger window's pictures (24-bit PNG, a 16-colour palette) into
this folder: the edge page's slopes (110 x 73: a trace crossing the dashed
trigger level, rising in 218, falling in 217, the crossing marked) and the
A-to-B sequence page's timing diagrams (227 x 115). A diagram shows the signal
with its A event, for a B trigger the B events after it (B by time: after the
delay time, bracketed; B by events: the nth event counted), and the acquired
record as a box: around the trigger with the delay off, moved right by the
horizontal delay with it on. And the panel's tool-box bitmap (toolbox.png, 16 x 15):
a rising edge crossing the trigger level, marked. Run it again after changing a
colour."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
from png_writer import png  # noqa: E402
from pixel_art import panel_tile  # noqa: E402

GROUND = (0, 0, 0)
GRID = (64, 64, 64)
TRACE = (255, 255, 0)
LEVEL = (192, 192, 192)
MARK = (255, 128, 0)
RECORD = (80, 165, 249)
TEXT = (255, 255, 255)
DELAY = (0, 255, 0)

# 5 x 7 letters, one text row per line, '#' set.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "n": [".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"],
    "t": [".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
}




class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[GROUND] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def hline(self, x0, x1, y, c, dash=0):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            if not dash or (x // dash) % 2 == 0:
                self.put(x, y, c)

    def vline(self, x, y0, y1, c, dash=0):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            if not dash or (y // dash) % 2 == 0:
                self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def box(self, x0, y0, x1, y1, c):
        self.hline(x0, x1, y0, c)
        self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c)
        self.vline(x1, y0, y1, c)

    def text(self, x, y, s, c):
        for k, ch in enumerate(s):
            for r, row in enumerate(GLYPHS[ch]):
                for col, bit in enumerate(row):
                    if bit == "#":
                        self.put(x + 6 * k + col, y + r, c)

    def grid(self, step):
        for y in range(step, self.h - 1, step):
            for x in range(step, self.w - 1, step):
                self.put(x, y, GRID)


def slope(rising):
    c = Canvas(110, 73)
    c.grid(10)
    low, high, level = 58, 14, 36
    c.hline(2, 107, level, LEVEL, dash=3)
    y0, y1 = (low, high) if rising else (high, low)
    c.hline(4, 44, y0, TRACE)
    c.line(44, y0, 64, y1, TRACE)
    c.hline(64, 105, y1, TRACE)
    # The crossing, with the slope's arrow head.
    c.vline(54, 4, 68, MARK, dash=2)
    tip = high + 4 if rising else low - 4
    back = 1 if rising else -1
    for d in range(5):
        c.hline(54 - d, 54 + d, tip + back * d, MARK)
    c.text(57, 62 if rising else 4, "T", TEXT)
    return c.px


def diagram(b_mode, delay_on):
    c = Canvas(227, 115)
    c.grid(15)
    base, top = 70, 50
    a_x = 40
    # The signal: pulses at the A event and the B events after it.
    pulses = [a_x] + ([] if b_mode == "a" else [92, 122, 152, 182])
    x = 4
    for p in pulses:
        c.hline(x, p, base, TRACE)
        c.vline(p, top, base, TRACE)
        c.hline(p, p + 8, top, TRACE)
        c.vline(p + 8, top, base, TRACE)
        x = p + 8
    c.hline(x, 222, base, TRACE)
    c.text(a_x - 2, top - 11, "A", TEXT)
    trigger = a_x
    if b_mode == "time":
        # The delay time from A, then the first B event after it.
        c.hline(a_x, 112, 28, DELAY)
        c.vline(a_x, 24, 32, DELAY)
        c.vline(112, 24, 32, DELAY)
        c.text(72, 18, "t", DELAY)
        trigger = 122
    elif b_mode == "events":
        for k, p in enumerate([92, 122, 152]):
            c.vline(p + 4, top - 4, top - 2, DELAY)
        c.text(132, top - 12, "n", DELAY)
        trigger = 152
    if b_mode != "a":
        c.text(trigger - 2, top - 11 if b_mode == "time" else top - 24, "B", TEXT)
    c.vline(trigger, 6, 108, MARK, dash=2)
    # The record: around the trigger, or after the horizontal delay.
    start = trigger - 30 if not delay_on else trigger + 25
    start = min(start, 227 - 64)
    c.box(start, 80, start + 60, 100, RECORD)
    if delay_on:
        c.hline(trigger, start, 90, DELAY)
        c.text(trigger + 4, 102, "D", DELAY)
    return c.px


# The tool-box tile's glyph: the colours of pixel_art.PALETTE ('.' the window's field).
TOOLBOX = [
    "......YYYYYY",
    "......Y.....",
    "OOOOOOYOOOOO",
    "......Y.....",
    "YYYYYYY.....",
    "............",
    "......W.....",
    ".....WWW....",
]


def main():
    png(os.path.join(HERE, "toolbox.png"), panel_tile(TOOLBOX))
    png(os.path.join(HERE, "edge_rising.png"), slope(True))
    png(os.path.join(HERE, "edge_falling.png"), slope(False))
    for name, mode, delay in [("a_only", "a", False), ("a_only_delay", "a", True),
                              ("b_events", "events", False), ("b_events_delay", "events", True),
                              ("b_time", "time", False), ("b_time_delay", "time", True)]:
        png(os.path.join(HERE, "sequence_%s.png" % name), diagram(mode, delay))


if __name__ == "__main__":
    main()
