#!/usr/bin/env python3
"""Writes the select button's 16 x 15 tool-box bitmap into this folder
(toolbox.png); its enumerator icons are the shared ones of
../../common/enum_pictures. Run it again after changing the artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "common", "enum_pictures"))
from png_writer import png  # noqa: E402
from toolbox import toolbox  # noqa: E402


def mark(c):
    """A row of two buttons, the right one pressed: one button of a radio row."""
    c.box(2, 5, 6, 9, (0, 0, 0), (160, 160, 160))
    c.box(9, 5, 13, 9, (0, 0, 0), (255, 255, 255))


if __name__ == "__main__":
    png(os.path.join(HERE, "toolbox.png"), toolbox(mark))
