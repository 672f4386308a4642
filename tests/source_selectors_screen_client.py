#!/usr/bin/env python3
"""The source selectors on the booted instrument, on a private Xvfb: the test
container (axhost) holds source tabs (control 100) bound to mask_copySource and a
live channel selector (control 101) bound to trigMgr_delaySource, both at index
-1. The buttons are found in xwd captures as blocks of face colour: pressed white
(255, 255, 255), raised (192, 192, 192, or the released picture's 191) and,
washed, their grey by v = min(255, 154 + 101 Y / 255); the tabs as the runs of
light tab face (125, 162, 197) beside the dark shown tab (54, 108, 161) along
the card's top. Only waveforms that are on are offered: the test script switches
math 2 (with an expression) and channel 2 on and off, and answers the kernel
shell's values (files query and answer).
Usage: source_selectors_screen_client.py AXHOST WORKDIR DBDEF"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shim", "win32", "display", "tests"))
from enum_buttons_screen_client import definition  # noqa: E402
from screen_lib import AxHost, Xvfb, check, read_ppm, summary, wait_for  # noqa: E402

WORKDIR = sys.argv[2]
PRESSED = (255, 255, 255)
RAISED = (192, 192, 192)
PICTURE = (191, 191, 191)   # the source tabs' released pictures


def washed(c):
    y = (299 * c[0] + 587 * c[1] + 114 * c[2]) // 1000
    return tuple([min(255, 154 + (y * 101) // 255)] * 3)


GREYED, GREYED_PICTURE = washed(RAISED), washed(PICTURE)
LIGHT_TAB = (125, 162, 197)
SHOWN_TAB = (54, 108, 161)
TABS, LIVE = 100, 101


def script(request):
    """Asks the test script (a shell value or a switch) and returns its answer."""
    answer = os.path.join(WORKDIR, "answer")
    if os.path.exists(answer):
        os.remove(answer)
    with open(os.path.join(WORKDIR, "query.tmp"), "w") as f:
        f.write(request + "\n")
    os.rename(os.path.join(WORKDIR, "query.tmp"), os.path.join(WORKDIR, "query"))
    wait_for(lambda: os.path.exists(answer), "the script's answer to " + request, bound=90)
    time.sleep(0.05)
    return open(answer).read().strip()


def blocks(scr, rect):
    """The button faces in rect: (left, top, right, bottom, look) of each block of
    face colours, top to bottom, left to right; its look is its commonest face colour."""
    l, t, r, b = rect
    looks = {PRESSED: "pressed", RAISED: "raised", PICTURE: "raised", GREYED: "grey", GREYED_PICTURE: "grey"}

    def runs(values, least):
        out, start = [], None
        for i, v in enumerate(values + [0]):
            if v > least and start is None:
                start = i
            elif v <= least and start is not None:
                if i - start > 8:
                    out.append((start, i))
                start = None
        return out
    out = []
    rows = [sum(1 for x in range(l, r) if scr[y][x] in looks) for y in range(t, b)]
    for top, bottom in runs(rows, 8):
        top, bottom = top + t, bottom + t
        cols = [sum(1 for y in range(top, bottom) if scr[y][x] in looks) for x in range(l, r)]
        for left, right in runs(cols, (bottom - top) // 3):
            left, right = left + l, right + l
            count = {}
            for y in range(top, bottom):
                for x in range(left, right):
                    k = looks.get(scr[y][x])
                    if k:
                        count[k] = count.get(k, 0) + 1
            out.append((left, top, right, bottom, max(count, key=count.get)))
    return out


def tab_runs(scr, rect):
    """The three tabs' light top edges (left, right) along the card's first row, and
    a row inside their faces a few pixels below."""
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


def shown_tab(scr, rect):
    """The tab whose face is dark (0 Ch, 1 Math, 2 Ref), or None."""
    runs, row = tab_runs(scr, rect)
    dark = [i for i, (a, z) in enumerate(runs) if scr[row][(a + z) // 2] == SHOWN_TAB]
    return dark[0] if len(runs) == 3 and len(dark) == 1 else None


def main():
    with Xvfb() as srv:
        h = AxHost(sys.argv[1], sys.argv[2], srv.display)
        try:
            run(h, srv)
        finally:
            h.stop()
    return summary()


def rect_of(h, control):
    return [w["rect"] for w in h.windows() if w["id"] == control][0]


def run(h, srv):
    ids, _ = definition()
    ch = [ids["WFMch%d" % i] for i in range(1, 5)]
    math2 = ids["WFMmath2"]
    check(math2 == 0x488004, "the definition's WFMmath2: %#x" % math2)

    # The selectors ask the model once, at creation: the link is up first, as a
    # program has it before it opens panels (a button list bound, then dropped).
    h.ok("ax create 102 BELLOMAR.BellomarCtrl.1 10 300 300 360")
    for line in ("SetParamIndex i4 -1", "GetParamIndex i4 -1", "SetParamID bstr dsyMgr_gratType"):
        h.ok("ax put 102 %s" % line)

    def linked():
        h.ask("ax put 102 HostName bstr")
        return h.ask("ax get 102 IndexValue i4") != "ok -1"
    wait_for(linked, "the link to the instrument", bound=150)
    h.ok("ax destroy 102")

    h.ok("ax create %d NERROWIND.NerrowindCtrl.1 10 10 230 290" % TABS)
    h.ok("ax create %d EVRENMOOR.EvrenmoorCtrl.1 250 10 470 290" % LIVE)
    for c, param in ((TABS, "mask_copySource"), (LIVE, "trigMgr_delaySource")):
        h.ok("ax put %d SetParamIndex i4 -1" % c)
        h.ok("ax put %d SetParamID bstr %s" % (c, param))

    def bound():
        h.ask("ax put %d HostName bstr" % TABS)
        return any(e.startswith("%d ChangeValue" % TABS) for e in h.events())
    wait_for(bound, "the source tabs' value from the instrument", bound=60)
    h.ok("ax put %d HostName bstr" % LIVE)
    h.idle()
    wait_for(lambda: srv.search("--onlyvisible", "--name", "^axhost$"), "the host's window mapped")
    tabs, live = rect_of(h, TABS), rect_of(h, LIVE)

    def capture(rect):
        h.idle()
        return blocks(read_ppm(srv.xwd()), rect)
    try:
        faces = wait_for(lambda: len(capture(tabs)) == 4 and capture(tabs), "four source buttons")
    except SystemExit:
        print("found %s in %s" % (capture(tabs), tabs), flush=True)
        raise
    print("tabs: %s in %s" % (faces, tabs), flush=True)
    # After boot only channel 1 is on: the others are not offered.
    check([f[4] for f in faces] == ["pressed", "grey", "grey", "grey"], "after boot channel 1 pressed: %s" % faces)
    before = script("value mask_copySource")
    check(before == "value enumerator 0x%08x" % ch[0], "the copy source after boot: %s" % before)

    # The Math tab: its page with no button pressed, the instrument unchanged.
    scr = read_ppm(srv.xwd())
    check(shown_tab(scr, tabs) == 0, "the Ch tab shown after boot")
    runs, row = tab_runs(scr, tabs)
    h.ok("ax clear")
    srv.xdo("mousemove", str((runs[1][0] + runs[1][1]) // 2), str(row), "click", "1")
    wait_for(lambda: h.idle() or shown_tab(read_ppm(srv.xwd()), tabs) == 1, "the Math tab shown", bound=30)
    faces = capture(tabs)
    print("math page: %s" % faces, flush=True)
    check(len(faces) == 4 and "pressed" not in [f[4] for f in faces], "the Math page has no button pressed: %s" % faces)
    check(script("value mask_copySource") == before, "the Math tab wrote nothing")
    check(not any("ChangeValue" in e for e in h.events()), "no ChangeValue for a tab: %s" % h.events())

    # Only waveforms that are on are offered: math 2 switched on, its button raised
    # (the change notification refreshes the mask); a click sets ENUM_WFMmath2 and
    # shows that button white.
    check(script("waveform 5 on") == "done", "math 2 switched on")
    faces = wait_for(lambda: [f[4] for f in capture(tabs)] == ["grey", "raised", "grey", "grey"] and capture(tabs),
                     "math 2 offered", bound=30)
    second = faces[1]
    srv.xdo("mousemove", str((second[0] + second[2]) // 2), str((second[1] + second[3]) // 2), "click", "1")
    want = "value enumerator 0x%08x" % math2
    wait_for(lambda: script("value mask_copySource") == want, "the copy source at WFMmath2", bound=60)
    wait_for(lambda: [f[4] for f in capture(tabs)] == ["grey", "pressed", "grey", "grey"], "the second Math button white",
             bound=30)
    check("%d ChangeValue 5" % TABS in h.events(), "ChangeValue 5 logged: %s" % h.events())
    print("picked: WFMmath2 %s" % want, flush=True)

    # Channel 2 on, then off again: after WindowStatusNotify(1) its button on the Ch page is grey.
    runs, row = tab_runs(read_ppm(srv.xwd()), tabs)
    check(len(runs) == 3, "three tabs: %s" % runs)
    srv.xdo("mousemove", str((runs[0][0] + runs[0][1]) // 2), str(row), "click", "1")
    wait_for(lambda: h.idle() or shown_tab(read_ppm(srv.xwd()), tabs) == 0, "the Ch tab shown", bound=30)
    check(script("waveform 1 on") == "done", "channel 2 switched on")
    wait_for(lambda: [f[4] for f in capture(tabs)][:2] == ["raised", "raised"], "channel 2 offered", bound=30)
    check(script("waveform 1 off") == "done", "channel 2 switched off")
    h.ok("ax call %d WindowStatusNotify none i4:1" % TABS)
    # It shows the value's tab again (Math): back to the Ch page.
    wait_for(lambda: h.idle() or shown_tab(read_ppm(srv.xwd()), tabs) == 1, "the value's Math tab shown", bound=30)
    runs, row = tab_runs(read_ppm(srv.xwd()), tabs)
    srv.xdo("mousemove", str((runs[0][0] + runs[0][1]) // 2), str(row), "click", "1")
    wait_for(lambda: h.idle() or shown_tab(read_ppm(srv.xwd()), tabs) == 0, "the Ch tab shown again", bound=30)
    faces = wait_for(lambda: [f[4] for f in capture(tabs)][:2] == ["raised", "grey"] and capture(tabs),
                     "channel 2 grey on the Ch page", bound=30)
    grey = faces[1]
    srv.xdo("mousemove", str((grey[0] + grey[2]) // 2), str((grey[1] + grey[3]) // 2), "click", "1")
    h.idle()
    check(script("value mask_copySource") == want, "the grey channel 2 set nothing")
    print("greyed: channel 2", flush=True)

    # The live channel selector: channel 3 set and pressed, ChangeValue(2) logged.
    faces = wait_for(lambda: len(capture(live)) == 4 and capture(live), "four channel buttons")
    print("live: %s in %s" % (faces, live), flush=True)
    h.ok("ax clear")
    third = faces[2]
    srv.xdo("mousemove", str((third[0] + third[2]) // 2), str((third[1] + third[3]) // 2), "click", "1")
    want = "value enumerator 0x%08x" % ch[2]
    wait_for(lambda: script("value trigMgr_delaySource") == want, "the delay source at WFMch3", bound=60)
    wait_for(lambda: [f[4] for f in capture(live)][2] == "pressed", "channel 3 pressed", bound=30)
    check("%d ChangeValue 2" % LIVE in h.events(), "ChangeValue 2 logged: %s" % h.events())
    print("picked: WFMch3 %s" % want, flush=True)


if __name__ == "__main__":
    sys.exit(main())
