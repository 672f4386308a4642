#!/usr/bin/env python3
"""Screen test of the dialogs: runs the dialog fixture headless (mode "headless")
or on its own Xvfb (mode "xvfb"), types into its test dialog through the test
socket or xdotool, checks the capture (the checked radio button, the chosen combo
text) and what the dialog returned. Every wait has a bound."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "display", "tests"))
from screen_lib import Fixture as _Fixture, check, read_png, read_ppm, run_mode, wait_for  # noqa: E402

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
    the control that has the focus then. The fixture's keyboard hook sees each key
    go down and up once, never the character made of it."""
    for k in ["End", "BackSpace", "BackSpace", "BackSpace", "1", "2", "Tab", "Up", "Tab", "Tab", "b"]:
        up = "key %d up" % VK[k]
        before = fx.lines().count(up)
        hooked = len([l for l in fx.lines() if l.startswith("key ")])
        press(k)
        wait_for(lambda: fx.lines().count(up) > before, "the dialog taking key " + k)
        fx.idle()
        seen = [l for l in fx.lines() if l.startswith("key ")][hooked:]
        check(seen == ["key %d down" % VK[k], up], "the hook saw %s for key %s" % (seen, k))


# A round mark of a radio button: the pixels whose centre lies inside or on the
# ellipse that fits the n x n square.
def disc(n):
    c = n / 2.0
    return {(x, y) for y in range(n) for x in range(n)
            if ((x + 0.5 - c) / c) ** 2 + ((y + 0.5 - c) / c) ** 2 <= 1.0}


def check_radios(px, by_id, origin, checked):
    """The radio buttons 102..104: round 13 x 13 boxes, only the checked one with
    its round 7 x 7 dot."""
    ox, oy = origin
    for wid in (102, 103, 104):
        l, t, r, b = by_id[wid]["rect"]
        x0, y0 = l - ox, t - oy + (b - t - 13) // 2
        ground = px[y0][x0 - 2]
        corners = [px[y0 + dy][x0 + dx] for dx, dy in ((0, 0), (12, 0), (0, 12), (12, 12))]
        check(corners == [ground] * 4, "radio %d: corners %s, not the ground %s" % (wid, corners, ground))
        dot = {(x, y) for y in range(7) for x in range(7) if px[y0 + 3 + y][x0 + 3 + x] == (0, 0, 0)}
        want = disc(7) if wid == checked else set()
        check(dot == want, "radio %d: dot of %d pixels, not %d" % (wid, len(dot), len(want)))
        check(px[y0 + 6][x0 + 6] == ((0, 0, 0) if wid == checked else (255, 255, 255)), "radio %d: centre" % wid)


def check_combo_closed(px, by_id, origin):
    """A closed drop-list combo box is its selection field only: it ends above the
    tab control and leaves the Cancel button below it as the button draws itself
    (no white inside its edge), though its template height reaches past both."""
    ox, oy = origin
    combo, tab, cancel = by_id[106]["rect"], by_id[107]["rect"], by_id[2]["rect"]
    check(combo[3] <= tab[1], "combo box %s reaches into the tab control %s" % (combo, tab))
    l, t, r, b = cancel
    inside = [px[y - oy][x - ox] for y in range(t + 2, b - 2) for x in range(l + 2, r - 2)]
    check(inside.count((255, 255, 255)) == 0, "Cancel covered: %d white pixels" % inside.count((255, 255, 255)))


def check_capture(fx, workdir):
    ws = fx.windows()
    dlg = [w for w in ws if w["text"] == "Test dialog"][0]
    by_id = {w["id"]: w for w in ws if w["cls"] in ("Button", "ComboBox", "Edit", "SysTabControl32")}
    shot = os.path.join(workdir, "dialog.png")
    check(fx.ask("save %s %s" % (dlg["hwnd"], shot)) == "ok", "save")
    px = read_png(shot)
    ox, oy = dlg["rect"][0], dlg["rect"][1]
    check_radios(px, by_id, (ox, oy), 103)
    check_combo_closed(px, by_id, (ox, oy))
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
        fx.idle()
        # On the server's screen: the combo box one line high until its list drops,
        # then the list right below that line.
        ws = fx.windows()
        by_id = {w["id"]: w for w in ws if w["cls"] in ("Button", "ComboBox", "Edit", "SysTabControl32")}
        screen = read_ppm(srv.xwd())
        check_combo_closed(screen, by_id, (0, 0))
        check_radios(screen, by_id, (0, 0), 104)
        combo = by_id[106]["rect"]
        srv.xdo("mousemove", str(combo[0] + 4), str((combo[1] + combo[3]) // 2), "click", "1")
        lists = wait_for(lambda: [w for w in fx.windows() if w["cls"] == "ComboLBox" and w["visible"]], "the list dropped")
        fx.idle()
        screen = read_ppm(srv.xwd())
        l, t, r, b = lists[0]["rect"]
        check(t == combo[3] and (l, r) == (combo[0], combo[2]), "list %s not right below the box %s" % (lists[0]["rect"], combo))
        rows = [screen[y][x] for y in range(t + 1, b - 1) for x in range(l + 1, r - 1)]
        check(rows.count((255, 255, 255)) > len(rows) // 2, "the dropped list not shown on the server")
        srv.xdo("key", "Escape")
        wait_for(lambda: not [w for w in fx.windows() if w["cls"] == "ComboLBox"], "the list closed")
        # The X focus to the dialog's window: a click on its edit box.
        edit = [w for w in fx.windows() if w["id"] == 101][0]["rect"]
        srv.xdo("mousemove", str(edit[0] + 4), str(edit[1] + 4), "click", "1")
        fx.idle()

        def press(k):
            srv.xdo("key", k)
        return press
    run(workdir, {"DISPLAY": srv.display}, xdo_press, "Return", OK)


sys.exit(run_mode(MODE, TMP, "dialog", headless, on_xvfb))
