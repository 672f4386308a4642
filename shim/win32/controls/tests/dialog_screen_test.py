#!/usr/bin/env python3
"""Screen test of the dialogs: runs the dialog fixture headless (mode "headless")
or on its own Xvfb (mode "xvfb"), types into its test dialog through the test
socket or xdotool, checks the capture (the checked radio button, the chosen combo
text) and what the dialog returned. Every wait has a bound."""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time


MODE, FIXTURE, TMP = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []

VK = {"End": 35, "BackSpace": 8, "Tab": 9, "Up": 38, "Return": 13, "Escape": 27, "1": 49, "2": 50, "b": 66}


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


def read_png(path):
    import struct
    import zlib
    data = open(path, "rb").read()
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    return [[tuple(raw[y * (3 * w + 1) + 1 + 3 * x:y * (3 * w + 1) + 4 + 3 * x]) for x in range(w)]
            for y in range(h)]


class Fixture:
    def __init__(self, workdir, env_extra):
        self.sock_path = os.path.join(workdir, "test.sock")
        env = dict(os.environ)
        env.pop("DISPLAY", None)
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

    def ask(self, cmd, multi=False):
        self.conn.sendall((cmd + "\n").encode())
        got = []
        while True:
            while b"\n" not in self.buf:
                chunk = self.conn.recv(4096)
                if not chunk:
                    raise SystemExit("the fixture closed its socket")
                self.buf += chunk
            line, self.buf = self.buf.split(b"\n", 1)
            got.append(line.decode())
            if not multi or got[-1] == "end":
                return got if multi else got[-1]

    def idle(self):
        check(self.ask("idle 20000") == "ok", "idle")

    def windows(self):
        out = []
        for line in self.ask("windows", multi=True)[:-1]:
            head, text, rest = line.split('"')
            hwnd, cls = head.split()
            nums = [int(v) for v in rest.split()]
            out.append({"hwnd": hwnd, "cls": cls, "text": text, "id": nums[0], "rect": nums[1:5],
                        "visible": nums[5]})
        return out

    def result(self):
        return wait_for(lambda: [l for l in self.lines() if l.startswith("result")], "the dialog's result")[0]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait(timeout=30)
        self.out.close()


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
    fx = Fixture(workdir, env)
    try:
        dialog_of(fx)
        press = press_for(fx)
        fill_in(fx, press)
        if capture:
            check_capture(fx, workdir)
        press(closing)
        got = fx.result()
        check(got == expected, "result %r, not %r" % (got, expected))
    finally:
        fx.stop()


def main():
    os.makedirs(TMP, exist_ok=True)
    workdir = tempfile.mkdtemp(prefix="dialog-%s-" % MODE, dir=TMP)
    ok = "result 1 text=12 radio=1 check=0 combo=B"
    cancelled = "result 2 text=old radio=2 check=0 combo=C"
    if MODE == "headless":
        run(workdir, {}, socket_press, "Return", ok)
        run(tempfile.mkdtemp(prefix="dialog-esc-", dir=TMP), {}, socket_press, "Escape", cancelled, capture=False)
    else:
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                                pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        try:
            num = b""
            end = time.time() + 30
            while not num.endswith(b"\n") and time.time() < end:
                num += os.read(r, 16)
            display = ":" + num.decode().strip()
            xenv = dict(os.environ, DISPLAY=display)

            def xdo_press(fx):
                def mapped():
                    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Test dialog$"],
                                         env=xenv, capture_output=True, text=True, timeout=30)
                    return out.stdout.split()
                win = wait_for(mapped, "the dialog mapped")[0]
                # The X focus to the dialog's window: a click on its edit box.
                edit = [w for w in fx.windows() if w["id"] == 101][0]["rect"]
                subprocess.run(["xdotool", "mousemove", str(edit[0] + 4), str(edit[1] + 4), "click", "1"],
                               env=xenv, check=True, timeout=30)
                fx.idle()
                del win

                def press(k):
                    subprocess.run(["xdotool", "key", k], env=xenv, check=True, timeout=30)
                return press
            run(workdir, {"DISPLAY": display}, xdo_press, "Return", ok)
        finally:
            xvfb.send_signal(signal.SIGTERM)
            xvfb.wait(timeout=30)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    shutil.rmtree(workdir, ignore_errors=True)
    print("passed")
    return 0


sys.exit(main())
