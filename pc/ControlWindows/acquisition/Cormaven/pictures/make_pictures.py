#!/usr/bin/env python3
"""Writes the probe panel's tool-box bitmap (bitmap 1, 16 x 15, 24-bit PNG) into this
folder: a small control window showing a probe: its tip, body and cable. Run it again after changing
the artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
from pixel_art import panel_tile, png  # noqa: E402

# Characters: the colours of pixel_art.PALETTE ('.' the window's field).
GLYPH = [
    "W...........",
    ".W..........",
    "..SS........",
    "..SSS.......",
    "...SSS......",
    "....SSS.....",
    ".....SSW....",
    "......WDD...",
    "........DD..",
    "..........DD",
]

if __name__ == "__main__":
    png(os.path.join(HERE, "toolbox.png"), panel_tile(GLYPH))
