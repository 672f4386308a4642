#!/usr/bin/env python3
"""The four push-button widgets on a private Xvfb, nothing bound: the test
container (axhost) shows a simple button "Zoom" with its picture, a push-push
button, a latching bar button with ID 7 and the operator buttons. A press on
the simple button, a move off the control and a release log one Click; two
clicks on the push-push button show its down look (white) and then its up look;
a click on the bar button logs ButtonPush(0) and the host window's
"LunvarrowPressMessage" (0, 7); a click on the third operator button logs
ButtonClick(2) and the capture shows that button's face changed to its selected
icon while the others stay. The host names every first event of its controls
ChangeValue.
Usage: push_buttons_screen_client.py AXHOST WORKDIR  (the environment carries
the test's registry and runtime folder)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shim", "win32", "display", "tests"))
from screen_lib import AxHost, Xvfb, check, read_ppm, summary, wait_for  # noqa: E402

AXHOST, WORKDIR = sys.argv[1], sys.argv[2]
WHITE = (255, 255, 255)
BLUE_UP = (54, 108, 161)

SIMPLE = (20, 20, 140, 80)
PUSH = (200, 20, 300, 50)
BAR = (20, 120, 180, 160)
OPS = (300, 100, 375, 230)


def main():
    with Xvfb() as srv:
        h = AxHost(AXHOST, WORKDIR, srv.display)
        try:
            run(h, srv)
        finally:
            h.stop()
    return summary()


def run(h, srv):
    for line in ("ax create 100 IVRANDOR.IvrandorCtrl.1 %d %d %d %d" % SIMPLE,
                 "ax create 101 JESSAMEL.JessamelCtrl.1 %d %d %d %d" % PUSH,
                 "ax create 102 LUNVARROW.LunvarrowCtrl.1 %d %d %d %d" % BAR,
                 "ax create 103 JOSTRAVEL.JostravelCtrl.1 %d %d %d %d" % OPS):
        check(h.ask(line).startswith("ok "), line)
    for line in ("ax put 100 Text bstr Zoom", "ax put 100 RenderMode i4 2", "ax put 100 RenderImage i4 1",
                 "ax put 101 Type i4 1", "ax put 101 Text bstr Hold",
                 "ax put 102 Momentary bool 0", "ax put 102 ID i4 7", "ax put 102 Caption bstr Bar"):
        check(h.ask(line) == "ok", line)
    h.idle()
    wait_for(lambda: srv.search("--onlyvisible", "--name", "^axhost$"), "the host's window mapped")

    def shot():
        h.idle()
        return read_ppm(srv.xwd())

    # The simple button: pressed on its face, moved off the control, released there.
    l, t, r, b = SIMPLE
    wait_for(lambda: BLUE_UP in shot()[t + 6][l:r] or None, "the simple button's blue face", bound=30)
    h.ask("ax clear")
    srv.xdo("mousemove", str((l + r) // 2), str(t + 6), "mousedown", "1")
    srv.xdo("mousemove", "500", "400")
    srv.xdo("mouseup", "1")
    wait_for(lambda: "100 Click" in h.events(), "the simple button's Click", bound=60)
    h.idle()
    check(h.events() == ["100 Click"], "one Click: %s" % h.events())
    print("simple button: pressed, moved off, released: Click", flush=True)

    # The push-push button: down look after the first click, up look after the second.
    l, t, r, b = PUSH
    for want, what in ((WHITE, "down"), (BLUE_UP, "up")):
        # A click elsewhere first, so that the second is no double click (which the button does not take).
        srv.xdo("mousemove", "600", "450", "click", "1")
        srv.xdo("mousemove", str((l + r) // 2), str((t + b) // 2), "click", "1")
        wait_for(lambda: shot()[t + 4][l + 4] == want or None, "the push-push button's %s look" % what, bound=30)
        print("push-push button %s" % what, flush=True)

    # The latching bar button.
    l, t, r, b = BAR
    h.ask("ax clear")
    srv.xdo("mousemove", str((l + r) // 2), str((t + b) // 2), "click", "1")
    wait_for(lambda: "102 ChangeValue 0" in h.events(), "ButtonPush(0)", bound=60)
    wait_for(lambda: "host message LunvarrowPressMessage 0 7" in h.lines(), "the press message (0, 7)", bound=30)
    check(h.ask("ax get 102 stateUp i4") == "ok 0", "latched down")
    print("bar button: ButtonPush(0) and the press message (0, 7)", flush=True)

    # The third operator button: (54, 84, 78, 108) in the control.
    l, t, r, b = OPS
    before = shot()
    inside = lambda s, i: [s[y][x] for y in range(t + 26 + 30 * i, t + 46 + 30 * i) for x in range(l + 56, l + 76)]
    h.ask("ax clear")
    srv.xdo("mousemove", str(l + 66), str(t + 96), "click", "1")
    wait_for(lambda: "103 ChangeValue 2" in h.events(), "ButtonClick(2)", bound=60)
    after = wait_for(lambda: (lambda s: inside(s, 2) != inside(before, 2) and s)(shot()), "the third button's selected icon",
                     bound=30)
    for i in (0, 1, 3):
        check(inside(after, i) == inside(before, i), "button %d unchanged" % i)
    check(after[t + 84][l + 60] == WHITE and after[t + 107][l + 60] == (0, 0, 0), "the third button's raised frame")
    print("operator buttons: ButtonClick(2), the third button selected", flush=True)


if __name__ == "__main__":
    sys.exit(main())
