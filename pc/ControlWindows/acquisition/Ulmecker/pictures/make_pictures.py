#!/usr/bin/env python3
"""Writes the Horizontal page's two delay-mode pictures (150 x 80, 24-bit PNG)
into this folder, on the page's background:
  delay.png (bitmap 210): a pulse train triggered on a rising edge, the trigger
    point on the left and the reference point apart from it, each labelled, with
    two dimension arrows: the delay from the trigger point to the reference point
    and the reference point's place in the record;
  position.png (bitmap 211): the trigger point at the reference point, labelled
    both, with one dimension arrow: their place in the record.
The arrows' stems run down out of the bottom edge where the page's connector
lines go on to the displays (x 42 and 86 here, the anchors 253 and 252 of the
page at its usual scale). And the panel's tool-box bitmap (toolbox.png, 16 x 15): a
pulse train over the time axis's double arrow. Run it again after changing the
artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
from png_writer import png  # noqa: E402
from pixel_art import panel_tile  # noqa: E402
W, H = 150, 80
BACKGROUND = (39, 78, 117)
TRACE = (255, 255, 0)
LABEL = (255, 255, 255)
MARKER = (255, 160, 0)
GUIDE = (125, 162, 197)
ARROW = (85, 255, 24)      # the connector lines' colour: the stems go on as those lines
DELAY_STEM, REF_STEM = 42, 86
LEFT, RIGHT = 4, 145       # the record

# 5 x 7 capitals, '#' set.
GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    " ": ["....."] * 7,
}




class Canvas:
    def __init__(self):
        self.px = [[BACKGROUND] * W for _ in range(H)]

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def hline(self, x0, x1, y, c):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.put(x, y, c)

    def vline(self, x, y0, y1, c, dotted=False):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            if not dotted or y % 2 == 0:
                self.put(x, y, c)

    def text(self, s, centre, top, c):
        left = centre - (6 * len(s) - 1) // 2
        for i, ch in enumerate(s):
            for row, bits in enumerate(GLYPHS[ch]):
                for col, b in enumerate(bits):
                    if b == "#":
                        self.put(left + 6 * i + col, top + row, c)

    def trigger(self, x, top):
        """The trigger point: a 'T' on a small stand."""
        self.hline(x - 3, x + 3, top, MARKER)
        self.hline(x - 3, x + 3, top + 1, MARKER)
        self.vline(x, top, top + 6, MARKER)
        self.vline(x - 1, top, top + 6, MARKER)

    def reference(self, x, top):
        """The reference point: a downward triangle."""
        for i in range(5):
            self.hline(x - 4 + i, x + 4 - i, top + i, MARKER)

    def pulses(self, edge, high, low):
        """A square wave with a rising edge at x = edge, period 24."""
        period = 24
        for x in range(LEFT, RIGHT + 1):
            phase = (x - edge) % period
            self.put(x, high if phase < period // 2 else low, TRACE)
            if phase == 0:
                self.vline(x, high, low, TRACE)
            if phase == period // 2:
                self.vline(x, high, low, TRACE)

    def dimension(self, x0, x1, y, stem):
        """A double-headed arrow from x0 to x1 at y, its stem from y down out of the picture."""
        self.hline(x0, x1, y, ARROW)
        for i in range(1, 4):
            self.vline(x0 + i, y - i, y + i, ARROW)
            self.vline(x1 - i, y - i, y + i, ARROW)
        self.vline(stem, y, H - 1, ARROW)


def delay():
    c = Canvas()
    trig, ref = 18, REF_STEM
    c.text("TRIG", trig + 2, 2, LABEL)
    c.text("REF PT", ref, 2, LABEL)
    c.trigger(trig, 12)
    c.reference(ref, 12)
    for x in (trig, ref):
        c.vline(x, 20, 58, GUIDE, dotted=True)
    c.pulses(trig, 24, 44)
    c.dimension(LEFT, ref, 52, REF_STEM)       # the reference point's place in the record
    c.dimension(trig, ref, 62, DELAY_STEM)     # the delay
    return c.px


def position():
    c = Canvas()
    point = REF_STEM
    c.text("REF PT", point, 2, LABEL)
    c.text("TRIG", point, 11, LABEL)
    c.reference(point, 20)
    c.trigger(point, 26)
    c.vline(point, 33, 60, GUIDE, dotted=True)
    c.pulses(point, 36, 54)
    c.dimension(LEFT, point, 64, REF_STEM)
    return c.px


# The tool-box tile's glyph: the colours of pixel_art.PALETTE ('.' the window's field).
TOOLBOX = [
    "..YYY...YYY.",
    "..Y.Y...Y.Y.",
    "YYY.YYYYY.YY",
    "............",
    ".G........G.",
    "GGGGGGGGGGGG",
    ".G........G.",
]


if __name__ == "__main__":
    png(os.path.join(HERE, "toolbox.png"), panel_tile(TOOLBOX))
    png(os.path.join(HERE, "delay.png"), delay())
    png(os.path.join(HERE, "position.png"), position())
