#!/usr/bin/env python3
"""The panel bench's screen harness: reads an X screen capture (xwd through
xwdtopnm, or any file PIL opens) of a panel on its own Xvfb, as the panels'
system tests take it (pcXvfb, pcCapture in tests/pc_system_lib.sh), and
answers at pixel probes.
  panel_screen.py probe FILE X,Y=R,G,B...   every probe has its colour (else the
                                            mismatches are printed, status 1)
  panel_screen.py tabs FILE L T R B         the tab widget's tabs in that screen
                                            rectangle: one line "COUNT SELECTED" and
                                            a line "X0 X1 Y" per tab, left to right
  panel_screen.py share FILE L T R B R,G,B  the share (0 to 1) of the rectangle's
                                            pixels in that colour"""
import sys

from PIL import Image

SELECTED = (39, 78, 117)     # the selected tab (the page's colour)
UNSELECTED = (54, 108, 161)  # the other tabs
TEXT = (255, 255, 255)       # the tabs' labels


def load(path):
    return Image.open(path).convert("RGB")


def runs(img, y, x0, x1, colours, least):
    """The runs [start, end) along row y within [x0, x1) of pixels in colours, at least least long."""
    out, start = [], None
    for x in range(x0, x1 + 1):
        inside = x < x1 and img.getpixel((x, y)) in colours
        if inside and start is None:
            start = x
        elif not inside and start is not None:
            if x - start >= least:
                out.append((start, x))
            start = None
    return out


def tabs(img, l, t, r, b):
    """The row through the tabs' middle that crosses one selected and the unselected
    tabs: (count, selected position, [(x0, x1)...], y), or None."""
    found = []
    for y in range(t, b):
        unselected = runs(img, y, l, r, (UNSELECTED, TEXT), 6)
        selected = runs(img, y, l, r, (SELECTED, TEXT), 6)
        # The selected tab stands between other colours on that row: the page
        # below it runs the whole width instead.
        if len(selected) == 1 and unselected and selected[0][1] <= r - 10 and selected[0][0] > l + 1:
            every = sorted(unselected + selected)
            found.append((len(every), every.index(selected[0]), every, y))
    if not found:
        return None
    return found[len(found) // 2]


def clipped(img, l, t, r, b):
    """The rectangle within the screen (a window may reach past its edge)."""
    w, h = img.size
    return max(0, l), max(0, t), min(w, r), min(h, b)


def main(argv):
    cmd, path = argv[1], argv[2]
    img = load(path)
    if cmd == "probe":
        bad = []
        for probe in argv[3:]:
            at, want = probe.split("=")
            x, y = (int(v) for v in at.split(","))
            want = tuple(int(v) for v in want.split(","))
            got = img.getpixel((x, y))
            if got != want:
                bad.append("%d,%d is %s, not %s" % (x, y, got, want))
        print("\n".join(bad))
        return 1 if bad else 0
    if cmd == "tabs":
        l, t, r, b = clipped(img, *(int(v) for v in argv[3:7]))
        got = tabs(img, l, t, r, b)
        if not got:
            print("0 -1")
            return 1
        count, selected, every, y = got
        print("%d %d" % (count, selected))
        for x0, x1 in every:
            print("%d %d %d" % (x0, x1, y))
        return 0
    if cmd == "share":
        l, t, r, b = clipped(img, *(int(v) for v in argv[3:7]))
        want = tuple(int(v) for v in argv[7].split(","))
        total = max(1, (r - l) * (b - t))
        hits = sum(1 for y in range(t, b) for x in range(l, r) if img.getpixel((x, y)) == want)
        print("%.3f" % (hits / total))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
