#!/usr/bin/env python3
"""The knob readouts beside a button list and a value display on the booted
instrument, on a private Xvfb. The test container (axhost) holds a button list
in its first render style on dsyMgr_gratType, a value display on
trigMgr_UImainTriggerLevel on the upper knob (not on a web page), and two knob
readouts made by their class identifier as the main program makes them, one per
knob. Both knobs are cleared first. An xdotool click on the fourth button sets
the instrument to that enumerator and only that face turns white; a click on
the value display's box assigns its level to the upper knob: the upper readout
then names it and shows the instrument's level (read by the kernel shell) with
its label drawn, the lower readout stays empty. 0.5 typed into the value
display, the upper knob cleared and assigned again by the value display: the
upper readout shows 500 mV. KnobIncrement (dispatch id 18,
one coarse step) and KnobDecrement (19) through the upper readout step the
instrument's level by 20 mV and back; the lower one, unassigned, steps nothing.
The shell's values are asked of the test script through query/answer files.
Usage: knob_readout_screen_client.py AXHOST WORKDIR DBDEF"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shim", "win32", "display", "tests"))
from button_list_screen_client import PRESSED, RELEASED, buttons, value_now  # noqa: E402
from enum_buttons_screen_client import definition, shell_value  # noqa: E402
from screen_lib import AxHost, Xvfb, check, read_ppm, summary, wait_for  # noqa: E402
from value_display_screen_client import focus_window  # noqa: E402

LIST, DISPLAY, UPPER, LOWER = 300, 100, 400, 401
KNOB_CLASS = "{E71D49A6-E836-11D2-8270-009027070917}"
LEVEL = "trigMgr_UImainTriggerLevel"
LABEL = (228, 228, 228)
COARSE_STEP = 0.02   # one coarse step of the level at the default 100 mV/div
PREFIX = {"": 1.0, "m": 1e-3, "\u00b5": 1e-6, "u": 1e-6, "k": 1e3}


def volts(text):
    """A readout text such as "100.0mV" or "-1.5V" as a number of volts."""
    m = re.match(r"^\s*([-+]?[0-9.]+)\s*([m\u00b5uk]?)V\s*$", text)
    return float(m.group(1)) * PREFIX[m.group(2)] if m else None


def near(a, b):
    return a is not None and b is not None and abs(a - b) < 1e-6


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
    h.ok("ax create %d BELLOMAR.BellomarCtrl.1 10 20 630 90" % LIST)
    for line in ("RenderStyle i4 0", "ShowCaption bool 0", "SetParamIndex i4 -1", "GetParamIndex i4 -1",
                 "SetParamID bstr dsyMgr_gratType"):
        h.ok("ax put %d %s" % (LIST, line))

    def list_bound():
        h.ask("ax put %d HostName bstr" % LIST)
        return h.ask("ax get %d IndexValue i4" % LIST) != "ok -1"
    wait_for(list_bound, "the list's value from the instrument", bound=150)

    h.ok("ax create %d VENHOLLOW.VenhollowCtrl.1 10 110 210 210" % DISPLAY)
    for line in ("SetParamIndex i4 -1", "GetParamIndex i4 -1", "OnWebPage bool 0", "MPKConnection i4 1",
                 "SetParamID bstr " + LEVEL, "HostName bstr"):
        h.ok("ax put %d %s" % (DISPLAY, line))
    wait_for(lambda: h.ask("ax get %d StringValue bstr" % DISPLAY) != "ok ", "the display's level", bound=60)

    # The link is up: the readouts load without waiting.
    h.ok("ax create %d %s 220 110 420 170" % (UPPER, KNOB_CLASS))
    h.ok("ax create %d %s 430 110 630 170" % (LOWER, KNOB_CLASS))
    h.ok("ax put %d MPKParam i2 1" % UPPER)
    h.ok("ax put %d MPKParam i2 2" % LOWER)
    for w in (UPPER, LOWER):
        h.ok("ax call %d #10 none i4:0 i4:-1" % w)
        wait_for(lambda: h.ask("ax get %d ValueString bstr" % w) == "ok ", "readout %d cleared" % w, bound=30)

    h.idle()
    wait_for(lambda: srv.search("--onlyvisible", "--name", "^axhost$"), "the host's window mapped")
    rects = {w["id"]: w["rect"] for w in h.windows()}

    def screen():
        h.idle()
        return read_ppm(srv.xwd())

    def label_ink(scr, w):
        l, t, r, _ = rects[w]
        return sum(scr[y][x] == LABEL for y in range(t, t + 24) for x in range(l, r))
    scr = screen()
    check(label_ink(scr, UPPER) == 0 and label_ink(scr, LOWER) == 0, "no labels on the cleared readouts")

    # The list: the fourth button picks the fourth entry; only its face is white.
    rect = rects[LIST]

    def faces():
        return buttons(screen(), rect)
    runs = wait_for(lambda: len(faces()) >= 4 and faces(), "four faces in the capture")
    left, right, _ = runs[3]
    scr = screen()
    ys = [y for y in range(rect[1], rect[3]) for x in range(left, right) if scr[y][x] in (PRESSED, RELEASED)]
    srv.xdo("mousemove", str((left + right) // 2), str((min(ys) + max(ys)) // 2), "click", "1")
    wait_for(lambda: h.ask("ax get %d IndexValue i4" % LIST) == "ok 3", "the list at its fourth entry", bound=60)
    value, got = value_now(h, LIST, "dsyMgr_gratType")
    check(value.lstrip("-").isdigit() and got == "value enumerator 0x%08x" % int(value),
          "the shell shows the fourth entry %s: %s" % (value, got))
    want = ["released"] * len(runs)
    want[3] = "pressed"
    try:
        wait_for(lambda: [k for _, _, k in faces()] == want, "only the fourth face white", bound=30)
    except SystemExit:
        pass
    check([k for _, _, k in faces()] == want, "the faces after the click: %s" % faces())
    print("list: fourth of %d picked, %s" % (len(runs), got), flush=True)

    # A click on the value display's box: its level on the upper readout only.
    edit = [w for w in h.windows() if w["id"] == 101 and rects[DISPLAY][0] <= w["rect"][0] < rects[DISPLAY][2]][0]
    el, et, er, eb = edit["rect"]
    srv.xdo("mousemove", str((el + er) // 2), str((et + eb) // 2), "click", "1")
    wait_for(lambda: h.ask("ax get %d GetParamID bstr" % UPPER) == "ok " + LEVEL, "the upper readout on the level",
             bound=60)
    level = float(shell_value("level") or "nan")
    shown = h.ask("ax get %d ValueString bstr" % UPPER)[3:]
    check(near(volts(shown), level), "the upper readout shows the instrument's level %s: %r" % (level, shown))
    check(h.ask("ax get %d SetParamID bstr" % UPPER) == "ok " + LEVEL, "the upper readout's set parameter")
    check(h.ask("ax get %d ValueString bstr" % LOWER) == "ok ", "the lower readout stays empty")
    check(h.ask("ax get %d GetParamID bstr" % LOWER) == "ok Not Yet Implemented", "the lower readout names nothing")
    try:
        wait_for(lambda: label_ink(screen(), UPPER) > 20, "the upper readout's label drawn", bound=30)
    except SystemExit:
        pass
    scr = screen()
    check(label_ink(scr, UPPER) > 20, "the upper readout's label: %d pixels" % label_ink(scr, UPPER))
    check(label_ink(scr, LOWER) == 0, "no label on the lower readout: %d pixels" % label_ink(scr, LOWER))
    print("upper readout: %r at level %s" % (shown, level), flush=True)

    # 0.5 typed into the value display; the upper knob cleared and given the level again: the readout follows.
    wait_for(lambda: focus_window(srv, "axhost"), "the X focus on the host")
    srv.xdo("key", "--delay", "20", "End", "shift+Home")
    srv.xdo("type", "--delay", "50", "0.5")
    srv.xdo("key", "Return")
    try:
        wait_for(lambda: near(float(shell_value("level") or "nan"), 0.5), "the level typed", bound=60)
    except SystemExit:
        check(False, "the typed level: the shell shows %s" % shell_value("level"))
    h.ok("ax call %d #10 none i4:0 i4:-1" % UPPER)
    wait_for(lambda: h.ask("ax get %d ValueString bstr" % UPPER) == "ok ", "the upper readout cleared", bound=30)
    h.ok("ax call %d AssignMPK none" % DISPLAY)
    wait_for(lambda: h.ask("ax get %d ValueString bstr" % UPPER) != "ok ", "the upper readout on the level again",
             bound=60)
    level = float(shell_value("level"))
    shown = h.ask("ax get %d ValueString bstr" % UPPER)[3:]
    check(near(level, 0.5) and near(volts(shown), level), "the upper readout shows %s: %r" % (level, shown))
    check(h.ask("ax get %d ValueString bstr" % LOWER) == "ok ", "the lower readout still empty")
    print("upper readout again: %r at level %s" % (shown, level), flush=True)

    # The main program's knob turns, by dispatch id: one coarse step up, the lower knob idle, one down.
    def await_level(want, what):
        try:
            wait_for(lambda: near(float(shell_value("level") or "nan"), want), what, bound=60)
        except SystemExit:
            check(False, "%s: the shell shows %s" % (what, shell_value("level")))
    h.ok("ax call %d #18 none r8:1.0 i4:1" % UPPER)
    await_level(level + COARSE_STEP, "the level one coarse step up")
    h.ok("ax call %d #18 none r8:1.0 i4:1" % LOWER)
    h.ok("ax call %d #19 none r8:1.0 i4:1" % UPPER)
    await_level(level, "the level back down")
    print("stepped: %s -> %s -> %s" % (level, level + COARSE_STEP, level), flush=True)


if __name__ == "__main__":
    sys.exit(main())
