#!/usr/bin/env python3
"""Drawing on screen: runs the drawing fixture on its own Xvfb and checks the X
server's pixels (xwd captures) against pixels worked out here: the styled pens'
patterns, and an octagon region repainted through InvalidateRgn while the marked
picture around it stays. Then the screen's depth setting, headless. Every wait has
a bound; waits are on states (the fixture idle, the server's pixels), never sleeps
of a set length."""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

FIXTURE, TMP = sys.argv[1], sys.argv[2]
failures = []
WIN_X, WIN_Y = 100, 80


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, flush=True)


def wait_for(pred, what, bound=30.0):
    end = time.time() + bound
    while time.time() < end:
        r = pred()
        if r:
            return r
        time.sleep(0.05)
    raise SystemExit("timed out waiting for " + what)


def read_ppm(data):
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        parts.append(data[pos:end])
        pos = end
    pos += 1
    w, h = int(parts[1]), int(parts[2])
    if parts[3] == b"65535":
        px = bytes(data[pos:pos + 6 * w * h][0::2])
    else:
        px = data[pos:pos + 3 * w * h]
    return [[tuple(px[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]


class Fixture:
    def __init__(self, workdir, env_extra):
        self.sock_path = os.path.join(workdir, "test.sock")
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("MVL_SCREEN_BPP", None)
        env.update(env_extra)
        env["MVL_TEST_SOCKET"] = self.sock_path
        env["MVL_WIN32_RUNTIME"] = os.path.join(workdir, "runtime")
        self.out_path = os.path.join(workdir, "fixture.out")
        self.out = open(self.out_path, "w")
        self.proc = subprocess.Popen([FIXTURE], env=env, stdout=self.out, stderr=subprocess.STDOUT)
        wait_for(lambda: os.path.exists(self.sock_path) and "ready" in self.lines(), "the fixture's socket")
        self.conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.conn.connect(self.sock_path)
        self.conn.settimeout(30)
        self.buf = b""

    def lines(self):
        with open(self.out_path) as f:
            return f.read().splitlines()

    def ask(self, cmd):
        self.conn.sendall((cmd + "\n").encode())
        while b"\n" not in self.buf:
            chunk = self.conn.recv(4096)
            if not chunk:
                raise SystemExit("the fixture closed its socket")
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return line.decode()

    def idle(self):
        check(self.ask("idle 20000") == "ok", "idle")

    def stop(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait(timeout=30)
        self.out.close()


# The styled pens' on and off runs, in pixels.
RUNS = [[18, 6], [3, 3], [9, 6, 3, 6], [9, 3, 3, 3, 3, 3]]
WHITE, GAP, GROUND, FLOOD = (255, 255, 255), (0, 0, 255), (40, 40, 40), (250, 10, 10)


def pattern(runs):
    out = []
    for i, n in enumerate(runs):
        out += [i % 2 == 0] * n
    return out


def expected_window():
    """Client pixels (x, y) -> colour for everything the fixture draws but the mark."""
    want = {}
    for i, runs in enumerate(RUNS):
        pat = pattern(runs)
        for mode, y in (("opaque", 10 + 10 * i), ("transparent", 60 + 10 * i)):
            for k, x in enumerate(range(10, 250)):  # (250, y) is left out
                on = pat[k % len(pat)]
                if on:
                    want[(x, y)] = WHITE
                elif mode == "opaque":
                    want[(x, y)] = GAP
        x0 = 10 + 60 * i
        path = [(x, 110) for x in range(x0, x0 + 40)] + [(x0 + 40, y) for y in range(110, 150)] \
            + [(x, 150) for x in range(x0 + 40, x0 + 10, -1)]
        for k, p in enumerate(path):  # one pattern running on around the corners
            want[p] = WHITE if pat[k % len(pat)] else GAP
    return want


def mark(x, y):
    return (x - 200, (y - 60) * 3, 180)


# The octagon (260, 103) .. (260, 107) by hand: its rows 100..109 from the left.
OCTAGON = {(260 + x, 100 + y) for y, (a, b) in enumerate(
    [(2, 6), (1, 7), (0, 8), (0, 9), (0, 9), (0, 9), (0, 9), (0, 8), (1, 7), (2, 6)]) for x in range(a, b + 1)}


def compare(scr, flooded):
    """Differences between the server's window pixels and the expectation."""
    want = expected_window()
    bad = []
    for y in range(160):
        row = scr[WIN_Y + y]
        for x in range(300):
            if flooded and (x, y) in OCTAGON:
                w = FLOOD
            elif 255 <= x < 276 and 95 <= y < 116:
                w = mark(x, y)
            else:
                w = want.get((x, y), GROUND)
            if row[WIN_X + x] != w:
                bad.append(((x, y), row[WIN_X + x], w))
    return bad


def screen():
    workdir = tempfile.mkdtemp(prefix="gdi-screen-", dir=TMP)
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    fx = None
    try:
        num = b""
        end = time.time() + 30
        while not num.endswith(b"\n") and time.time() < end:
            num += os.read(r, 16)
        display = ":" + num.decode().strip()
        xenv = dict(os.environ, DISPLAY=display)
        fx = Fixture(workdir, {"DISPLAY": display})
        fx.idle()

        def xwd():
            fx.idle()
            raw = subprocess.run(["xwd", "-root", "-silent"], env=xenv, capture_output=True, timeout=30).stdout
            return read_ppm(subprocess.run(["xwdtopnm"], input=raw, capture_output=True, timeout=30).stdout)

        # The pens and the mark, as the server shows them.
        state = {}

        def shown(flooded):
            scr = xwd()
            state["bad"] = compare(scr, flooded)
            return not state["bad"]
        try:
            wait_for(lambda: shown(False), "the server showing the styled pens", bound=20)
        except SystemExit:
            check(False, "styled pens on screen: %d pixels differ, first %s" % (len(state["bad"]), state["bad"][:5]))
        # The click invalidates the octagon; the next paint floods only its pixels.
        check(fx.ask("click 0 %d %d" % (WIN_X + 150, WIN_Y + 130)) == "ok", "click")
        try:
            wait_for(lambda: shown(True), "the server showing the repainted octagon", bound=20)
        except SystemExit:
            check(False, "InvalidateRgn on screen: %d pixels differ, first %s" % (len(state["bad"]), state["bad"][:5]))
    finally:
        if fx is not None:
            fx.stop()
        xvfb.send_signal(signal.SIGTERM)
        xvfb.wait(timeout=30)
    if not failures:
        shutil.rmtree(workdir, ignore_errors=True)


def depth():
    """The depth the fixture reports, and what the overlay key 16/16/16 becomes by it."""
    def key(bits, r=16, g=16, b=16):
        if bits == 24:
            return r | (g << 8) | (b << 16)
        if bits == 16:
            return ((b >> 3) << 11) | ((g >> 3) << 6) | (r >> 3)
        return 0
    for value, bits, logged in ((None, 24, False), ("16", 16, False), ("32", 24, True)):
        workdir = tempfile.mkdtemp(prefix="gdi-depth-", dir=TMP)
        fx = Fixture(workdir, {} if value is None else {"MVL_SCREEN_BPP": value})
        try:
            lines = fx.lines()
            got = [l for l in lines if l.startswith("bits ")]
            check(got == ["bits %d %d" % (bits, bits)], "MVL_SCREEN_BPP=%s reports %s" % (value, got))
            check(any("MVL_SCREEN_BPP" in l for l in lines) == logged, "MVL_SCREEN_BPP=%s logged: %s" % (value, lines))
            if value == "16":
                check(key(bits) == 0x1082, "16-bit key %#x" % key(bits))
            # (255, 16, 8) read back at the bitmap's own depth: 5-5-5 (0x7C41, low byte
            # first) at 16 bits, blue, green, red at 24.
            want = "row 16 41 7c 00" if bits == 16 else "row 24 08 10 ff"
            check(want in lines, "MVL_SCREEN_BPP=%s reads back %s" % (value, [l for l in lines if l.startswith("row")]))
        finally:
            fx.stop()
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    os.makedirs(TMP, exist_ok=True)
    screen()
    depth()
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("passed")
    return 0


sys.exit(main())
