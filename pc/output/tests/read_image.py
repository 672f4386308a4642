#!/usr/bin/env python3
"""Prints an image file's size and every pixel as "r g b" lines, row by row, top row first."""
import sys
from PIL import Image

opened = Image.open(sys.argv[1])
image = opened.convert("RGB")
print(opened.format, image.size[0], image.size[1])
for y in range(image.size[1]):
    for x in range(image.size[0]):
        print("%d %d %d" % image.getpixel((x, y)))
