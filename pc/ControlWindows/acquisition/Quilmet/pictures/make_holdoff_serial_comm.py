#!/usr/bin/env python3
"""Writes the holdoff page's pictures (270 x 128), the serial pattern page's
(85 x 66) and the communication page's (85 x 63, Manchester 85 x 65) into this
folder. Holdoff: a burst of edges with the triggers marked;
holdoff_time.png adds the holdoff time as a green bar after each trigger, in
which no edge triggers; holdoff_other.png shows the triggers alone. Serial: an
NRZ data line over its clock, rising (serial_clock_rising.png) or falling
(serial_clock_falling.png) edges marked, or the data alone with the clock
taken from it (serial_data_clock.png). Communication: the line code's
waveform on three levels for each case (comm_<id>.png): an eye diagram, an
isolated +1, -1 or 0 pulse, the clock with its active edge marked, the data.
Each picture carries its number in its top row, twelve bits of two pixels
from the left (most significant first; bright for 1, dark for 0), so that a
reader of the screen can tell which one shows. Run it again after changing a
colour."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "tools", "pictures"))
from png_writer import png  # noqa: E402

GROUND = (0, 0, 0)
TRACE = (255, 255, 0)
CLOCK = (0, 255, 255)
MARK = (255, 128, 0)
HOLDOFF = (0, 255, 0)
LEVEL = (192, 192, 192)


def canvas(w, h):
    return [[GROUND] * w for _ in range(h)]


def put(px, x, y, c):
    if 0 <= y < len(px) and 0 <= x < len(px[0]):
        px[y][x] = c


def hline(px, x0, x1, y, c):
    for x in range(x0, x1 + 1):
        put(px, x, y, c)


def vline(px, x, y0, y1, c):
    for y in range(min(y0, y1), max(y0, y1) + 1):
        put(px, x, y, c)


def square(px, edges, lo, hi, c, x0, x1):
    """A two-level line that changes level at each x in edges."""
    level, x = lo, x0
    for e in sorted(edges) + [x1]:
        hline(px, x, e, level, c)
        if e < x1:
            vline(px, e, lo, hi, c)
            level = hi if level == lo else lo
        x = e


def holdoff(by_time):
    px = canvas(270, 128)
    edges = [20, 30, 44, 56, 70, 84, 96, 110, 124, 136, 150, 164, 176, 190, 204, 216, 230, 244]
    square(px, edges, 70, 30, TRACE, 4, 265)
    hline(px, 4, 265, 50, LEVEL)
    # Triggers at rising edges (every other one); by time only the first edge
    # after the holdoff.
    triggers = [20, 96, 176] if by_time else edges[::2]
    for t in triggers:
        vline(px, t, 80, 90, MARK)
        if by_time:
            for y in range(100, 104):
                hline(px, t, t + 60, y, HOLDOFF)
            vline(px, t, 96, 108, HOLDOFF)
            vline(px, t + 60, 96, 108, HOLDOFF)
    return px


def serial(clock):
    px = canvas(85, 66)
    bits = [1, 0, 1, 1, 0, 0, 1, 0]
    level, x, edges = 0, 4, []
    for i, b in enumerate(bits):
        if b != level:
            edges.append(4 + i * 10)
            level = b
    square(px, edges, 26, 8, TRACE, 4, 83)
    if clock is None:
        for i in range(len(bits)):
            vline(px, 9 + i * 10, 32, 36, MARK)
        return px
    clk = []
    for i in range(len(bits)):
        clk += [4 + i * 10 + 5, 4 + i * 10 + 10]
    clk = [e for e in clk if e < 83]
    square(px, clk, 58, 42, CLOCK, 4, 83)
    for e in clk[0 if clock else 1::2]:
        vline(px, e, 36, 40, MARK)
    return px


# Levels per bit period (1, 0, -1); "eye" draws overlaid transitions; "clk+" /
# "clk-" a clock with its rising or falling edges marked.
COMM = {
    335: [1, 0, -1, 0, 1, -1, 0, 1],       # the page's first picture: AMI data
    337: [1, -1, -1, 1, 1, -1, 1, -1],     # Manchester
    347: "clk-", 348: "clk+",              # NRZ clock
    349: [1, 1, -1, 1, -1, -1, 1, -1],     # NRZ data
    350: [1, -1, 1, -1, 1, -1, 1, -1],     # NRZ clock from the data
    352: "clk-", 353: "clk+",              # CMI clock
    354: [0, 0, 0, -1, 1, 0, 0, 0],        # CMI 0 pulse
    355: [0, 0, 0, 1, 1, 0, 0, 0],         # CMI +1
    356: "eye",
    357: [0, 0, 0, -1, -1, 0, 0, 0],       # CMI -1
    358: "clk-", 359: "clk+",              # AMI family clock
    360: [0, 0, 0, 1, 0, 0, 0, 0],         # AMI +1
    361: "eye",
    362: [0, 0, 0, -1, 0, 0, 0, 0],        # AMI -1
    363: "clk-", 364: "clk+",              # MLT3 clock
    365: [0, 1, 1, 0, -1, -1, 0, 1],       # MLT3 data
}


def comm(kind, h):
    px = canvas(85, h)
    y = {1: 12, 0: h // 2, -1: h - 14}
    if kind == "eye":
        for a in (1, 0, -1):
            for b in (1, 0, -1):
                for i in range(0, 81):
                    t = i / 80.0
                    put(px, 2 + i, int(y[a] + (y[b] - y[a]) * (3 * t * t - 2 * t * t * t)), TRACE)
        return px
    if isinstance(kind, str):
        edges = list(range(9, 83, 9))
        square(px, edges, y[-1], y[1], CLOCK, 2, 83)
        for e in edges[0 if kind == "clk+" else 1::2]:
            vline(px, e, h - 8, h - 4, MARK)
        return px
    x = 2
    for i, level in enumerate(kind):
        x1 = 2 + (i + 1) * 10
        hline(px, x, x1, y[level], TRACE)
        if i + 1 < len(kind):
            vline(px, x1, y[level], y[kind[i + 1]], TRACE)
        x = x1
    return px


ONE, ZERO = (255, 0, 255), (64, 0, 64)


def numbered(number, px):
    for bit in range(12):
        c = ONE if (number >> (11 - bit)) & 1 else ZERO
        put(px, 2 * bit, 0, c)
        put(px, 2 * bit + 1, 0, c)
    return px


def main():
    png(os.path.join(HERE, "holdoff_time.png"), numbered(312, holdoff(True)))
    png(os.path.join(HERE, "holdoff_other.png"), numbered(351, holdoff(False)))
    png(os.path.join(HERE, "serial_clock_rising.png"), numbered(344, serial(True)))
    png(os.path.join(HERE, "serial_clock_falling.png"), numbered(345, serial(False)))
    png(os.path.join(HERE, "serial_data_clock.png"), numbered(346, serial(None)))
    for number, kind in COMM.items():
        png(os.path.join(HERE, "comm_%d.png" % number), numbered(number, comm(kind, 65 if number == 337 else 63)))


if __name__ == "__main__":
    main()
