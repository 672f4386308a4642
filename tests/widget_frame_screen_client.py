#!/usr/bin/env python3
"""The widget frame on the booted instrument, on a private Xvfb: the test
container (axhost) shows the fixture widget bound to gpibMgr_address at index
-1 (scalars are read and written at -1 only); an xdotool click steps the value
by one through the services server, the container's log shows ChangeValue with
it, and the xwd capture has the panel background beside the texts. A second
fixture widget shows a panel-like child dialog designed 400 pixels wide placed
into its 600 pixels: the dialog's part at (10, 20, 110, 45) lands at
(15, 30, 165, 67), as the capture shows.
Usage: widget_frame_screen_client.py AXHOST WORKDIR BEFORE  (the environment
carries the test's registry, runtime folder and drives)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shim", "win32", "display", "tests"))
from screen_lib import AxHost, Xvfb, check, read_ppm, summary, wait_for  # noqa: E402

AXHOST, WORKDIR, BEFORE = sys.argv[1], sys.argv[2], int(sys.argv[3])
BACK = (39, 78, 117)       # the widgets' background
PANEL = (17, 34, 51)       # the panel dialog
PART = (228, 228, 228)     # its one part


def main():
    with Xvfb() as srv:
        h = AxHost(AXHOST, WORKDIR, srv.display)
        try:
            run(h, srv)
        finally:
            h.stop()
    return summary()


def run(h, srv):
    check(h.ask("ax create 100 PELLORY.PelloryCtrl.1 20 20 220 80").startswith("ok "), "the widget made")
    for line in ("ax put 100 SetParamIndex i4 -1", "ax put 100 GetParamIndex i4 -1",
                 "ax put 100 SetParamID bstr gpibMgr_address"):
        check(h.ask(line) == "ok", line)
    check(h.ask("ax get 100 Binding bstr") == "ok get - set - listener none", "nothing bound before HostName")

    # HostName binds; until the services server's link is up the value reads empty.
    def bound():
        h.ask("ax put 100 HostName bstr")
        return h.ask("ax get 100 StringValue bstr") != "ok " and h.ask("ax get 100 Value i4")
    got = wait_for(bound, "the widget's value from the instrument", bound=150)
    check(got == "ok %d" % BEFORE, "the widget shows the shell's value %d: %s" % (BEFORE, got))
    check(h.ask("ax get 100 Binding bstr") == "ok get - set 3 listener set", "bound to the set object")
    h.idle()
    wait_for(lambda: srv.search("--onlyvisible", "--name", "^axhost$"), "the host's window mapped")
    widget = [w for w in h.windows() if w["id"] == 100][0]
    l, t, r, b = widget["rect"]

    h.ask("ax clear")
    mark = len(h.lines())
    srv.xdo("mousemove", str((l + r) // 2), str((t + b) // 2), "click", "1")
    want = "100 ChangeValue %d" % (BEFORE + 1)
    wait_for(lambda: want in h.ask("ax events", multi=True), "ChangeValue %d" % (BEFORE + 1), bound=60)
    check(h.ask("ax events", multi=True)[:-1] == [want], "one ChangeValue: %s" % h.ask("ax events", multi=True))
    check(("host event " + want) in h.lines()[mark:], "the log shows " + want)
    check(h.ask("ax get 100 Value i4") == "ok %d" % (BEFORE + 1), "the value stepped by one")
    print("clicked: %s" % want, flush=True)

    def painted():
        h.idle()
        scr = read_ppm(srv.xwd())
        probes = [(l + 2, t + 2), (r - 3, t + 2), (l + 2, b - 3), (r - 3, b - 3), (l + 4, (t + b) // 2)]
        inked = any(scr[y][x] != BACK for y in range(t + 4, b - 4) for x in range(l + 30, r - 30))
        return all(scr[y][x] == BACK for x, y in probes) and inked and scr
    wait_for(painted, "the widget's background beside its texts", bound=30)

    # The panel-like dialog, placed and scaled into 600 pixels.
    check(h.ask("ax create 101 PELLORY.PelloryCtrl.1 20 200 620 400").startswith("ok "), "the second widget made")
    check(h.ask("ax call 101 ShowPanel none") == "ok", "ShowPanel")
    h.idle()
    wins = h.windows()
    panel = [w for w in wins if w["text"] == "panel"]
    part = [w for w in wins if w["text"] == "part"]
    check(len(panel) == 1 and len(part) == 1, "the panel and its part: %s" % wins)
    pl, pt, pr, pb = panel[0]["rect"]
    check((pl, pt, pr, pb) == (20, 200, 620, 400), "the panel over the widget: %s" % panel[0]["rect"])
    ql, qt, qr, qb = part[0]["rect"]
    check((ql - pl, qt - pt, qr - pl, qb - pt) == (15, 30, 165, 67), "the part scaled: %s" % part[0]["rect"])

    def shown():
        h.idle()
        scr = read_ppm(srv.xwd())
        inside = [(ql, qt), (qr - 1, qt), (ql, qb - 1), (qr - 1, qb - 1)]
        outside = [(ql - 1, qt), (qr, qt), (ql, qt - 1), (ql, qb)]
        return (all(scr[y][x] == PART for x, y in inside) and all(scr[y][x] == PANEL for x, y in outside)) and scr
    wait_for(shown, "the part's pixels at (15, 30, 165, 67) of the panel", bound=30)


if __name__ == "__main__":
    sys.exit(main())
