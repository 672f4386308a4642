#!/usr/bin/env python3
"""Writes the source selectors' button pictures (32 x 32, 24-bit PNG) into this
folder: for each source a released and a pressed face, a round marker in the
source's colour with a darker rim at the top left and the source's number 1 to 4
in black at the lower right. The bitmaps (source tabs) have a (191, 191, 191)
released face, the channel icons (live channel selector) a (192, 192, 192) one;
both are white when pressed. Run it again after changing a colour."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
from png_writer import png  # noqa: E402

# 5 x 7 digits, one text row per line, '#' set.
DIGITS = {
    1: ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    2: [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    3: ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    4: ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
}

# name, released bitmap, pressed bitmap, marker colour (the source table's order)
BITMAPS = [
    ("ch1", 233, 247, (255, 255, 0)), ("ch2", 239, 236, (128, 255, 255)),
    ("ch3", 245, 242, (240, 79, 239)), ("ch4", 252, 249, (0, 255, 0)),
    ("math1", 234, 231, (255, 169, 0)), ("math2", 240, 237, (187, 51, 255)),
    ("math3", 246, 243, (255, 72, 79)), ("math4", 248, 250, (192, 255, 0)),
    ("ref1", 235, 232, (255, 255, 255)), ("ref2", 241, 238, (154, 154, 255)),
    ("ref3", 253, 244, (255, 154, 255)), ("ref4", 230, 251, (154, 255, 154)),
]
CHANNEL_ICONS = [(255, 255, 0), (80, 165, 249), (249, 80, 240), (0, 255, 0)]
# The channel and reference tabs' icons: their top right corner is left to the
# button's face, keyed out by MASK_KEY when the resources are compiled.
TAB_ICONS = [("ch", 1, (255, 255, 0)), ("ch", 2, (80, 165, 249)), ("ch", 3, (249, 80, 240)), ("ch", 4, (0, 255, 0)),
             ("ref", 1, (241, 241, 241)), ("ref", 2, (204, 204, 255)), ("ref", 3, (255, 204, 255)),
             ("ref", 4, (204, 255, 204))]
MASK_KEY = (255, 0, 255)




def face(background, marker, number):
    px = [[background] * 32 for _ in range(32)]
    rim = tuple(c * 3 // 5 for c in marker)
    for y in range(32):
        for x in range(32):
            d2 = (x - 9.5) ** 2 + (y - 9.5) ** 2
            if d2 <= 36:
                px[y][x] = marker
            elif d2 <= 56:
                px[y][x] = rim
    for r, line in enumerate(DIGITS[number]):
        for c, ch in enumerate(line):
            if ch == "#":
                for dy in range(2):
                    for dx in range(2):
                        px[15 + 2 * r + dy][18 + 2 * c + dx] = (0, 0, 0)
    return px


def masked(background, marker, number):
    px = face(background, marker, number)
    for y in range(14):
        for x in range(19, 32):
            px[y][x] = MASK_KEY
    return px


def main():
    for i, (name, released, pressed, marker) in enumerate(BITMAPS):
        png(os.path.join(HERE, "%s_up.png" % name), face((191, 191, 191), marker, i % 4 + 1))
        png(os.path.join(HERE, "%s_down.png" % name), face((255, 255, 255), marker, i % 4 + 1))
    for i, marker in enumerate(CHANNEL_ICONS):
        png(os.path.join(HERE, "icon_ch%d_up.png" % (i + 1)), face((192, 192, 192), marker, i + 1))
        png(os.path.join(HERE, "icon_ch%d_down.png" % (i + 1)), face((255, 255, 255), marker, i + 1))
    for kind, number, marker in TAB_ICONS:
        png(os.path.join(HERE, "masked_%s%d_up.png" % (kind, number)), masked((192, 192, 192), marker, number))
        png(os.path.join(HERE, "masked_%s%d_down.png" % (kind, number)), masked((255, 255, 255), marker, number))


if __name__ == "__main__":
    main()
