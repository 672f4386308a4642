#!/usr/bin/env python3
"""Writes the external attenuation panel's tool-box bitmap (bitmap 1, 16 x 15, 24-bit PNG) into this
folder: a small control window showing a large wave made small. Run it again after changing
the artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
from pixel_art import panel_tile, png  # noqa: E402

# Characters: the colours of pixel_art.PALETTE ('.' the window's field).
GLYPH = [
    "..Y.........",
    ".Y.Y........",
    "Y...Y.....Y.",
    ".....Y.GG.YY",
    ".......GG...",
    "......Y.Y..Y",
    "..........Y.",
]

if __name__ == "__main__":
    png(os.path.join(HERE, "toolbox.png"), panel_tile(GLYPH))
