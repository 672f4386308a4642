#!/usr/bin/python3
"""Which colour sets the traces of a screen picture are drawn in.

  trace_colours_check.py PNG RANGE...

Reads a picture boardsimScreenPng wrote and prints, for each RANGE (a grading
range of the display's normal palette: 0 to 3 channels 1 to 4, 4 to 7 math 1 to
4), the number of pixels inside the graticule (columns 24-523, rows 42-441) whose
colour is one of that range's graded colours at any trace intensity, then the
number of lit pixels that belong to none of them (the graticule's dots among
them), as "r0=N r4=N other=N".

The graded colours are worked out here from the palette's HLS triples (hue
circle: blue 0, red 120, green 240), not read from the instrument: each range
grades 15 entries from its start to its end triple, the lightness scaled by the
trace intensity, then converted to RGB and kept to the 6 bits per channel the
display controller's palette holds.
"""
import sys

from PIL import Image

# (start, end) triples (hue, lightness, saturation) of the normal palette.
NORMAL_RANGES = {
    0: ((180, 10, 100), (180, 50, 100)),
    1: ((300, 10, 100), (300, 50, 100)),
    2: ((60, 10, 100), (60, 50, 100)),
    3: ((240, 10, 100), (240, 50, 100)),
    4: ((160, 10, 60), (160, 50, 100)),
    5: ((40, 10, 60), (40, 60, 100)),
    6: ((120, 10, 60), (120, 60, 100)),
    7: ((195, 10, 60), (195, 50, 100)),
}


def trunc(x):
    return int(x)


def channel_value(m1, m2, h):
    if h < 0:
        h += 360
    if h < 60:
        v = m1 + (m2 - m1) * h / 60.0
    elif h < 180:
        v = m2
    elif h < 240:
        v = m1 + (m2 - m1) * (240 - h) / 60.0
    else:
        v = m1
    return trunc(v)


def hls_to_rgb(h, l, s):
    m2 = l * (s + 100) // 100 if l <= 50 else l + s - l * s // 100
    m1 = 2 * l - m2
    if s == 0:
        g = min(255, l * 256 // 100)
        return (g, g, g)

    def byte(hh):
        v = (channel_value(m1, m2, hh) * 256 + 50) // 100
        return max(0, min(255, v))

    return (byte(h), byte(h - 120), byte(h - 240))


def graded(start, end, intensity):
    span = float(start[0] - end[0])
    while span < 0:
        span += 360
    hue_step, light_step, sat_step = span / 14, (end[1] - start[1]) / 14.0, (end[2] - start[2]) / 14.0
    out = []
    for i in range(15):
        h = start[0] - trunc(hue_step * i)
        while h < 0:
            h += 360
        while h > 360:
            h -= 360
        l = trunc((start[1] + trunc(light_step * i)) * intensity / 100)
        s = start[2] + trunc(sat_step * i)
        out.append(hls_to_rgb(h, l, s))
    return out


def six_bits(rgb):
    return tuple(c >> 2 for c in rgb)


def colour_set(r):
    start, end = NORMAL_RANGES[r]
    return {six_bits(c) for i in range(1, 101) for c in graded(start, end, i)} - {(0, 0, 0)}


def main():
    picture = Image.open(sys.argv[1]).convert("RGB")
    ranges = [int(a) for a in sys.argv[2:]]
    sets = {r: colour_set(r) for r in ranges}
    counts = {r: 0 for r in ranges}
    other = 0
    for y in range(42, 442):
        for x in range(24, 524):
            c = six_bits(picture.getpixel((x, y)))
            if c == (0, 0, 0):
                continue
            hit = [r for r in ranges if c in sets[r]]
            for r in hit:
                counts[r] += 1
            if not hit:
                other += 1
    print(" ".join("r%d=%d" % (r, counts[r]) for r in ranges) + " other=%d" % other)


if __name__ == "__main__":
    main()
