"""Drawing helpers of the picture scripts: a canvas of (r, g, b) rows, lines,
rectangles, discs, a 5 x 7 capital font, pictures given as character art, and
the 16 x 15 tool-box tile the control modules register with their classes."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_writer import png  # noqa: E402,F401  (re-exported for the scripts)

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GRAY = (192, 192, 192)
DARK_GRAY = (128, 128, 128)
PANEL = (39, 78, 117)        # the control windows' background
PANEL_EDGE = (125, 162, 197)  # their light border
YELLOW = (255, 255, 0)       # channel 1's trace
GREEN = (85, 255, 24)        # the knob's connector colour
ORANGE = (255, 160, 0)
BLUE = (80, 165, 249)        # channel 2
MAGENTA = (249, 80, 240)     # channel 3
RED = (255, 72, 79)

# The art's characters: one colour each, '.' the ground.
PALETTE = {"K": BLACK, "W": WHITE, "S": GRAY, "D": DARK_GRAY, "P": PANEL, "L": PANEL_EDGE, "Y": YELLOW,
           "G": GREEN, "O": ORANGE, "B": BLUE, "M": MAGENTA, "R": RED}

# 5 x 7 capitals and digits, '#' set.
FONT = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    " ": ["....."] * 7,
}


class Canvas:
    def __init__(self, w, h, ground):
        self.w, self.h = w, h
        self.px = [[ground] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def hline(self, x0, x1, y, c):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.put(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def fill(self, x0, y0, x1, y1, c):
        """The rectangle from (x0, y0) to (x1, y1), both corners included."""
        for y in range(y0, y1 + 1):
            self.hline(x0, x1, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.hline(x0, x1, y0, c)
        self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c)
        self.vline(x1, y0, y1, c)

    def raised(self, x0, y0, x1, y1, light=WHITE, dark=BLACK):
        """A one-pixel raised edge: light on the top and left, dark on the bottom and right."""
        self.hline(x0, x1, y0, light)
        self.vline(x0, y0, y1, light)
        self.hline(x0, x1, y1, dark)
        self.vline(x1, y0, y1, dark)

    def disc(self, cx, cy, r, c, rim=None):
        """A filled circle of radius r about (cx, cy) (half-pixel centres allowed), rimmed."""
        for y in range(self.h):
            for x in range(self.w):
                d2 = (x - cx) ** 2 + (y - cy) ** 2
                if d2 <= r * r:
                    self.put(x, y, c if rim is None or d2 <= (r - 1) ** 2 else rim)

    def text(self, s, left, top, c, scale=1):
        for i, ch in enumerate(s):
            for row, bits in enumerate(FONT[ch]):
                for col, b in enumerate(bits):
                    if b == "#":
                        self.fill(left + scale * (6 * i + col), top + scale * row,
                                  left + scale * (6 * i + col) + scale - 1, top + scale * row + scale - 1, c)

    def text_width(self, s, scale=1):
        return scale * (6 * len(s) - 1)

    def art(self, rows, palette, left=0, top=0):
        """Character art: each character a pixel of palette[character]; '.' leaves the ground."""
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                if ch != ".":
                    self.put(left + x, top + y, palette[ch])


def art(rows, palette, ground):
    c = Canvas(len(rows[0]), len(rows), ground)
    c.art(rows, palette)
    return c.px


# The tool-box tile of a control module: 16 x 15.
TILE_W, TILE_H = 16, 15


def widget_tile(rows, palette=PALETTE):
    """A widget's tile: its art (16 x 15 characters) on the gray of a tool box."""
    assert len(rows) == TILE_H and all(len(r) == TILE_W for r in rows), "a tool-box tile is 16 x 15"
    return art(rows, palette, GRAY)


def panel_tile(glyph, palette=PALETTE):
    """A panel's tile: a small control window (its dark blue field in a light border,
    a title band along the top) with the panel's glyph (up to 12 x 10) in its middle."""
    c = Canvas(TILE_W, TILE_H, GRAY)
    c.fill(0, 0, 15, 14, PANEL)
    c.frame(0, 0, 15, 14, PANEL_EDGE)
    c.hline(1, 14, 2, PANEL_EDGE)
    w, h = max(len(r) for r in glyph), len(glyph)
    assert w <= 12 and h <= 10, "a panel's glyph fits 12 x 10"
    c.art(glyph, palette, 2 + (12 - w) // 2, 3 + (11 - h) // 2)
    return c.px


def key_pad_icon():
    """The key pad icon of the value displays (14 x 20 on the control windows' field):
    a gray pad with its display strip along the top and four rows of three keys."""
    c = Canvas(14, 20, PANEL)
    c.fill(0, 0, 13, 19, GRAY)
    c.raised(0, 0, 13, 19, WHITE, BLACK)
    c.fill(2, 2, 11, 4, (160, 220, 160))
    c.frame(2, 2, 11, 4, DARK_GRAY)
    for row in range(4):
        for col in range(3):
            x, y = 2 + 4 * col, 6 + 3 * row + (row > 0) * 0
            c.fill(x, y, x + 2, y + 1, WHITE if (row, col) != (3, 2) else ORANGE)
            c.hline(x, x + 2, y + 2, DARK_GRAY)
    return c.px
