#!/usr/bin/env python3
"""Writes the string drop-down widget's tool-box bitmap (bitmap 1, 16 x 15, 24-bit PNG)
into this folder: a box holding a text with its drop-down arrow. Run it again after changing the artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
from pixel_art import png, widget_tile  # noqa: E402

# Characters: the colours of pixel_art.PALETTE ('.' the tool box's gray).
TILE = [
    "................",
    "................",
    "................",
    "DDDDDDDDDDDDDDDD",
    "DWWWWWWWWWSSSSSK",
    "DWKK.K.K.WSSSSSK",
    "DWKKK.KKKWSKKKSK",
    "DWK.KK.K.WSSKSSK",
    "DWWWWWWWWWSSSSSK",
    "KKKKKKKKKKKKKKKK",
    "................",
    "................",
    "................",
    "................",
    "................",
]

if __name__ == "__main__":
    png(os.path.join(HERE, "toolbox.png"), widget_tile(TILE))
