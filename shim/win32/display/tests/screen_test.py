#!/usr/bin/env python3
"""Screen test of the PC platform's display: runs the window fixture headless (mode
"headless") or on its own Xvfb (mode "xvfb"), drives it through the test socket or
xdotool, and checks its messages and pixels. Every wait has a bound."""
import os
import subprocess
import sys
import tempfile
import time

from screen_lib import Fixture as _Fixture, check, read_png, read_ppm, run_mode, wait_for

MODE, FIXTURE, TMP = sys.argv[1], sys.argv[2], sys.argv[3]


class Fixture(_Fixture):
    def __init__(self, workdir, env_extra):
        super().__init__(FIXTURE, workdir, env_extra)

    def windows(self):
        """By title."""
        return {w["text"]: w for w in super().windows()}


def check_child_pixels(px, origin):
    """The child at origin in px: background, the frame of the wide-pen rule and text."""
    ox, oy = origin
    green, blue, white = (85, 255, 24), (39, 78, 117), (255, 255, 255)
    # Path (2,2)-(117,57) with a 3-pixel pen: pixels 1..3 and 116..118 across, 1..3
    # and 56..58 down.
    for x in range(120):
        for y in range(60):
            on = ((1 <= x <= 118 and (1 <= y <= 3 or 56 <= y <= 58))
                  or (1 <= y <= 58 and (1 <= x <= 3 or 116 <= x <= 118)))
            p = px[oy + y][ox + x]
            if on:
                if p != green:
                    check(False, "frame pixel %d,%d is %s" % (x, y, p))
                    return
            elif p not in (blue, white):
                check(False, "pixel %d,%d is %s, neither background nor text" % (x, y, p))
                return
    text = sum(1 for y in range(20, 37) for x in range(10, 40) if px[oy + y][ox + x] == white)
    check(text > 20, "the text has %d white pixels" % text)


def headless(workdir, fx):
    fx.idle()
    ws = fx.windows()
    check(ws["Ch1"]["rect"] == [120, 110, 240, 170] and ws["Ch1"]["id"] == 7, "child listed %s" % ws.get("Ch1"))
    check(ws["hidden"]["visible"] == 0 and ws["disabled"]["enabled"] == 0, "hidden and disabled listed")
    shot = os.path.join(workdir, "child.png")
    check(fx.ask("save %s %s" % (ws["Ch1"]["hwnd"], shot)) == "ok", "save")
    check_child_pixels(read_png(shot), (0, 0))
    return ws


def enabling(fx):
    """The child's enabling record: empty when it starts, then each change the main
    thread makes (none for a call that changes nothing) stamped with the host's
    monotonic clock; no record of a window that does not exist."""
    child = fx.windows()["Ch1"]["hwnd"]
    check(fx.ask("enables %s" % child, multi=True) == ["end"], "a new record is empty")
    before = time.monotonic_ns()
    check(fx.ask("toggle") == "ok", "toggle")
    fx.idle()
    after = time.monotonic_ns()
    got = fx.ask("enables %s" % child, multi=True)
    check(len(got) == 3 and got[-1] == "end" and [l.split()[1] for l in got[:2]] == ["0", "1"],
          "disabled then enabled: %s" % got)
    stamps = [int(l.split()[0]) for l in got[:2]]
    check(before <= stamps[0] <= stamps[1] <= after,
          "stamped on the host's clock: %s within %d..%d" % (stamps, before, after))
    check(fx.windows()["Ch1"]["enabled"] == 1, "the child enabled again")
    check(fx.ask("enables 7fff0000") == "error no such window", "no record of a window that does not exist")


def drive(fx, click, double_click, move, wheel_shift, type_keys):
    """The same input through either path; checks the fixture's messages."""
    mark = len(fx.lines())
    click(127, 119)
    fx.idle()
    got = fx.since(mark)
    i = got.index("child WM_SETCURSOR 1 513") if "child WM_SETCURSOR 1 513" in got else -1
    check(i >= 0 and "child WM_LBUTTONDOWN 1 7 9" in got[i + 1:], "set-cursor then button down: %s" % got)
    # Two clicks in one go (within the double-click time however loaded the machine).
    mark = len(fx.lines())
    double_click(127, 119)
    fx.idle()
    check("child WM_LBUTTONDBLCLK 1 7 9" in fx.since(mark), "double click: %s" % fx.since(mark))
    # Right click takes the capture; a move outside still reaches the child.
    mark = len(fx.lines())
    click(127, 119, button=3)
    fx.idle()   # the child takes the capture when it handles the button, not when it is pressed
    move(105, 85)
    fx.idle()
    check("child WM_MOUSEMOVE 0 -15 -25" in fx.since(mark), "captured move: %s" % fx.since(mark))
    click(127, 119, button=2)
    fx.idle()
    mark = len(fx.lines())
    wheel_shift(127, 119)
    fx.idle()
    check("child WM_MOUSEWHEEL -120 4" in fx.since(mark), "wheel: %s" % fx.since(mark))
    # Hidden and disabled children: the click reaches the parent under them.
    for x, y in ((100 + 170, 80 + 40), (100 + 170, 80 + 120)):
        mark = len(fx.lines())
        click(x, y)
        fx.idle()
        got = fx.since(mark)
        check(not any(l.startswith(("hidden", "disabled")) for l in got), "hidden/disabled got %s" % got)
        check("top WM_LBUTTONDOWN 1 %d %d" % (x - 100, y - 80) in got, "parent under them: %s" % got)
    # Focus back to the child, then typing.
    click(127, 119)
    fx.idle()
    mark = len(fx.lines())
    type_keys()
    fx.idle()
    got = [l for l in fx.since(mark) if " WM_KEYDOWN " in l or " WM_CHAR " in l]
    check(got[:2] == ["child WM_KEYDOWN 49", "child WM_CHAR 49"] and "child WM_KEYDOWN 50" in got
          and "child WM_CHAR 50" in got and "child WM_KEYDOWN 9" in got, "typing: %s" % got)


def socket_input(fx):
    def click(x, y, button=1):
        fx.ask("click %d %d %d" % ({1: 0, 3: 1, 2: 2}[button], x, y))

    def double_click(x, y):
        click(x, y)
        click(x, y)

    def move(x, y):
        fx.ask("move %d %d" % (x, y))

    def wheel_shift(x, y):
        fx.ask("key 16 down")
        fx.ask("wheel -120 %d %d" % (x, y))
        fx.ask("key 16 up")

    def type_keys():
        for vk in (49, 50, 9):
            fx.ask("key %d down" % vk)
            fx.ask("key %d up" % vk)
    return click, double_click, move, wheel_shift, type_keys


def headless_run(workdir):
    with Fixture(workdir, {}) as fx:
        headless(workdir, fx)
        # The record's subclass passes every message on: the input below still arrives.
        enabling(fx)
        drive(fx, *socket_input(fx))
        check(fx.ask("frobnicate 1 2") == "error unknown command", "unknown command answered")
        check("Ch1" in fx.windows(), "goes on after an unknown command")


def xvfb_run(workdir, srv):
    with Fixture(workdir, {"DISPLAY": srv.display}) as fx:
        fx.idle()
        wait_for(lambda: srv.search("--onlyvisible", "--name", "^fixture$"), "the fixture's window mapped")
        ws = fx.windows()
        shot = os.path.join(workdir, "top.png")
        check(fx.ask("save %s %s" % (ws["fixture"]["hwnd"], shot)) == "ok", "save")

        def xwd_screen():
            fx.idle()
            return read_ppm(srv.xwd())
        # The server's pixels over the window equal our capture; the frame sits
        # where the positions and the wide-pen rule put it.
        ours = read_png(shot)
        def same():
            scr = xwd_screen()
            return all(scr[80 + y][100:420] == ours[y] for y in range(200)) and scr
        scr = wait_for(same, "the X server showing the window's pixels", bound=20)
        check_child_pixels(scr, (120, 110))
        # The same fixture headless draws the same.
        hdir = tempfile.mkdtemp(prefix="screen-h-", dir=TMP)
        with Fixture(hdir, {}) as hf:
            hf.idle()
            hshot = os.path.join(hdir, "top.png")
            hf.ask("save %s %s" % (hf.windows()["fixture"]["hwnd"], hshot))
            check(read_png(hshot) == ours, "headless PNG equals the screen's")
        xdo = srv.xdo

        def click(x, y, button=1):
            xdo("mousemove", str(x), str(y))
            xdo("click", str(button))

        def double_click(x, y):
            xdo("mousemove", str(x), str(y), "click", "--repeat", "2", "--delay", "60", "1")

        def move(x, y):
            xdo("mousemove", str(x), str(y))

        def wheel_shift(x, y):
            xdo("mousemove", str(x), str(y))
            xdo("keydown", "shift")
            xdo("click", "5")
            xdo("keyup", "shift")

        def type_keys():
            xdo("type", "12")
            xdo("key", "Tab")
        drive(fx, click, double_click, move, wheel_shift, type_keys)
    exit_elsewhere(srv)


def exit_elsewhere(srv):
    """exit() called from a thread of the program's own and from the socket's
    thread while the window shows: the program ends with that status, neither a
    crash nor a hang, with the display stopped before the libraries go."""
    for status, where in ((7, "thread"), (9, "socket")):
        workdir = tempfile.mkdtemp(prefix="screen-exit-%s-" % where, dir=TMP)
        with Fixture(workdir, {"DISPLAY": srv.display}) as fx:
            fx.idle()
            wait_for(lambda: srv.search("--onlyvisible", "--name", "^fixture$"), "the fixture's window mapped")
            fx.conn.sendall(("exit %d %s\n" % (status, where)).encode())
            try:
                got = fx.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                got = None
            check(got == status, "exit from the %s: status %s, %r" % (where, got, fx.lines()[-3:]))
        wait_for(lambda: not srv.search("--name", "^fixture$"), "the fixture's window gone from the server")


sys.exit(run_mode(MODE, TMP, "screen", headless_run, xvfb_run))
