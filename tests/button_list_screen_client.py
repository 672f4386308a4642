#!/usr/bin/env python3
"""The enumeration button list on the booted instrument, on a private Xvfb: the
test container (axhost) holds a button list in its first render style bound to
dsyMgr_gratType at index -1, in a control one button row high, so every entry
sits in one row. The buttons are found in an xwd capture as runs of columns of
face colour; an xdotool click on the fourth must set the instrument to the
fourth enumerator of the list the widget shows (the kernel shell's value, asked
of the test script through query/answer files), and the capture must then show
that face white (255, 255, 255) and the others grey (192, 192, 192).
Usage: button_list_screen_client.py AXHOST WORKDIR DBDEF"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shim", "win32", "display", "tests"))
from enum_buttons_screen_client import definition, shell_value  # noqa: E402
from screen_lib import AxHost, Xvfb, check, read_ppm, summary, wait_for  # noqa: E402

PRESSED = (255, 255, 255)
RELEASED = (192, 192, 192)
WIDGET = 300


def value_now(h, widget, param):
    """The list's Value and the instrument's value of PARAM, read at once: once the
    list shows the instrument's change, its value is that change's."""
    return h.ask("ax get %d Value i4" % widget)[3:], shell_value(param)


def buttons(scr, rect):
    """The faces in rect, left to right: (left, right, look) of each run of
    columns holding many face pixels; a run is pressed when it is mostly white
    (the white left border of a released face is one column of a grey run)."""
    l, t, r, b = rect
    runs, start, white, grey = [], None, 0, 0
    for x in range(l, r + 1):
        col = [scr[y][x] for y in range(t, b)] if x < r else []
        w, g = col.count(PRESSED), col.count(RELEASED)
        if w + g > 10:
            if start is None:
                start, white, grey = x, 0, 0
            white, grey = white + w, grey + g
        elif start is not None:
            if x - start > 4:
                runs.append((start, x, "pressed" if white > grey else "released"))
            start = None
    return runs


def main():
    with Xvfb() as srv:
        h = AxHost(sys.argv[1], sys.argv[2], srv.display)
        try:
            run(h, srv)
        finally:
            h.stop()
    return summary()


def run(h, srv):
    ids, grat = definition()
    check(len(grat) >= 4, "the grid types from the definition: %s" % grat)
    h.ok("ax create %d BELLOMAR.BellomarCtrl.1 10 20 620 90" % WIDGET)
    for line in ("RenderStyle i4 0", "ShowCaption bool 0", "SetParamIndex i4 -1", "GetParamIndex i4 -1",
                 "SetParamID bstr dsyMgr_gratType"):
        h.ok("ax put %d %s" % (WIDGET, line))

    def bound():
        h.ask("ax put %d HostName bstr" % WIDGET)
        return h.ask("ax get %d IndexValue i4" % WIDGET) != "ok -1"
    wait_for(bound, "the list's value from the instrument", bound=150)
    h.idle()
    wait_for(lambda: srv.search("--onlyvisible", "--name", "^axhost$"), "the host's window mapped")
    rect = [w["rect"] for w in h.windows() if w["id"] == WIDGET][0]

    def faces():
        h.idle()
        return buttons(read_ppm(srv.xwd()), rect)
    runs = wait_for(lambda: len(faces()) >= 4 and faces(), "four faces in the capture")
    check(len(runs) >= 4, "the faces: %s" % runs)
    print("faces %s in %s, index %s" % (runs, rect, h.ask("ax get %d IndexValue i4" % WIDGET)), flush=True)
    left, right, _ = runs[3]
    scr = read_ppm(srv.xwd())
    ys = [y for y in range(rect[1], rect[3]) for x in range(left, right) if scr[y][x] in (PRESSED, RELEASED)]
    y = (min(ys) + max(ys)) // 2
    # The widget's fourth entry, by its own list: its enumerator is what the instrument must show.
    srv.xdo("mousemove", str((left + right) // 2), str(y), "click", "1")
    wait_for(lambda: h.ask("ax get %d IndexValue i4" % WIDGET) == "ok 3", "the list at its fourth entry", bound=60)
    value, got = value_now(h, WIDGET, "dsyMgr_gratType")
    check(value.lstrip("-").isdigit() and got == "value enumerator 0x%08x" % int(value),
          "the shell shows the fourth entry %s: %s" % (value, got))
    check(value.lstrip("-").isdigit() and int(value) in ids.values(),
          "the fourth entry is an enumerator of the definition: %s" % value)

    def looks():
        return [k for _, _, k in faces()]
    want = ["released"] * len(runs)
    want[3] = "pressed"
    try:
        wait_for(lambda: looks() == want, "only the fourth face white", bound=30)
    except SystemExit:
        pass
    check(looks() == want, "the faces after the click: %s" % looks())
    print("picked: fourth of %d, %s" % (len(runs), got), flush=True)


if __name__ == "__main__":
    sys.exit(main())
