#!/usr/bin/env python3
"""Writes the knob readout's pictures (24-bit PNG) into this folder:
  toolbox.png (bitmap 1, 16 x 15): a knob beside the value box it turns;
  key_pad.png (bitmap 202, 14 x 20): the key pad icon an armed readout shows left
    of its box, on the control windows' field (the value display's own icon).
Run it again after changing the artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
from pixel_art import key_pad_icon, png, widget_tile  # noqa: E402

TILE = [
    "................",
    "...DDDD.........",
    "..DWWWWD........",
    ".DWSSGSSK.......",
    ".DWSSGSSK.......",
    ".DWSSSSSK.......",
    ".DWSSSSSK.......",
    "..DKKKKK........",
    "...DDDD.........",
    "......KKKKKKKKK.",
    "......KWWWWWWWW.",
    "......KW.K.KK.W.",
    "......KWKK..K.W.",
    "......KWWWWWWWW.",
    "................",
]

if __name__ == "__main__":
    png(os.path.join(HERE, "toolbox.png"), widget_tile(TILE))
    png(os.path.join(HERE, "key_pad.png"), key_pad_icon())
