#!/usr/bin/env python3
"""The unbound source selectors on a private Xvfb: the test container (axhost)
holds the simple source tabs (control 300), the simple channel and reference
tabs (301) and the simple live channel selector (310) side by side in one window.
Their buttons are found in xwd captures as blocks of face colour (pressed white,
raised (192, 192, 192) or the released picture's 191), their tabs as the runs of
light tab edge (125, 162, 197) along the card's top row. MODE "four" (the booted
instrument, four channels): the counts, then clicks with xdotool and the events
the host logs. MODE "two" (the fake server with a two-channel model): the counts.
Usage: simple_selectors_screen_client.py AXHOST WORKDIR DBDEF MODE"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shim", "win32", "display", "tests"))
from screen_lib import AxHost, Xvfb, check, read_ppm, summary, wait_for  # noqa: E402
from source_selectors_screen_client import blocks  # noqa: E402

MODE = sys.argv[4]
LIGHT_TAB = (125, 162, 197)
TABS, TWO_TABS, LIVE = 300, 301, 310
WIDGETS = ((TABS, "ARDENVALE.ArdenvaleCtrl.1", 10), (LIVE, "ROTHMERE.RothmereCtrl.1", 220),
           (TWO_TABS, "HOLLISANT.HollisantCtrl.1", 430))


def tab_runs(scr, rect):
    """The tabs' light top edges (left, right) along the card's first row, and a
    row inside their faces a few pixels below."""
    l, t, r, b = rect
    for y in range(t, b):
        if sum(1 for x in range(l, r) if scr[y][x] == LIGHT_TAB) > 10:
            runs, start = [], None
            for x in range(l, r + 1):
                on = x < r and scr[y][x] == LIGHT_TAB
                if on and start is None:
                    start = x
                elif not on and start is not None:
                    if x - start > 10:
                        runs.append((start, x))
                    start = None
            return runs, y + 4
    return [], None


def rect_of(h, control):
    return [w["rect"] for w in h.windows() if w["id"] == control][0]


def main():
    with Xvfb() as srv:
        h = AxHost(sys.argv[1], sys.argv[2], srv.display)
        try:
            run(h, srv)
        finally:
            h.stop()
    return summary()


def run(h, srv):
    # The selectors ask the model once, at creation, and open no link of their
    # own: a program has the link up before it opens panels (a button list bound,
    # then dropped).
    h.ok("ax create 102 BELLOMAR.BellomarCtrl.1 10 300 300 360")
    for line in ("SetParamIndex i4 -1", "GetParamIndex i4 -1", "SetParamID bstr dsyMgr_gratType"):
        h.ok("ax put 102 %s" % line)

    def linked():
        h.ask("ax put 102 HostName bstr")
        return h.ask("ax get 102 IndexValue i4") != "ok -1"
    wait_for(linked, "the link to the instrument", bound=150)
    h.ok("ax destroy 102")

    for control, progid, left in WIDGETS:
        h.ok("ax create %d %s %d 10 %d 290" % (control, progid, left, left + 200))
    h.idle()
    wait_for(lambda: srv.search("--onlyvisible", "--name", "^axhost$"), "the host's window mapped")
    rects = {control: rect_of(h, control) for control, _, _ in WIDGETS}

    def capture(control):
        h.idle()
        return blocks(read_ppm(srv.xwd()), rects[control])
    want = 4 if MODE == "four" else 2
    for control, progid, _ in WIDGETS:
        try:
            faces = wait_for(lambda: len(capture(control)) == want and capture(control),
                             "%d buttons of %s" % (want, progid), bound=60)
        except SystemExit:
            print("found %s in %s" % (capture(control), rects[control]), flush=True)
            raise
        check([f[4] for f in faces] == ["raised"] * want, "%s starts with nothing pressed: %s" % (progid, faces))
        print("buttons: %s %d" % (progid, len(faces)), flush=True)
    if MODE != "four":
        return

    def click(x, y):
        srv.xdo("mousemove", str(x), str(y), "click", "1")
        h.idle()

    def logged(line):
        return wait_for(lambda: line in h.events(), line + " logged", bound=30)

    # The simple source tabs: the Math tab, then its second button (math 2).
    h.ok("ax clear")
    runs, row = tab_runs(read_ppm(srv.xwd()), rects[TABS])
    check(len(runs) == 3, "three tabs: %s" % runs)
    click((runs[1][0] + runs[1][1]) // 2, row)
    logged("%d TabChange 4" % TABS)
    second = capture(TABS)[1]
    click((second[0] + second[2]) // 2, (second[1] + second[3]) // 2)
    logged("%d ValueChange 5" % TABS)
    wait_for(lambda: [f[4] for f in capture(TABS)] == ["raised", "pressed", "raised", "raised"],
             "the second Math button white", bound=30)
    print("picked: math 2", flush=True)

    # The simple live channel selector: the third channel.
    third = capture(LIVE)[2]
    click((third[0] + third[2]) // 2, (third[1] + third[3]) // 2)
    logged("%d ChannelChange 2" % LIVE)
    wait_for(lambda: [f[4] for f in capture(LIVE)] == ["raised", "raised", "pressed", "raised"],
             "channel 3 pressed", bound=30)
    print("picked: channel 3", flush=True)

    # The simple channel and reference tabs: the Reference tab.
    runs, row = tab_runs(read_ppm(srv.xwd()), rects[TWO_TABS])
    check(len(runs) == 2, "two tabs: %s" % runs)
    click((runs[1][0] + runs[1][1]) // 2, row)
    logged("%d TabChange 8" % TWO_TABS)
    print("shown: reference", flush=True)
    print("events: %s" % h.events(), flush=True)


if __name__ == "__main__":
    sys.exit(main())
