#!/usr/bin/env python3
"""Writes the simple tab widget's tool-box bitmap (bitmap 1, 16 x 15, 24-bit PNG)
into this folder: two tabs over their page, the first in front. Run it again after changing the artwork."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
from pixel_art import png, widget_tile  # noqa: E402

# Characters: the colours of pixel_art.PALETTE ('.' the tool box's gray).
TILE = [
    "................",
    ".WWWWW..........",
    "WPPPPPWDDDDD....",
    "WPWWWPWSSSSSK...",
    "WPPPPPWWWWWWWWW.",
    "WPPPPPPPPPPPPPPK",
    "WPPPPPPPPPPPPPPK",
    "WPPPPPPPPPPPPPPK",
    "WPPPPPPPPPPPPPPK",
    "WPPPPPPPPPPPPPPK",
    "WPPPPPPPPPPPPPPK",
    "WPPPPPPPPPPPPPPK",
    "WPPPPPPPPPPPPPPK",
    "KKKKKKKKKKKKKKKK",
    "................",
]

if __name__ == "__main__":
    png(os.path.join(HERE, "toolbox.png"), widget_tile(TILE))
