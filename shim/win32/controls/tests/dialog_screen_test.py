#!/usr/bin/env python3
"""Screen test of the dialogs: runs the dialog fixture headless (mode "headless")
or on its own Xvfb (mode "xvfb"), types into its test dialog through the test
socket or xdotool, checks the capture (the checked radio button, the chosen combo
text) and what the dialog returned. Every wait has a bound."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "display", "tests"))
from screen_lib import Fixture as _Fixture, check, read_png, run_mode, wait_for  # noqa: E402

MODE, FIXTURE, TMP = sys.argv[1], sys.argv[2], sys.argv[3]

VK = {"End": 35, "BackSpace": 8, "Tab": 9, "Up": 38, "Return": 13, "Escape": 27, "1": 49, "2": 50, "b": 66}


class Fixture(_Fixture):
    def __init__(self, workdir, env_extra):
        super().__init__(FIXTURE, workdir, env_extra)

    def result(self):
        return wait_for(lambda: [l for l in self.lines() if l.startswith("result")], "the dialog's result")[0]


def dialog_of(fx):
    def shown():
        ws = fx.windows()
        return [w for w in ws if w["text"] == "Test dialog" and w["visible"]] and ws
    ws = wait_for(shown, "the test dialog")
    fx.idle()
    return ws


def fill_in(fx, press):
    """End, three back-spaces, "12", Tab to the radio group, Up to "Two", two Tabs
    to the combo box, "B". Each key is taken by the dialog's thread (the fixture
    says so) and the queues are idle before the next one, so the next key goes to
    the control that has the focus then."""
    for k in ["End", "BackSpace", "BackSpace", "BackSpace", "1", "2", "Tab", "Up", "Tab", "Tab", "b"]:
        up = "key %d up" % VK[k]
        before = fx.lines().count(up)
        press(k)
        wait_for(lambda: fx.lines().count(up) > before, "the dialog taking key " + k)
        fx.idle()


def check_capture(fx, workdir):
    ws = fx.windows()
    dlg = [w for w in ws if w["text"] == "Test dialog"][0]
    by_id = {w["id"]: w for w in ws if w["cls"] in ("Button", "ComboBox", "Edit")}
    shot = os.path.join(workdir, "dialog.png")
    check(fx.ask("save %s %s" % (dlg["hwnd"], shot)) == "ok", "save")
    px = read_png(shot)
    ox, oy = dlg["rect"][0], dlg["rect"][1]

    def marks(wid):
        # The 7 x 7 dot of a checked radio button inside its 13 x 13 box.
        l, t, r, b = by_id[wid]["rect"]
        top = t - oy + (b - t - 13) // 2
        return sum(1 for y in range(top + 3, top + 10) for x in range(l - ox + 3, l - ox + 10)
                   if px[y][x] == (0, 0, 0))
    check([marks(102), marks(103), marks(104)] == [0, 49, 0], "radio marks %s" % [marks(i) for i in (102, 103, 104)])
    combo = by_id[106]
    check(combo["text"] == "B", "combo text %r" % combo["text"])
    l, t, r, b = combo["rect"]
    field = [px[y][x] for y in range(t - oy, b - oy) for x in range(l - ox, r - ox - 16)]
    # The chosen text, highlighted while the combo box has the focus.
    check(field.count((255, 255, 255)) > 5 and field.count((0, 0, 0)) > 20, "combo field pixels")
    check(by_id[101]["text"] == "12", "edit text %r" % by_id[101]["text"])


def socket_press(fx):
    def press(k):
        if k in ("Return", "Escape"):
            # The dialog closes on the key going down and the program ends: the
            # answers may never come.
            fx.conn.sendall(("key %d down\nkey %d up\n" % (VK[k], VK[k])).encode())
            return
        fx.ask("key %d down" % VK[k])
        fx.ask("key %d up" % VK[k])
    return press


def run(workdir, env, press_for, closing, expected, capture=True):
    with Fixture(workdir, env) as fx:
        dialog_of(fx)
        press = press_for(fx)
        fill_in(fx, press)
        if capture:
            check_capture(fx, workdir)
        press(closing)
        got = fx.result()
        check(got == expected, "result %r, not %r" % (got, expected))


OK = "result 1 text=12 radio=1 check=0 combo=B"
CANCELLED = "result 2 text=old radio=2 check=0 combo=C"


def headless(workdir):
    run(workdir, {}, socket_press, "Return", OK)
    run(tempfile.mkdtemp(prefix="dialog-esc-", dir=TMP), {}, socket_press, "Escape", CANCELLED, capture=False)


def on_xvfb(workdir, srv):
    def xdo_press(fx):
        wait_for(lambda: srv.search("--onlyvisible", "--name", "^Test dialog$"), "the dialog mapped")
        # The X focus to the dialog's window: a click on its edit box.
        edit = [w for w in fx.windows() if w["id"] == 101][0]["rect"]
        srv.xdo("mousemove", str(edit[0] + 4), str(edit[1] + 4), "click", "1")
        fx.idle()

        def press(k):
            srv.xdo("key", k)
        return press
    run(workdir, {"DISPLAY": srv.display}, xdo_press, "Return", OK)


sys.exit(run_mode(MODE, TMP, "dialog", headless, on_xvfb))
