#!/usr/bin/env python3
"""Drawing on screen: runs the drawing fixture on its own Xvfb and checks the X
server's pixels (xwd captures) against pixels worked out here: the styled pens'
patterns, and an octagon region repainted through InvalidateRgn while the marked
picture around it stays. Then the screen's depth setting, headless. Every wait has
a bound; waits are on states (the fixture idle, the server's pixels), never sleeps
of a set length."""
import os
import shutil
import sys
import tempfile

from screen_lib import Fixture as _Fixture, Xvfb, check, failures, read_ppm, summary, wait_for

FIXTURE, TMP = sys.argv[1], sys.argv[2]
WIN_X, WIN_Y = 100, 80


class Fixture(_Fixture):
    def __init__(self, workdir, env_extra):
        # The depth comes only from what a case sets.
        super().__init__(FIXTURE, workdir, env_extra, drop=("MVL_SCREEN_BPP",))


# The styled pens' on and off runs, in pixels.
RUNS = [[18, 6], [3, 3], [9, 6, 3, 6], [9, 3, 3, 3, 3, 3]]
WHITE, GAP, GROUND, FLOOD = (255, 255, 255), (0, 0, 255), (40, 40, 40), (250, 10, 10)


def pattern(runs):
    out = []
    for i, n in enumerate(runs):
        out += [i % 2 == 0] * n
    return out


def expected_window():
    """Client pixels (x, y) -> colour for everything the fixture draws but the mark."""
    want = {}
    for i, runs in enumerate(RUNS):
        pat = pattern(runs)
        for mode, y in (("opaque", 10 + 10 * i), ("transparent", 60 + 10 * i)):
            for k, x in enumerate(range(10, 250)):  # (250, y) is left out
                on = pat[k % len(pat)]
                if on:
                    want[(x, y)] = WHITE
                elif mode == "opaque":
                    want[(x, y)] = GAP
        x0 = 10 + 60 * i
        path = [(x, 110) for x in range(x0, x0 + 40)] + [(x0 + 40, y) for y in range(110, 150)] \
            + [(x, 150) for x in range(x0 + 40, x0 + 10, -1)]
        for k, p in enumerate(path):  # one pattern running on around the corners
            want[p] = WHITE if pat[k % len(pat)] else GAP
    return want


def mark(x, y):
    return (x - 200, (y - 60) * 3, 180)


# The octagon (260, 103) .. (260, 107) by hand: its rows 100..109 from the left.
OCTAGON = {(260 + x, 100 + y) for y, (a, b) in enumerate(
    [(2, 6), (1, 7), (0, 8), (0, 9), (0, 9), (0, 9), (0, 9), (0, 8), (1, 7), (2, 6)]) for x in range(a, b + 1)}


def compare(scr, flooded):
    """Differences between the server's window pixels and the expectation."""
    want = expected_window()
    bad = []
    for y in range(160):
        row = scr[WIN_Y + y]
        for x in range(300):
            if flooded and (x, y) in OCTAGON:
                w = FLOOD
            elif 255 <= x < 276 and 95 <= y < 116:
                w = mark(x, y)
            else:
                w = want.get((x, y), GROUND)
            if row[WIN_X + x] != w:
                bad.append(((x, y), row[WIN_X + x], w))
    return bad


def screen():
    workdir = tempfile.mkdtemp(prefix="gdi-screen-", dir=TMP)
    with Xvfb() as srv:
        fx = Fixture(workdir, {"DISPLAY": srv.display})
        try:
            fx.idle()

            def xwd():
                fx.idle()
                return read_ppm(srv.xwd())

            # The pens and the mark, as the server shows them.
            state = {}

            def shown(flooded):
                scr = xwd()
                state["bad"] = compare(scr, flooded)
                return not state["bad"]
            try:
                wait_for(lambda: shown(False), "the server showing the styled pens", bound=20)
            except SystemExit:
                check(False, "styled pens on screen: %d pixels differ, first %s"
                      % (len(state["bad"]), state["bad"][:5]))
            # The click invalidates the octagon; the next paint floods only its pixels.
            check(fx.ask("click 0 %d %d" % (WIN_X + 150, WIN_Y + 130)) == "ok", "click")
            try:
                wait_for(lambda: shown(True), "the server showing the repainted octagon", bound=20)
            except SystemExit:
                check(False, "InvalidateRgn on screen: %d pixels differ, first %s"
                      % (len(state["bad"]), state["bad"][:5]))
        finally:
            fx.stop()
    if not failures:
        shutil.rmtree(workdir, ignore_errors=True)


def depth():
    """The depth the fixture reports, and what the overlay key 16/16/16 becomes by it."""
    def key(bits, r=16, g=16, b=16):
        if bits == 24:
            return r | (g << 8) | (b << 16)
        if bits == 16:
            return ((b >> 3) << 11) | ((g >> 3) << 6) | (r >> 3)
        return 0
    for value, bits, logged in ((None, 24, False), ("16", 16, False), ("32", 24, True)):
        workdir = tempfile.mkdtemp(prefix="gdi-depth-", dir=TMP)
        fx = Fixture(workdir, {} if value is None else {"MVL_SCREEN_BPP": value})
        try:
            lines = fx.lines()
            got = [l for l in lines if l.startswith("bits ")]
            check(got == ["bits %d %d" % (bits, bits)], "MVL_SCREEN_BPP=%s reports %s" % (value, got))
            check(any("MVL_SCREEN_BPP" in l for l in lines) == logged, "MVL_SCREEN_BPP=%s logged: %s" % (value, lines))
            if value == "16":
                check(key(bits) == 0x1082, "16-bit key %#x" % key(bits))
            # (255, 16, 8) read back at the bitmap's own depth: 5-5-5 (0x7C41, low byte
            # first) at 16 bits, blue, green, red at 24.
            want = "row 16 41 7c 00" if bits == 16 else "row 24 08 10 ff"
            check(want in lines, "MVL_SCREEN_BPP=%s reads back %s" % (value, [l for l in lines if l.startswith("row")]))
        finally:
            fx.stop()
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    os.makedirs(TMP, exist_ok=True)
    screen()
    depth()
    return summary()


sys.exit(main())
