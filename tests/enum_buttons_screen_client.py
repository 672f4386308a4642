#!/usr/bin/env python3
"""The enumeration buttons on the booted instrument, on a private Xvfb: the test
container (axhost) holds a toggle bound to dsyMgr_dateTimeState, three select
buttons on dsyMgr_gratType for its first three enumerators and an enumeration
control on the same parameter, every binding at index -1. xdotool clicks step
the toggle (ON -> OFF -> ON, the instrument's step wrapping) and pick the
select buttons; the kernel shell's value is asked of the test script through
query/answer files, and the xwd captures show the faces: pressed white
(255, 255, 255), released grey (192, 192, 192). The enumeration control leaves
no trace on the screen, and the log shows its ChangeEnumIndex and
ChangeStringValue after each pick.
Usage: enum_buttons_screen_client.py AXHOST WORKDIR DBDEF"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shim", "win32", "display", "tests"))
from screen_lib import AxHost, Xvfb, check, read_ppm, summary, wait_for  # noqa: E402

AXHOST, WORKDIR, DBDEF = sys.argv[1], sys.argv[2], sys.argv[3]
PRESSED = (255, 255, 255)
RELEASED = (192, 192, 192)


def definition():
    """Enumerator identifiers and the list of dsyMgr_gratType from the definition source."""
    ids, grat = {}, []
    for line in open(DBDEF):
        m = re.match(r"enum\s+(\w+)\s+(0x[0-9A-Fa-f]+)", line)
        if m:
            ids[m.group(1)] = int(m.group(2), 16)
        m = re.match(r"param\s+dsyMgr_gratType\s.*\blist=([\w,]+)", line)
        if m:
            grat = m.group(1).split(",")
    return ids, grat


def shell_value(name):
    """The kernel shell's enumerator of the parameter, asked of the test script."""
    answer = os.path.join(WORKDIR, "answer")
    if os.path.exists(answer):
        os.remove(answer)
    with open(os.path.join(WORKDIR, "query.tmp"), "w") as f:
        f.write(name + "\n")
    os.rename(os.path.join(WORKDIR, "query.tmp"), os.path.join(WORKDIR, "query"))
    wait_for(lambda: os.path.exists(answer), "the shell's answer for " + name, bound=60)
    time.sleep(0.05)
    return open(answer).read().strip()


def faces(scr, rect):
    """Pixels of the pressed and of the released face colour inside rect."""
    l, t, r, b = rect
    area = [scr[y][x] for y in range(t, b) for x in range(l, r)]
    return area.count(PRESSED), area.count(RELEASED)


def looks(scr, rect):
    white, grey = faces(scr, rect)
    # A caption above a face may be drawn white too: it is far smaller than a face.
    if white > 300 and grey < 20:
        return "pressed"
    if grey > 300 and white < grey // 4:
        return "released"
    return "unclear %d white %d grey" % (white, grey)


def main():
    with Xvfb() as srv:
        h = AxHost(AXHOST, WORKDIR, srv.display)
        try:
            run(h, srv)
        finally:
            h.stop()
    return summary()


def run(h, srv):
    ids, grat = definition()
    check(len(grat) >= 3, "the grid types from the definition: %s" % grat)
    toggle, selects, control = 100, [101, 102, 103], 200

    # The toggle binds first; once its value reads, the link is up for the others.
    h.ok("ax create %d GWINDLE.GwindleCtrl.1 20 20 180 110" % toggle)
    for line in ("SetParamIndex i4 -1", "GetParamIndex i4 -1", "SetParamID bstr dsyMgr_dateTimeState"):
        h.ok("ax put %d %s" % (toggle, line))

    def bound():
        h.ask("ax put %d HostName bstr" % toggle)
        return h.ask("ax get %d StringValue bstr" % toggle) != "ok "
    wait_for(bound, "the toggle's value from the instrument", bound=150)
    check(h.ask("ax get %d StringValue bstr" % toggle) == "ok On", "the toggle reads On")

    for i, w in enumerate(selects):
        h.ok("ax create %d QUASTEL.QuastelCtrl.1 %d 20 %d 110" % (w, 200 + 130 * i, 320 + 130 * i))
        for line in ("EnumToggleValue i4 %d" % ids[grat[i]], "SetParamIndex i4 -1", "GetParamIndex i4 -1",
                     "SetParamID bstr dsyMgr_gratType", "HostName bstr"):
            h.ok("ax put %d %s" % (w, line))

    h.idle()
    wait_for(lambda: srv.search("--onlyvisible", "--name", "^axhost$"), "the host's window mapped")
    rects = {w["id"]: w["rect"] for w in h.windows()}
    before = read_ppm(srv.xwd())
    h.ok("ax create %d GALVESTRE.GalvestreCtrl.1 20 150 180 250" % control)
    for line in ("SetParamIndex i4 -1", "GetParamIndex i4 -1", "SetParamID bstr dsyMgr_gratType", "HostName bstr"):
        h.ok("ax put %d %s" % (control, line))
    # The instrument offers the list less what its constraints leave out.
    count = int(h.ask("ax get %d EnumStringCount i4" % control)[3:])
    check(3 <= count <= len(grat), "the control's strings: %d" % count)
    h.idle()
    check(control not in [w["id"] for w in h.windows()], "no window for the enumeration control")
    after = read_ppm(srv.xwd())
    check(all(before[y][x] == after[y][x] for y in range(150, 250) for x in range(20, 180)),
          "the enumeration control left a trace on the screen")

    def click(w):
        # At the middle of the button's face, found in a capture.
        h.idle()
        scr = read_ppm(srv.xwd())
        l, t, r, b = rects[w]
        face = [(x, y) for y in range(t, b) for x in range(l, r) if scr[y][x] in (PRESSED, RELEASED)]
        check(len(face) > 300, "the face of %d in the capture" % w)
        xs, ys = [p[0] for p in face], [p[1] for p in face]
        srv.xdo("mousemove", str((min(xs) + max(xs)) // 2), str((min(ys) + max(ys)) // 2), "click", "1")

    def face_of(w, want):
        def shown():
            h.idle()
            got = looks(read_ppm(srv.xwd()), rects[w])
            return got == want and got
        try:
            return wait_for(shown, "%d %s" % (w, want), bound=30)
        except SystemExit:
            return looks(read_ppm(srv.xwd()), rects[w])

    # The toggle: ON -> OFF, released after the press; OFF -> ON, pressed.
    check(face_of(toggle, "pressed") == "pressed", "the toggle pressed at On")
    for want, enum, look in (("Off", "OFF", "released"), ("On", "ON", "pressed")):
        h.ask("ax clear")
        click(toggle)
        wait_for(lambda: ("%d ChangeStringValue %s" % (toggle, want)) in h.events(), "the toggle at " + want, bound=60)
        got = shell_value("dsyMgr_dateTimeState")
        check(got == "value enumerator 0x%08x" % ids[enum], "the shell shows %s: %s" % (enum, got))
        check(face_of(toggle, look) == look, "the toggle %s at %s" % (look, want))
        print("toggle: %s %s" % (want, look), flush=True)

    # The select buttons: the second, then the third.
    for pick in (1, 2):
        h.ask("ax clear")
        mark = len(h.lines())
        click(selects[pick])
        wanted = "%d ChangeEnumIndex %d" % (control, pick)
        try:
            wait_for(lambda: wanted in h.events(), "the control's ChangeEnumIndex %d" % pick, bound=60)
        except SystemExit:
            check(False, "no %s: %s" % (wanted, h.events()))
        got = shell_value("dsyMgr_gratType")
        check(got == "value enumerator 0x%08x" % ids[grat[pick]], "the shell shows %s: %s" % (grat[pick], got))
        for i, w in enumerate(selects):
            look = "pressed" if i == pick else "released"
            check(face_of(w, look) == look, "select button %d %s after picking %d" % (i, look, pick))
        text = h.ask("ax get %d StringValue bstr" % control)[3:]
        log = h.lines()[mark:]
        order = [l for l in log if l.startswith("host event %d " % control)]
        check(order == ["host event " + wanted, "host event %d ChangeStringValue %s" % (control, text)],
              "the control's events after picking %d: %s" % (pick, order))
        print("picked: %s %s" % (grat[pick], text), flush=True)


if __name__ == "__main__":
    sys.exit(main())
