#!/usr/bin/env python3
"""Writes the simple button's pictures (32 x 32, 24-bit PNG) and its 16 x 15
tool-box bitmap into this folder: image_<n>.png for the icon numbers of the
picture table (401 to 407, 500 to 612, 618, 622, 626 to 656; n released,
n + 1 pressed), toolbox.png. The button's face is blue or grey, so a picture
leaves its ground to the face (KEY, left out when the resources are
compiled) and draws black with a light rim; pressed, one pixel down and
right. Zoom is a magnifier, Table a grid, the arrows arrow heads, the others
the measurement's or function's short name. Run it again after changing the
artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "common", "enum_pictures"))
from png_writer import png  # noqa: E402
import widget_glyphs as g  # noqa: E402
from toolbox import toolbox  # noqa: E402

KEY = (255, 0, 255)
RIM = (228, 228, 228)
# The picture sits one row higher on this button than on the enumeration buttons.
MIDDLE = 15.5

# The table's rows 1 to 79, in order: a word to draw or a symbol's name.
ROWS = ["@zoom", "Trevanish", "Select", "@table", "Ampl", "Max", "+Over", "High", "Min", "-Over", "Low",
        "Pk-Pk", "Mean", "RMS", "Cyc RMS", "Cyc Mean", "Rise", "+Width", "Period", "Fall", "-Width", "Freq",
        "+Duty", "-Duty", "Delay", "Hist Max", "Hist Min", "Hist 1", "Hist 2", "Hist 3", "Hist Pk-Pk",
        "Hist Mean", "Median", "Peak Hits", "Std Dev", "Area", "Cyc Area", "Phase", "Burst Wid", "Ref Lev",
        "Gating", "Snap", "Stats", "@left", "@right", "@ybar", "-y", "log y", "Integ", "sqrt", "ln", "d/dt",
        "exp", "Mag", "Real", "Phase", "Imag", "Ch1 x Ch2", "Ch3 x Ch4", "Ch1 - Ch2", "Ch3 - Ch4", "Math",
        "Avg()", "Hist Box", "Wfm Ct", "fabs", "ceil", "floor", "sin", "cos", "min", "max", "tan", "asin",
        "acos", "atan", "sinh", "cosh", "tanh"]


def number(row):
    """The released icon of a table row (1 to 79)."""
    if row <= 4:
        return 401 + 2 * (row - 1)
    if row <= 61:
        return 500 + 2 * (row - 5)
    if row <= 63:
        return (618, 622)[row - 62]
    return 626 + 2 * (row - 64)


def draw(what, pressed):
    s = 1 if pressed else 0
    if not what.startswith("@"):
        c = g.text_picture(what, KEY, MIDDLE, pressed, room=g.SIZE - 2)   # room for the rim
    else:
        c = g.Canvas(KEY)
        if what == "@zoom":
            for y in range(32):
                for x in range(32):
                    if 16 <= (x - 13) ** 2 + (y - 13) ** 2 <= 36:
                        c.put(x + s, y + s)
            for i in range(6):
                c.box(17 + i + s, 17 + i + s, 18 + i + s, 18 + i + s)
        elif what == "@table":
            for y in (8, 13, 18, 23):
                c.hline(6 + s, 25 + s, y + s)
            for x in (6, 13, 19, 25):
                c.vline(x + s, 8 + s, 23 + s)
        elif what in ("@left", "@right"):
            g.play(c, 1, what == "@right", middle=16 + s, x=13 + s)
        elif what == "@ybar":
            c.glyphs(g.BIG, "y", 14 + s, 12 + s)
            c.hline(13 + s, 18 + s, 10 + s)
    c.halo(RIM)
    return c.px


def mark(c):
    """A blue button face."""
    c.box(3, 4, 12, 10, (0, 0, 0), (54, 108, 161))


if __name__ == "__main__":
    for row, what in enumerate(ROWS, start=1):
        n = number(row)
        png(os.path.join(HERE, "image_%d.png" % n), draw(what, False))
        png(os.path.join(HERE, "image_%d.png" % (n + 1)), draw(what, True))
    png(os.path.join(HERE, "toolbox.png"), toolbox(mark))
