"""What the screen tests share: failed checks, bounded waits, our PNG captures and
converted xwd captures, a fixture program with its test socket, a private Xvfb
and xdotool."""
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import zlib

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return cond


def wait_for(pred, what, bound=30.0):
    end = time.time() + bound
    while time.time() < end:
        r = pred()
        if r:
            return r
        time.sleep(0.05)
    raise SystemExit("timed out waiting for " + what)


def connect_local(conn, path):
    """Connects the AF_UNIX socket conn to path, of any length: an address holds 108
    bytes, so a deeper path is reached through a descriptor of its folder."""
    if len(os.fsencode(path)) < 108:
        conn.connect(path)
        return
    folder, name = os.path.split(path)
    fd = os.open(folder or ".", os.O_PATH | os.O_DIRECTORY | os.O_CLOEXEC)
    try:
        conn.connect("/proc/self/fd/%d/%s" % (fd, name))
    finally:
        os.close(fd)


def png_pixels(path):
    """Our captures: 8-bit RGB, unfiltered rows; (width, height, RGB bytes)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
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
    out = bytearray()
    for y in range(h):
        row = raw[y * (3 * w + 1):(y + 1) * (3 * w + 1)]
        assert row[0] == 0, "filtered row"
        out += row[1:]
    return w, h, bytes(out)


def ppm_pixels(data):
    """xwdtopnm's output: (width, height, RGB bytes). A header or pixels cut short
    is an error (the scans below would otherwise run past the end for ever)."""
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        if end == pos:
            raise ValueError("PPM header cut short: %r" % data[:64])
        parts.append(data[pos:end])
        pos = end
    pos += 1
    assert parts[0] == b"P6" and parts[3] in (b"255", b"65535"), parts
    w, h = int(parts[1]), int(parts[2])
    need = (6 if parts[3] == b"65535" else 3) * w * h
    if len(data) - pos < need:
        raise ValueError("PPM pixels cut short: %d of %d bytes" % (len(data) - pos, need))
    if parts[3] == b"65535":  # two bytes a sample, most significant first
        return w, h, bytes(data[pos:pos + 6 * w * h][0::2])
    return w, h, bytes(data[pos:pos + 3 * w * h])


def rows(w, h, px):
    """Pixel rows of (r, g, b) tuples, indexed [y][x]."""
    return [[tuple(px[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]


def read_png(path):
    return rows(*png_pixels(path))


def read_ppm(data):
    return rows(*ppm_pixels(data))


class Fixture:
    """A fixture program on its own test socket and runtime folder; its output
    goes to a file the tests read lines from. drop: variables of ours not passed on
    unless env_extra sets them."""

    def __init__(self, program, workdir, env_extra, args=(), drop=(), stdin=None):
        self.workdir = workdir
        self.sock_path = os.path.join(workdir, "test.sock")
        env = dict(os.environ)
        for k in ("DISPLAY",) + tuple(drop):
            env.pop(k, None)
        env.update(env_extra)
        env["MVL_TEST_SOCKET"] = self.sock_path
        env["MVL_WIN32_RUNTIME"] = os.path.join(workdir, "runtime")
        self.out_path = os.path.join(workdir, "fixture.out")
        self.out = open(self.out_path, "w")
        self.env = env
        self.proc = subprocess.Popen([program] + list(args), env=env, stdin=stdin, stdout=self.out,
                                     stderr=subprocess.STDOUT)
        wait_for(lambda: os.path.exists(self.sock_path) and "ready" in self.lines(), "the fixture's socket")
        self.conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        connect_local(self.conn, self.sock_path)
        self.conn.settimeout(30)
        self.buf = b""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def lines(self):
        with open(self.out_path) as f:
            return f.read().splitlines()

    def since(self, mark):
        return self.lines()[mark:]

    def ask(self, cmd, multi=False):
        """One answer line, or with multi the lines up to and with "end"."""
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
                        "visible": nums[5], "enabled": nums[6]})
        return out

    def stop(self):
        # Some fixtures end by themselves (a dialog closed).
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait(timeout=30)
        self.out.close()


class AxHost:
    """The widgets' test container on the test's own runtime folder and registry
    (both from the environment; its services server is found by it), on the
    display given."""

    def __init__(self, program, workdir, display):
        self.sock_path = os.path.join(workdir, "axhost.sock")
        self.out_path = os.path.join(workdir, "axhost.out")
        env = dict(os.environ, DISPLAY=display, MVL_TEST_SOCKET=self.sock_path)
        self.out = open(self.out_path, "w")
        self.proc = subprocess.Popen([program], env=env, stdout=self.out, stderr=subprocess.STDOUT)
        print("axhost pid %d" % self.proc.pid, flush=True)
        wait_for(lambda: os.path.exists(self.sock_path) and "ready" in self.lines(), "the host's socket")
        self.conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        connect_local(self.conn, self.sock_path)
        self.conn.settimeout(60)
        self.buf = b""

    def lines(self):
        with open(self.out_path) as f:
            return f.read().splitlines()

    def ask(self, cmd, multi=False):
        """One answer line, or with multi the lines up to and with "end"."""
        self.conn.sendall((cmd + "\n").encode())
        got = []
        while True:
            while b"\n" not in self.buf:
                chunk = self.conn.recv(4096)
                if not chunk:
                    raise SystemExit("the host closed its socket")
                self.buf += chunk
            line, self.buf = self.buf.split(b"\n", 1)
            got.append(line.decode())
            if not multi or got[-1] == "end":
                return got if multi else got[-1]

    def ok(self, cmd):
        got = self.ask(cmd)
        check(got == "ok" or got.startswith("ok "), "%s: %s" % (cmd, got))
        return got

    def idle(self):
        check(self.ask("idle 20000") == "ok", "idle")

    def windows(self):
        out = []
        for line in self.ask("windows", multi=True)[:-1]:
            head, text, rest = line.split('"')
            hwnd, cls = head.split()
            nums = [int(v) for v in rest.split()]
            out.append({"hwnd": hwnd, "cls": cls, "text": text, "id": nums[0], "rect": nums[1:5]})
        return out

    def events(self):
        return self.ask("ax events", multi=True)[:-1]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=30)
        self.out.close()


class Xvfb:
    """A private 640x480x24 X server for a with block; display is its name."""

    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        try:
            num = b""
            end = time.time() + 30
            while not num.endswith(b"\n") and time.time() < end:
                num += os.read(r, 16)
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(r)
        self.display = ":" + num.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=30)

    def xdo(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=30)

    def search(self, *args):
        """The ids xdotool search finds (none: an empty list)."""
        out = subprocess.run(["xdotool", "search", *args], env=self.env, capture_output=True, text=True, timeout=30)
        return out.stdout.split()

    def xwd(self):
        """The whole screen as xwdtopnm gives it; a capture that failed ends the test
        with what the tools said. Where windows of other visuals than the root's are
        on the screen, xwd reads each of them by itself, and a window that goes
        between its list and its read fails the capture (BadDrawable, BadWindow,
        BadMatch): the screen changed under it, and it is taken again."""
        end = time.time() + 30
        while True:
            raw = subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True, timeout=30)
            gone = any(e in raw.stderr for e in (b"BadDrawable", b"BadWindow", b"BadMatch"))
            if raw.returncode == 0 or not gone or time.time() > end:
                break
        if raw.returncode != 0 or not raw.stdout:
            raise SystemExit("xwd failed (status %d): %s" % (raw.returncode, raw.stderr.decode(errors="replace")))
        ppm = subprocess.run(["xwdtopnm"], input=raw.stdout, capture_output=True, timeout=30)
        if ppm.returncode != 0 or not ppm.stdout:
            raise SystemExit("xwdtopnm failed (status %d): %s" % (ppm.returncode, ppm.stderr.decode(errors="replace")))
        return ppm.stdout


def run_mode(mode, tmp, prefix, headless, on_xvfb):
    """Runs headless(workdir) in mode "headless", else on_xvfb(workdir, server) on a
    private Xvfb; the work folder stays when a check failed. The exit status."""
    os.makedirs(tmp, exist_ok=True)
    workdir = tempfile.mkdtemp(prefix="%s-%s-" % (prefix, mode), dir=tmp)
    if mode == "headless":
        headless(workdir)
    else:
        with Xvfb() as srv:
            on_xvfb(workdir, srv)
    if not failures:
        shutil.rmtree(workdir, ignore_errors=True)
    return summary()


def summary():
    """The exit status after the checks, with its line."""
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("passed")
    return 0
