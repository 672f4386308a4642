#!/usr/bin/env python3
"""The value display on the booted instrument, on a private Xvfb: the test
container (axhost) shows a value display bound to trigMgr_UImainTriggerLevel
(index -1) on the upper knob with its arrows. A click on the box focuses it:
the box turns white and the connector and the knob icon appear at the upper
square, which the widget draws only when the server reports the assignment.
"0.5" and Enter, a click on the increment arrow and "0.8" entered through the
key pad each set the level; after each the client prints "await VALUE" and
waits until the shell (which reads the instrument) answers with the file
WORKDIR/ack-VALUE.
Usage: value_display_screen_client.py AXHOST WORKDIR  (the environment carries
the test's registry, runtime folder and drives)."""
import os
import re
import subprocess
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shim", "win32", "display", "tests"))
from screen_lib import AxHost, Xvfb, check, read_ppm, summary, wait_for  # noqa: E402

AXHOST, WORKDIR = sys.argv[1], sys.argv[2]
WHITE = (255, 255, 255)
UNFOCUSED = (54, 108, 161)
CONNECTOR = (85, 255, 24)

# The style getters' sizes in character units (the client library's ui_style).
BOX_LEFT, BOX_TOP, BOX_W, BOX_H = 1.2, 2.9, 7.0, 2.0
MPK_D, MPK_W, MPK_UPPER = 0.97, 7.0 + 3.0, 1.0
FOCUS_LEFT, FOCUS_W = 0.8, 7.0 + 0.7
INC_LEFT, BTN_W, BTN_H = 7.0 + 1.15 - 3.0, 3.0, 2.0
# The knob icon (bitmap 208) as its picture file holds it, read here by PIL.
KNOB = Image.open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pc", "ControlWindows",
                               "widgets", "Venhollow", "pictures", "knob.png")).convert("RGB")


def focus_window(srv, name):
    """The X keyboard focus to the visible window of that exact name, as a window manager would give it."""
    ids = srv.search("--onlyvisible", "--name", "^%s$" % re.escape(name))
    return bool(ids) and subprocess.run(["xdotool", "windowfocus", "--sync", ids[-1]], env=srv.env,
                                        stderr=subprocess.DEVNULL, timeout=30).returncode == 0


def await_level(h, value):
    print("await %s" % value, flush=True)
    ack = os.path.join(WORKDIR, "ack-%s" % value)
    try:
        wait_for(lambda: os.path.exists(ack), "the instrument's level %s" % value, bound=90)
    except SystemExit:
        edit = [(w["text"], w["hwnd"]) for w in h.windows() if w["id"] == 101]
        print("hostkeys %s" % h.ask("ax hostkeys"), flush=True)
        print("box text %s, StringValue %s, focus %s" % (edit, h.ask("ax get 100 StringValue bstr"), h.ask("ax focus")),
              flush=True)
        raise


def main():
    with Xvfb() as srv:
        h = AxHost(AXHOST, WORKDIR, srv.display)
        try:
            run(h, srv)
        finally:
            h.stop()
    return summary()


def run(h, srv):
    check(h.ask("ax create 100 VENHOLLOW.VenhollowCtrl.1 20 20 220 120").startswith("ok "), "the widget made")
    for line in ("ax put 100 SetParamIndex i4 -1", "ax put 100 GetParamIndex i4 -1",
                 "ax put 100 OnWebPage bool 0", "ax put 100 MPKConnection i4 1",
                 "ax put 100 IncDecButtonEnable bool 1",
                 "ax put 100 SetParamID bstr trigMgr_UImainTriggerLevel"):
        check(h.ask(line) == "ok", line)

    def bound():
        h.ask("ax put 100 HostName bstr")
        return h.ask("ax get 100 StringValue bstr") != "ok "
    wait_for(bound, "the widget's value from the instrument", bound=150)
    h.idle()
    wait_for(lambda: srv.search("--onlyvisible", "--name", "^axhost$"), "the host's window mapped")
    wins = h.windows()
    widget = [w for w in wins if w["id"] == 100][0]
    edit = [w for w in wins if w["id"] == 101][0]
    l, t = widget["rect"][0], widget["rect"][1]
    el, et, er, eb = edit["rect"]
    # The box around the edit child; the base unit from its height (2 units).
    box = (el - 2, et - 2, er + 1, eb + 1)
    u = (box[3] - box[1]) // 2
    px = lambda v: int(v * u)  # noqa: E731
    x0 = box[0] - px(BOX_LEFT)
    check(box[2] - box[0] == px(BOX_W) and box[1] - t == px(BOX_TOP), "the box where the layout puts it: %s" % (box,))
    mid = (box[1] + box[3]) // 2
    upper = (x0 + px(MPK_W) - px(MPK_D), t + px(MPK_UPPER))
    focus_right = x0 + px(FOCUS_W) + px(FOCUS_LEFT)

    def screen():
        h.idle()
        return read_ppm(srv.xwd())
    scr = screen()
    check(scr[mid][box[2] - 3] == UNFOCUSED, "the unfocused box: %s" % (scr[mid][box[2] - 3],))

    # A click on the box: focused, the knob assigned at the server.
    srv.xdo("mousemove", str((el + er) // 2), str((et + eb) // 2), "click", "1")

    seen = []

    def icon_misses(s):
        """The pixels of the upper square's corner that differ from the knob picture copied there."""
        return [(x, y) for y in range(KNOB.height) for x in range(KNOB.width)
                if s[upper[1] + y][upper[0] + x] != KNOB.getpixel((x, y))]

    def focused():
        s = screen()
        seen[:] = [s[mid][box[2] - 3], s[mid][focus_right + 1], icon_misses(s)[:4]]
        return (seen[0] == WHITE and seen[1] == CONNECTOR and not seen[2]) and s
    try:
        wait_for(focused, "the white box, the connector and the knob icon", bound=30)
    except SystemExit:
        print("box, connector, icon pixels unlike the picture: %s; box %s, u %d, focus right %d, upper %s; %s"
              % (seen, box, u, focus_right, upper, h.ask("ax focus")), flush=True)
        raise
    print("focused and assigned", flush=True)

    wait_for(lambda: focus_window(srv, "axhost"), "the X focus on the host")
    # The click put the caret where it landed: the whole text selected first.
    srv.xdo("key", "--delay", "20", "End", "shift+Home")
    srv.xdo("type", "--delay", "50", "0.5")
    srv.xdo("key", "Return")
    await_level(h, "0.5")
    wait_for(lambda: h.ask("ax get 100 StringValue bstr").startswith("ok 500"), "the box text at 500 mV", bound=30)

    # The increment arrow: one coarse step.
    inc = (x0 + px(INC_LEFT), box[3] + u)
    srv.xdo("mousemove", str(inc[0] + px(BTN_W) // 2), str(inc[1] + px(BTN_H) // 2), "click", "1")
    await_level(h, "0.52")
    wait_for(lambda: h.ask("ax get 100 StringValue bstr").startswith("ok 520"), "the box text at 520 mV", bound=30)

    # The key pad icon, left of the narrowed box: the stand-in key pad opens on the value.
    h.idle()
    before = {w["hwnd"] for w in h.windows()}
    srv.xdo("mousemove", str(box[0] + 6), str(mid), "click", "1")
    wait_for(lambda: {w["hwnd"] for w in h.windows()} - before, "the key pad's window", bound=30)
    h.idle()
    title = h.ask("ax get 100 Caption bstr")[3:]
    wait_for(lambda: focus_window(srv, title), "the X focus on the key pad titled %r" % title)
    srv.xdo("key", "--delay", "20", "End", "shift+Home")
    srv.xdo("type", "--delay", "50", "0.8")
    srv.xdo("key", "Return")
    await_level(h, "0.8")


if __name__ == "__main__":
    sys.exit(main())
