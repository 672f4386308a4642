#!/usr/bin/env python3
"""The group box and the tab widget on a private Xvfb, nothing bound: the test
container (axhost) shows a group box titled "Trigger", a four-tab widget in it
and the container's widget-like fixture control on the tab page. The xwd capture shows the box's frame
interrupted by " Trigger " and the tabs and the fixture above the box; an
xdotool click on the third tab logs its event with 2 and frames that tab in the
focus colour, the Left key then logs 1, and a click on the fixture its Click.
The host names every first event of its controls ChangeValue: for the tab
widget that is TabChange.
Usage: simple_frame_screen_client.py AXHOST WORKDIR  (the environment carries
the test's registry and runtime folder)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shim", "win32", "display", "tests"))
from screen_lib import AxHost, Xvfb, check, read_ppm, summary, wait_for  # noqa: E402

AXHOST, WORKDIR = sys.argv[1], sys.argv[2]
FRAME = (125, 162, 197)      # the box's frame; the tabs' highlight
TITLE = (228, 228, 228)
TITLE_BACK = (39, 78, 117)   # behind the title; also the selected tab and the page
UNSELECTED = (54, 108, 161)
WHITE = (255, 255, 255)
FOCUS = (116, 195, 242)
FIXTURE = (0, 255, 0)

BOX = (20, 20, 420, 300)
TABS = (40, 70, 400, 280)
ON_PAGE = (120, 170, 260, 210)


def main():
    with Xvfb() as srv:
        h = AxHost(AXHOST, WORKDIR, srv.display)
        try:
            run(h, srv)
        finally:
            h.stop()
    return summary()


def runs(row, x0, x1, colours, least):
    """The runs [start, end) of pixels in colours along row within [x0, x1), at least least long."""
    out, start = [], None
    for x in range(x0, x1 + 1):
        inside = x < x1 and row[x] in colours
        if inside and start is None:
            start = x
        elif not inside and start is not None:
            if x - start >= least:
                out.append((start, x))
            start = None
    return out


def tab_row(scr):
    """The rows of the tab strip that cross four tabs (one selected, three not):
    (the middle one, the selected run, the unselected runs there)."""
    l, t, r, b = TABS
    found = []
    for y in range(t, min(t + 80, b)):
        row = scr[y]
        unselected = runs(row, l, r, (UNSELECTED, WHITE), 6)
        selected = runs(row, l, r, (TITLE_BACK, WHITE), 6)
        if len(unselected) == 3 and len(selected) == 1 and selected[0][1] <= r - 10:
            found.append((y, selected, unselected))
    return found and found[len(found) // 2]


def run(h, srv):
    # The host paints between its commands: what lies on top is made first (a later
    # sibling lies below the earlier ones), the box last, behind them all.
    for line in ("ax create 102 QUORREL.QuorrelCtrl.1 %d %d %d %d" % ON_PAGE,
                 "ax create 101 NORVIQUE.NorviqueCtrl.1 %d %d %d %d" % TABS,
                 "ax create 100 KELDERMANE.KeldermaneCtrl.1 %d %d %d %d" % BOX):
        check(h.ask(line).startswith("ok "), line)
    for line in ("ax put 101 TabCount i4 4", "ax put 102 Caption bstr Fixture",
                 "ax put 102 BackColor i4 %d" % (FIXTURE[0] | FIXTURE[1] << 8 | FIXTURE[2] << 16),
                 "ax put 100 Text bstr Trigger"):
        check(h.ask(line) == "ok", line)
    check(h.ask("ax get 101 TabCount i4") == "ok 4", "four tabs")
    h.idle()
    wait_for(lambda: srv.search("--onlyvisible", "--name", "^axhost$"), "the host's window mapped")

    bl, bt, br, bb = BOX

    def framed():
        h.idle()
        scr = read_ppm(srv.xwd())
        # The frame's top line: the first frame-coloured row of the box's left edge.
        line = next((y for y in range(bt, bt + 40) if scr[y][bl] == FRAME), None)
        if line is None:
            return None
        left = all(scr[y][bl] == FRAME for y in range(line, bb))
        right = all(scr[y][br - 1] == FRAME for y in range(line, bb))
        bottom = all(scr[bb - 1][x] == FRAME for x in range(bl, br))
        top = scr[line]
        centre = (bl + br) // 2
        gap = [x for x in range(bl, br) if top[x] != FRAME]
        # one gap, centred, on the title's background, with title ink above or below the line
        one = gap and gap == list(range(gap[0], gap[-1] + 1)) and abs((gap[0] + gap[-1] + 1) // 2 - centre) <= 2
        back = one and all(top[x] in (TITLE_BACK, TITLE) for x in gap) and top[gap[0]] == TITLE_BACK
        ink = one and any(scr[y][x] == TITLE for y in range(bt, line + 12) for x in gap)
        return (left and right and bottom and one and back and ink) and (scr, line, gap)
    scr, line, gap = wait_for(framed, "the box's frame broken by its title", bound=30)
    print("frame line at %d, title gap %d..%d" % (line, gap[0], gap[-1]), flush=True)
    # " Trigger " in the caption face (Liberation Sans Narrow Bold at 12 pixels) is
    # 38.8 pixels wide by PIL's measure of the face file.
    check(len(gap) >= 38, "the gap holds \" Trigger \": %d pixels" % len(gap))

    # The tabs and the fixture above the box.
    found = wait_for(lambda: tab_row(read_ppm(srv.xwd())), "four tabs on the screen", bound=30)
    y, selected, unselected = found
    print("tab row %d: selected %s, unselected %s" % (y, selected, unselected), flush=True)
    check(selected[0][0] < unselected[0][0], "tab 0 selected, left of the others: %s %s" % (selected, unselected))
    fl, ft, fr, fb = ON_PAGE
    scr = read_ppm(srv.xwd())
    corners = [(fl + 1, ft + 1), (fr - 2, ft + 1), (fl + 1, fb - 2), (fr - 2, fb - 2)]
    check(all(scr[py][px] == FIXTURE for px, py in corners), "the fixture on the page: %s" %
          [scr[py][px] for px, py in corners])
    check(scr[ft - 3][fl + 1] == TITLE_BACK, "the page around the fixture: %s" % (scr[ft - 3][fl + 1],))

    # A click on the third tab.
    third = unselected[1]
    h.ask("ax clear")
    srv.xdo("mousemove", str((third[0] + third[1]) // 2), str(y), "click", "1")
    want = "101 ChangeValue 2"
    wait_for(lambda: want in h.events(), "TabChange(2)", bound=60)
    check(h.events() == [want], "one TabChange(2): %s" % h.events())
    check("host event " + want in h.lines(), "the log shows TabChange(2)")
    print("clicked the third tab: TabChange(2)", flush=True)
    check(h.ask("ax get 101 CurrentTab i4") == "ok 2", "tab 2 current")

    def focus_framed():
        h.idle()
        s = read_ppm(srv.xwd())
        _, t, _, _ = TABS
        band = [s[yy][x] for yy in range(t, t + 60) for x in range(third[0] - 2, third[1] + 2)]
        return FOCUS in band and s[y][third[0] + 3] == TITLE_BACK and s
    wait_for(focus_framed, "the third tab selected and framed in the focus colour", bound=30)

    h.ask("ax clear")
    srv.xdo("key", "Left")
    want = "101 ChangeValue 1"
    wait_for(lambda: want in h.events(), "TabChange(1)", bound=60)
    check(h.events() == [want], "one TabChange(1): %s" % h.events())
    check(h.ask("ax get 101 CurrentTab i4") == "ok 1", "tab 1 current")
    print("Left: TabChange(1)", flush=True)

    h.ask("ax clear")
    srv.xdo("mousemove", str(fl + 6), str(ft + 6), "click", "1")
    wait_for(lambda: "102 Click" in h.events(), "the fixture's Click", bound=60)
    check(h.events() == ["102 Click"], "only the fixture's Click: %s" % h.events())
    print("clicked the fixture: Click", flush=True)


if __name__ == "__main__":
    sys.exit(main())
