#!/usr/bin/env python3
"""The drop-down widgets on the booted instrument, on a private Xvfb: the test
container (axhost) shows an enumeration drop-down bound to dsyMgr_gratType at
index -1; an xdotool click on its box opens the list as a window of its own
directly below the box (rows on the list colour, the current one lit with white
text); a click on the third row sets the instrument to the third enumerator,
which the kernel shell shows (the test script checks it); space, Down and Enter
from the keyboard pick the fourth. A simple drop-down filled by AddString picks
"B" by a click and reports SelChange 1.
Usage: drop_down_widgets_screen_client.py AXHOST WORKDIR  (the environment
carries the test's registry, runtime folder and drives)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shim", "win32", "display", "tests"))
from screen_lib import AxHost, Xvfb, check, read_ppm, summary, wait_for  # noqa: E402

AXHOST, WORKDIR = sys.argv[1], sys.argv[2]
LIST = (54, 108, 161)      # the list's ground (the edit colour)
WHITE = (255, 255, 255)
SIMPLE_BOX = (54, 108, 161)


def box_of(scr, l, t, r, b):
    """The box of a drop-down widget in the capture: the rows and columns of its fill."""
    x = (l + r) // 2 - 10
    ys = [y for y in range(t, b) if scr[y][x] == LIST]
    y = (ys[0] + ys[-1]) // 2
    xs = [xx for xx in range(l, r) if scr[y][xx] == LIST]
    return xs[0] - 1, ys[0] - 1, xs[-1] + 2, ys[-1] + 2   # with the one-pixel border


def main():
    with Xvfb() as srv:
        h = AxHost(AXHOST, WORKDIR, srv.display)
        try:
            run(h, srv)
        finally:
            h.stop()
    return summary()


def run(h, srv):
    check(h.ask("ax create 100 RULMANTH.RulmanthCtrl.1 20 20 220 90").startswith("ok "), "the drop-down made")
    for line in ("ax put 100 SetParamIndex i4 -1", "ax put 100 CaptionStyle i4 2", "ax put 100 Caption bstr Grat",
                 "ax put 100 SetParamID bstr dsyMgr_gratType"):
        check(h.ask(line) == "ok", line)

    def bound():
        h.ask("ax put 100 HostName bstr")
        n = h.ask("ax get 100 EnumStringCount i4")
        return n.startswith("ok ") and int(n.split()[1]) >= 4 and n
    count = int(wait_for(bound, "the offered graticules", bound=150).split()[1])
    texts = [h.ask("ax call 100 #20 bstr i4:%d" % i)[3:] for i in range(count)]
    print("entries: %s" % "|".join(texts), flush=True)
    h.idle()
    wait_for(lambda: srv.search("--onlyvisible", "--name", "^axhost$"), "the host's window mapped")
    widget = [w for w in h.windows() if w["id"] == 100][0]
    l, t, r, b = widget["rect"]
    tops = {w["hwnd"] for w in h.windows()}
    scr = read_ppm(srv.xwd())
    bl, bt, br, bb = box_of(scr, l, t, r, b)

    h.ask("ax clear")
    srv.xdo("mousemove", str((bl + br) // 2), str((bt + bb) // 2), "click", "1")
    h.idle()
    new = [w for w in h.windows() if w["hwnd"] not in tops and w["id"] == 0]
    check(len(new) == 1, "one window of its own: %s" % new)
    ll, lt, lr, lb = new[0]["rect"]
    check((ll, lt) == (bl, bb), "directly below the box %s: %s" % ((bl, bt, br, bb), new[0]["rect"]))
    row = bb - bt

    def listed():
        h.idle()
        s = read_ppm(srv.xwd())
        ground = sum(s[y][x] == LIST for y in range(lt, lb) for x in range(ll, lr))
        return ground > (lr - ll) * (lb - lt) // 3 and s
    s = wait_for(listed, "the list's rows on their colour", bound=30)
    current = int(h.ask("ax get 100 EnumIndex i4").split()[1])
    print("start: %d" % current, flush=True)
    if 0 <= current < (lb - lt) // row:
        lit = any(s[y][x] == WHITE for y in range(lt + current * row, lt + (current + 1) * row - 2)
                  for x in range(ll + 2, lr - 3))
        check(lit, "the current row %d has white text" % current)

    srv.xdo("mousemove", str((ll + lr) // 2), str(lt + 2 * row + row // 2), "click", "1")
    # The container logs an event of dispatch id 1 with a long as "ChangeValue": here ChangeEnumIndex.
    wait_for(lambda: "100 ChangeValue 2" in h.ask("ax events", multi=True), "ChangeEnumIndex 2", bound=60)
    check(h.ask("ax get 100 StringValue bstr") == "ok " + texts[2], "the box shows " + texts[2])
    print("picked: 2 %s" % texts[2], flush=True)

    h.ask("ax clear")
    for k in ("space", "Down", "Return"):
        srv.xdo("key", k)
        h.idle()
    wait_for(lambda: "100 ChangeValue 3" in h.ask("ax events", multi=True), "ChangeEnumIndex 3", bound=60)
    check(h.ask("ax get 100 StringValue bstr") == "ok " + texts[3], "the box shows " + texts[3])
    print("keyed: 3 %s" % texts[3], flush=True)

    # The simple drop-down, filled by its host.
    check(h.ask("ax create 101 Ebrandel.EbrandelCtrl.1 300 20 500 90").startswith("ok "), "the simple drop-down made")
    for s_ in ("A", "B"):
        check(h.ask("ax call 101 AddString i4 bstr:%s" % s_) == "ok 0", "AddString " + s_)
    h.ask("ax clear")
    h.idle()
    simple = [w for w in h.windows() if w["id"] == 101][0]
    sl, st, sr, sb = simple["rect"]
    tops = {w["hwnd"] for w in h.windows()}
    s = read_ppm(srv.xwd())
    xl, xt, xr, xb = box_of(s, sl, st, sr, sb)
    srv.xdo("mousemove", str((xl + xr) // 2), str((xt + xb) // 2), "click", "1")
    h.idle()
    new = [w for w in h.windows() if w["hwnd"] not in tops and w["id"] == 0]
    check(len(new) == 1, "the simple list: %s" % new)
    el, et, er, eb = new[0]["rect"]
    check(eb - et == 2 * (xb - xt), "two rows: %s" % new[0]["rect"])
    srv.xdo("mousemove", str((el + er) // 2), str(et + (xb - xt) + (xb - xt) // 2), "click", "1")
    wait_for(lambda: "101 ChangeValue 1" in h.ask("ax events", multi=True), "SelChange 1", bound=60)
    check(h.ask("ax get 101 CurrentIndexValue i4") == "ok 1", "B selected")
    print("simple: SelChange 1", flush=True)


if __name__ == "__main__":
    sys.exit(main())
