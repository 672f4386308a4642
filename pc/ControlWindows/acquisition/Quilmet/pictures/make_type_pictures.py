#!/usr/bin/env python3
"""Writes the pictures of the trigger window's per-type pages (110 x 73, 24-bit
PNG, a 16-colour palette) into this folder, one file per picture number:
type_<number>.png. Each shows the signal the trigger looks for: the trace,
the dashed level or thresholds it is compared with, the trigger point (the
orange dashed line) and the width, time or zone the condition measures (green).
Run it again after changing a colour."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
from png_writer import png  # noqa: E402

GROUND = (0, 0, 0)
GRID = (64, 64, 64)
TRACE = (255, 255, 0)
LEVEL = (192, 192, 192)
MARK = (255, 128, 0)
ZONE = (0, 255, 0)
TEXT = (255, 255, 255)
BAD = (255, 0, 0)
SECOND = (80, 165, 249)

W, H = 110, 73
HIGH, LOW, MID = 14, 58, 36

GLYPHS = {
    "<": ["...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."],
    ">": [".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "?": [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
}


class Canvas:
    def __init__(self):
        self.px = [[GROUND] * W for _ in range(H)]
        for y in range(10, H - 1, 10):
            for x in range(10, W - 1, 10):
                self.px[y][x] = GRID

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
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

    def path(self, points, c):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            self.line(x0, y0, x1, y1, c)

    def text(self, x, y, s, c):
        for k, ch in enumerate(s):
            for r, row in enumerate(GLYPHS[ch]):
                for col, bit in enumerate(row):
                    if bit == "#":
                        self.put(x + 6 * k + col, y + r, c)

    def span(self, x0, x1, y, c=ZONE):
        """A measured width: a line with end ticks."""
        self.hline(x0, x1, y, c)
        self.vline(x0, y - 2, y + 2, c)
        self.vline(x1, y - 2, y + 2, c)

    def trigger(self, x):
        self.vline(x, 3, H - 4, MARK, dash=2)


def pulse(c, x0, x1, up, base=None, top=None, color=TRACE):
    """A pulse from x0 to x1 (upward or downward), with its level lines."""
    base = (LOW if up else HIGH) if base is None else base
    top = (HIGH if up else LOW) if top is None else top
    c.path([(2, base), (x0, base), (x0, top), (x1, top), (x1, base), (W - 3, base)], color)


def glitch(polarity, accept):
    c = Canvas()
    c.hline(2, W - 3, MID, LEVEL, dash=3)
    narrow = 8 if accept else 30
    if polarity == "either":
        c.path([(2, MID + 8), (20, MID + 8), (20, HIGH), (20 + narrow // 2, HIGH), (20 + narrow // 2, MID + 8),
                (60, MID + 8), (60, LOW), (60 + narrow // 2, LOW), (60 + narrow // 2, MID + 8), (W - 3, MID + 8)],
               TRACE)
        c.trigger(20 + narrow // 2)
    else:
        pulse(c, 40, 40 + narrow, polarity == "positive")
        c.trigger(40 + narrow)
    c.text(4, 62 if polarity != "negative" else 4, "<" if accept else ">", ZONE)
    c.span(40, 40 + narrow, 66 if polarity == "negative" else 6)
    return c.px


def width(positive, inside):
    c = Canvas()
    c.hline(2, W - 3, MID, LEVEL, dash=3)
    w = 34 if inside else 56
    pulse(c, 30, 30 + w, positive)
    c.trigger(30 + w)
    y = 66 if positive else 6
    c.span(30, 30 + 24, y - 2, SECOND)
    c.span(30, 30 + 44, y + 2, ZONE)
    c.text(96, 4, "<" if inside else ">", ZONE)
    return c.px


def timeout(kind):
    c = Canvas()
    c.hline(2, W - 3, MID, LEVEL, dash=3)
    if kind == "high":
        c.path([(2, LOW), (20, LOW), (20, HIGH), (W - 3, HIGH)], TRACE)
        c.span(20, 80, 66)
    elif kind == "low":
        c.path([(2, HIGH), (20, HIGH), (20, LOW), (W - 3, LOW)], TRACE)
        c.span(20, 80, 6)
    else:
        c.path([(2, LOW), (16, LOW), (16, HIGH), (30, HIGH), (30, LOW), (W - 3, LOW)], TRACE)
        c.span(30, 90, 6)
        c.span(30, 90, 66, SECOND)
    c.trigger(80 if kind != "either" else 90)
    c.text(4, 30, "T", TEXT)
    return c.px


def runt(polarity, condition):
    """condition: 'occurs', 'wider' or 'logic'."""
    c = Canvas()
    upper, lower = 22, 50
    c.hline(2, W - 3, upper, LEVEL, dash=3)
    c.hline(2, W - 3, lower, LEVEL, dash=3)
    wide = condition == "wider"
    end = 62 if wide else 50
    if polarity in ("positive", "either"):
        c.path([(2, 64), (30, 64), (36, 30), (end, 30), (end + 6, 64), (W - 3, 64)], TRACE)
    if polarity in ("negative", "either"):
        col = TRACE if polarity == "negative" else SECOND
        c.path([(2, 8), (30, 8), (36, 42), (end, 42), (end + 6, 8), (W - 3, 8)], col)
    c.trigger(end + 6)
    if wide:
        c.span(36, end, 36)
    if condition == "logic":
        c.text(84, 30, "L", ZONE)
    return c.px


def transition(polarity, greater):
    c = Canvas()
    upper, lower = 22, 50
    c.hline(2, W - 3, upper, LEVEL, dash=3)
    c.hline(2, W - 3, lower, LEVEL, dash=3)
    run = 30 if greater else 8
    if polarity in ("positive", "either"):
        c.path([(2, 64), (30, 64), (30 + run + 12, 8), (W - 3, 8)], TRACE)
    if polarity in ("negative", "either"):
        col = TRACE if polarity == "negative" else SECOND
        c.path([(2, 8), (30, 8), (30 + run + 12, 64), (W - 3, 64)], col)
    x0 = 30 + round((run + 12) * 14 / 56)
    x1 = 30 + round((run + 12) * 42 / 56)
    c.span(x0, x1, 36)
    c.trigger(x1)
    c.text(96, 30, ">" if greater else "<", ZONE)
    return c.px


def window():
    c = Canvas()
    upper, lower = 20, 52
    for y in range(upper, lower + 1, 4):
        c.hline(2, W - 3, y, (0, 96, 0), dash=2)
    c.hline(2, W - 3, upper, LEVEL)
    c.hline(2, W - 3, lower, LEVEL)
    c.path([(2, 36), (40, 36), (50, 8), (60, 8), (70, 36), (W - 3, 36)], TRACE)
    c.trigger(45)
    c.text(4, 4, "X", BAD)
    return c.px


def setup_hold(rising):
    c = Canvas()
    clock = (40, 66, 40, 52) if rising else (40, 52, 40, 66)
    c.path([(2, clock[1]), (55, clock[1]), (55, clock[3]), (W - 3, clock[3])], SECOND)
    # The data lines changing inside the zone.
    c.path([(2, 14), (48, 14), (52, 30), (W - 3, 30)], TRACE)
    c.path([(2, 30), (48, 30), (52, 14), (W - 3, 14)], TRACE)
    for x in range(40, 71, 3):
        c.vline(x, 6, 38, ZONE, dash=2)
    c.span(40, 55, 42)
    c.span(55, 70, 46, MARK)
    c.trigger(55)
    return c.px


def video(field):
    c = Canvas()
    if field:
        # Vertical sync pulses of a field, then lines.
        x = 4
        for k in range(4):
            c.path([(x, 30), (x + 3, 30), (x + 3, 50), (x + 6, 50), (x + 6, 30)], TRACE)
            x += 6
        for k in range(6):
            c.path([(x, 30), (x + 10, 30), (x + 10, 18), (x + 14, 26), (x + 14, 30)], TRACE)
            x += 14
        c.trigger(10)
        c.text(80, 56, "F", TEXT)
    else:
        x = 4
        for k in range(4):
            c.path([(x, 30), (x + 4, 30), (x + 4, 50), (x + 9, 50), (x + 9, 30), (x + 14, 30), (x + 18, 14),
                    (x + 22, 24), (x + 26, 30)], TRACE)
            x += 26
        c.trigger(30 + 4)
        c.text(80, 56, "L", TEXT)
    return c.px


def pictures():
    out = {}
    for number, pol, acc in [(277, "positive", True), (274, "positive", False), (276, "negative", True),
                             (273, "negative", False), (275, "either", True), (272, "either", False)]:
        out[number] = glitch(pol, acc)
    for number, pos, inside in [(280, True, True), (282, True, False), (279, False, True), (281, False, False)]:
        out[number] = width(pos, inside)
    out[297] = timeout("either")
    out[298] = timeout("high")
    out[295] = timeout("low")
    for number, pol, cond in [(290, "positive", "occurs"), (289, "positive", "wider"), (332, "positive", "logic"),
                              (291, "negative", "occurs"), (292, "negative", "wider"), (333, "negative", "logic"),
                              (294, "either", "occurs"), (293, "either", "wider")]:
        out[number] = runt(pol, cond)
    for number, pol, greater in [(304, "positive", True), (307, "positive", False), (303, "negative", True),
                                 (306, "negative", False), (302, "either", True), (305, "either", False)]:
        out[number] = transition(pol, greater)
    out[326] = window()
    out[313] = setup_hold(True)
    out[314] = setup_hold(False)
    out[321] = video(True)
    out[323] = video(False)
    return out


def main():
    for number, px in sorted(pictures().items()):
        png(os.path.join(HERE, "type_%d.png" % number), px)


if __name__ == "__main__":
    main()
