#!/usr/bin/env python3
"""The overlay on screen: runs the overlay fixture headless and on its own Xvfb
(640x480x24) and checks the X server's pixels (xwd captures) and the test socket's
`save screen` captures against pixels worked out here: the test pattern and
pictures written with videofeed, cropped to (49, 75)-(573, 480), prescaled to 405
or 203 lines and passed through 5-6-5, exactly in the view's key pixels of the
rectangle (0, 14)-(524, 14 + lines); the OR-merged capture; lost surfaces; the
16-bit screen; no DirectDraw; the journal; bad shared frames. Every wait has a
bound and waits on a state (a line of the fixture, the server's pixels)."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "display", "tests"))
from screen_lib import (Fixture as _Fixture, Xvfb, check, failures, png_pixels, ppm_pixels,  # noqa: E402
                        summary, wait_for)

FIXTURE, VIDEOFEED, TMP = sys.argv[1], sys.argv[2], sys.argv[3]
W, H, TOP = 640, 480, 14
KEY = (16, 16, 16)


def read_png(path):
    """The pixels as one bytes object."""
    w, h, px = png_pixels(path)
    assert (w, h) == (W, H), (w, h)
    return px


def read_ppm(data):
    w, h, px = ppm_pixels(data)
    assert (w, h) == (W, H), (w, h)
    return px


def write_png(path, px):
    raw = b"".join(b"\x00" + px[y * 3 * W:(y + 1) * 3 * W] for y in range(H))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def view_pixel(x, y):
    if x >= 530 or y >= 430:
        return (0, 0, 0)
    if y < 6 and x < 524:
        return (0, 0x40, 0x80)
    if 100 <= x < 180 and 100 <= y < 120:
        return (255, 255, 0)
    if 300 <= x < 340 and 300 <= y < 330:
        return (15, 15, 15)
    if 400 <= x < 420 and 50 <= y < 60:
        return (24, 24, 24)
    return KEY


VIEW = bytes(c for y in range(H) for x in range(W) for c in view_pixel(x, y))
KEYED = [[VIEW[3 * (y * W + x):3 * (y * W + x) + 3] == bytes(KEY) for x in range(W)] for y in range(H)]


def e5(v):
    return v << 3 | v >> 2


def e6(v):
    return v << 2 | v >> 4


def q565(r, g, b):
    return e5(r >> 3), e6(g >> 2), e5(b >> 3)


def pattern(k):
    """The documented test pattern at marker step k, as bytes."""
    out = bytearray(3 * W * H)
    for y in range(H):
        rb = y // 30
        for x in range(W):
            cb = x // 40
            i = 3 * (y * W + x)
            if 64 + 4 * k <= x < 80 + 4 * k and 232 <= y < 248:
                out[i:i + 3] = b"\xff\xff\xff"
            else:
                out[i:i + 3] = bytes((e5(2 * rb), e6(4 * cb), e5(24 if (rb + cb) % 2 else 8)))
    return bytes(out)


def picture():
    """A picture with every kind of low bits, for videofeed."""
    return bytes(c for y in range(H) for x in range(W)
                 for c in (((x * 7 + y) & 255), ((x ^ y) & 255), ((y * 3) & 255)))


def expected(field, lines, capture=False):
    """The screen: the view with the field's video in its key pixels of the
    rectangle. capture: the key pixels below TOP black, the video OR-merged over
    (0, 14)-(524, 419)."""
    out = bytearray(VIEW)
    for y in range(TOP, H):
        for x in range(W):
            i = 3 * (y * W + x)
            if capture and KEYED[y][x]:
                out[i:i + 3] = b"\0\0\0"
            inside = x < 524 and y < TOP + (405 if capture else lines)
            if not inside or (not capture and not KEYED[y][x]):
                continue
            row = 75 + (y - TOP) * 405 // lines
            j = 3 * (row * W + 49 + x)
            v = q565(field[j], field[j + 1], field[j + 2])
            out[i:i + 3] = bytes(a | b for a, b in zip(out[i:i + 3], v)) if capture else bytes(v)
    return bytes(out)


def first_diff(a, b):
    for i in range(0, len(a), 3):
        if a[i:i + 3] != b[i:i + 3]:
            p = i // 3
            return "(%d, %d) is %s, not %s" % (p % W, p // W, tuple(a[i:i + 3]), tuple(b[i:i + 3]))
    return None


def step_shown(px, lines):
    for y in range(TOP, TOP + lines):
        for x in range(524):
            i = 3 * (y * W + x)
            if px[i:i + 3] == b"\xff\xff\xff" and KEYED[y][x]:
                return (x + 49 - 64) // 4
    return None


PATTERNS = {}


def matches_pattern(px, lines):
    """None when px shows the pattern at some step, else what differs."""
    k = step_shown(px, lines)
    if k is None:
        return "no marker"
    if k not in PATTERNS:
        PATTERNS[k] = pattern(k)
    return first_diff(px, expected(PATTERNS[k], lines))


class Fixture(_Fixture):
    def __init__(self, workdir, env_extra, args=()):
        self.capture_path = os.path.join(workdir, "capture.png")
        # What a case does not set stays unset: the screen, the video source, DirectDraw.
        super().__init__(FIXTURE, workdir, env_extra, [self.capture_path] + list(args),
                         drop=("MVL_SCREEN_BPP", "MVL_VIDEO_SOURCE", "MVL_DDRAW", "MVL_SCREEN_SIZE"))

    def key(self, letter, answer):
        """Presses a key and returns the fixture's new line starting with answer."""
        mark = len(self.lines())
        check(self.ask("key %d down" % ord(letter)) == "ok", "key " + letter)
        check(self.ask("key %d up" % ord(letter)) == "ok", "key " + letter)
        return wait_for(lambda: next((l for l in self.lines()[mark:] if l.startswith(answer)), None),
                        "the fixture's answer " + answer)

    def save(self):
        path = os.path.join(self.workdir, "screen.png")
        check(self.ask("idle 20000") == "ok", "idle")
        check(self.ask("save screen " + path) == "ok", "save screen")
        return read_png(path)

    def journal(self):
        path = os.path.join(self.workdir, "runtime", "journal.log")
        if not os.path.exists(path):
            return []
        return [l.split(" ", 1)[1] for l in open(path).read().splitlines()]


def started(fx):
    line = fx.key("S", "start ")
    check(line == "start 0x00000000 -", "start: " + line)


def shows(get, want, what, bound=20):
    """Waits until get() equals want; records what still differs after the bound."""
    state = {}

    def same():
        state["px"] = get()
        return state["px"] == want
    try:
        wait_for(same, what, bound)
        return state["px"]
    except SystemExit:
        check(False, "%s: %s" % (what, first_diff(state["px"], want)))
        return state["px"]


def shows_pattern(get, lines, what, bound=20):
    state = {}

    def same():
        state["px"] = get()
        state["why"] = matches_pattern(state["px"], lines)
        return state["why"] is None
    try:
        wait_for(same, what, bound)
    except SystemExit:
        check(False, "%s: %s" % (what, state["why"]))
    return state["px"]


def frame_name(tag):
    return "mvl-ddraw-screen-%d-%s" % (os.getpid(), tag)


def unlink_frame(name):
    try:
        os.unlink("/dev/shm/" + name)
    except FileNotFoundError:
        pass


def feed(name, *args):
    r = subprocess.run([VIDEOFEED, name] + list(args), capture_output=True, text=True, timeout=30)
    check(r.returncode == 0, "videofeed %s: %s" % (args, r.stderr))
    return r.stdout.strip()


def on_xvfb():
    """The built-in pattern, then frames from videofeed, as the X server shows them."""
    workdir = tempfile.mkdtemp(prefix="ddraw-screen-", dir=TMP)
    name = frame_name("x")
    srv = Xvfb()
    display = srv.display
    fx = None
    try:
        fx = Fixture(workdir, {"DISPLAY": display})

        def xwd():
            return read_ppm(srv.xwd())
        shows(xwd, VIEW, "the view before the overlay")
        started(fx)
        shows_pattern(xwd, 405, "the server showing the pattern in the key pixels")
        check(matches_pattern(fx.save(), 405) is None, "save screen showing the pattern")
        fx.key("H", "mode 0 0x00000000")
        shows_pattern(xwd, 203, "the server showing the pattern at half height")
        fx.key("F", "mode 1 0x00000000")
        shows_pattern(xwd, 405, "the server showing the pattern at full height again")
        # Lost: the key colour until stopped and started again.
        check(fx.key("L", "lost ") == "lost 0x887601c2", "IsLost after the loss")
        shows(xwd, VIEW, "the server showing no video on a lost surface")
        check(fx.key("I", "islost ") == "islost 0x887601c2", "still lost")
        check(fx.key("X", "stopped ") == "stopped 0", "every object released")
        started(fx)
        check(fx.key("I", "islost ") == "islost 0x00000000", "not lost after the restart")
        shows_pattern(xwd, 405, "the server showing the pattern after the restart")
        fx.stop()
        fx = None

        # A still frame: the pattern written by videofeed, then a PNG.
        unlink_frame(name)
        check(feed(name, "--pattern", "40") == "frame 1", "videofeed's first frame")
        fx = Fixture(workdir, {"DISPLAY": display, "MVL_VIDEO_SOURCE": name})
        started(fx)
        want = expected(pattern(10), 405)
        px = shows(xwd, want, "the server showing videofeed's pattern")
        check(fx.save() == px, "save screen equal to the server's pixels: %s" % first_diff(fx.save(), px))
        line = fx.key("C", "capture ")
        check(line == "capture 101010 saved", "the screen DC reads the key, the capture is saved: " + line)
        cap = read_png(fx.capture_path)
        check(cap == expected(pattern(10), 405, capture=True),
              "OR-merged capture: %s" % first_diff(cap, expected(pattern(10), 405, capture=True)))
        fx.key("H", "mode 0 0x00000000")
        shows(xwd, expected(pattern(10), 203), "the server showing videofeed's pattern at half height")
        png = os.path.join(workdir, "picture.png")
        pic = picture()
        write_png(png, pic)
        check(feed(name, png) == "frame 2", "the frame counter moves")
        shows(xwd, expected(pic, 203), "the server showing videofeed's PNG at half height")
        fx.key("F", "mode 1 0x00000000")
        px = shows(xwd, expected(pic, 405), "the server showing videofeed's PNG at full height")
        check(fx.save() == px, "save screen equal to the server's pixels with the PNG")
    finally:
        if fx is not None:
            fx.stop()
        unlink_frame(name)
        srv.stop()
    if not failures:
        shutil.rmtree(workdir, ignore_errors=True)


def headless(env, args=(), tag="h"):
    workdir = tempfile.mkdtemp(prefix="ddraw-headless-", dir=TMP)
    return workdir, Fixture(workdir, env, args)


def depth_and_journal():
    """16 bits a pixel: the key value 0x1082 and the overlay exactly at 16/16/16;
    the chip's register writes in the journal, by the driver and by the ports."""
    for bpp, args in (("16", ()), ("24", ("--win9x",))):
        workdir, fx = headless({"MVL_SCREEN_BPP": bpp}, args)
        try:
            started(fx)
            check(("key 0x1082" if bpp == "16" else "key 0x101010") in fx.lines(), "key at %s bits" % bpp)
            why = matches_pattern(fx.save(), 405)
            check(why is None, "the pattern at %s bits: %s" % (bpp, why))
            fx.key("H", "mode 0 ")
            j = [l.split(" ", 1) for l in fx.journal()]
            if not args:
                words = [(1, 2 << 16 | 0x3D2, 197), (1, 30 << 16 | 0x3D2, 0), (1, 3 << 16 | 0x3D2, 1),
                         (1, 2 << 16 | 0x3D2, 197), (1, 30 << 16 | 0x3D2, 0), (1, 3 << 16 | 0x3D2, 33),
                         (1, 23 << 16 | 0x3D2, 128)]
                want = [["ExtEscape", "escape=0x494F words=0x%08X 0x%08X 0x%08X" % w] for w in words]
            else:
                writes = [(2, 197), (30, 0), (3, 1), (2, 197), (30, 0), (3, 33), (23, 128)]
                want = [w for i, v in writes for w in (["_outp", "port=0x3D2 value=0x%02X" % i],
                                                       ["_outp", "port=0x3D3 value=0x%02X" % v])]
            check(j == want, "journal %s: %s" % (args, j))
        finally:
            fx.stop()
        if not failures:
            shutil.rmtree(workdir, ignore_errors=True)


def no_directdraw():
    workdir, fx = headless({"MVL_DDRAW": "0"})
    try:
        line = fx.key("S", "start ")
        check(line == "start 0x88760235 DirectDrawCreate", "DirectDrawCreate fails: " + line)
        check("Could not open DirectDraw - check it is installed" in fx.lines(), "the program's message")
        check(fx.save() == VIEW, "the key colour and no video without DirectDraw")
    finally:
        fx.stop()
    if not failures:
        shutil.rmtree(workdir, ignore_errors=True)


def bad_frames():
    """Frames of the wrong size or format, and a name naming no frame: a log line
    each, and the pattern."""
    name = frame_name("bad")
    full = 32 + W * H * 3

    def raw(magic, w, h, fmt, size):
        with open("/dev/shm/" + name, "wb") as f:
            head = magic + struct.pack(">IIIII", w, h, fmt, 1, 1) + bytes(8)
            f.write(head[:size] + bytes(max(0, size - len(head))))
        os.chmod("/dev/shm/" + name, 0o600)
    cases = [
        ("wrong size", lambda: raw(b"MVLV", 320, 240, 1, 32 + 320 * 240 * 3), "is 320 x 240, not 640 x 480"),
        ("wrong format", lambda: raw(b"MVLV", 640, 480, 3, full), "has format 3, not 1"),
        ("short", lambda: raw(b"MVLV", 640, 480, 1, full - 640), "less than a 640 x 480 RGB frame"),
        ("missing", lambda: None, "no shared frame"),
    ]
    try:
        for what, make, log in cases:
            unlink_frame(name)
            make()
            workdir, fx = headless({"MVL_VIDEO_SOURCE": name})
            try:
                started(fx)
                lines = fx.lines()
                check(any(log in l and "the test pattern shows" in l for l in lines), "%s logged: %s" % (what, lines))
                why = matches_pattern(fx.save(), 405)
                check(why is None, "%s gives the pattern: %s" % (what, why))
            finally:
                fx.stop()
            if not failures:
                shutil.rmtree(workdir, ignore_errors=True)
    finally:
        unlink_frame(name)


def main():
    os.makedirs(TMP, exist_ok=True)
    on_xvfb()
    depth_and_journal()
    no_directdraw()
    bad_frames()
    return summary()


sys.exit(main())
