#!/usr/bin/python3
"""The clipboard across programs and the desktop window's DC. Every program runs
as its own process on one runtime folder; the desktop copy is checked against the
test socket's "save screen" and, on a private Xvfb, against xwd; the X clipboard
against xclip.
Arguments: headless|xvfb CLIPFIXTURE OLECLIPFIXTURE TMP."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "display", "tests"))
import screen_lib as sl  # noqa: E402
from PIL import Image  # noqa: E402

MODE, CLIP, OLECLIP, TMP = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), \
    os.path.abspath(sys.argv[4])


def runner(work, display):
    env = dict(os.environ, MVL_WIN32_RUNTIME=os.path.join(work, "runtime"), DISPLAY=display or "")

    def run(*args, program=CLIP, stdin=None):
        r = subprocess.run([program, *map(str, args)], env=env, capture_output=True, text=True, timeout=60,
                           input=stdin)
        sl.check(r.returncode == 0, f"{args}: status {r.returncode} {r.stderr}")
        return r.stdout.strip()
    return run, env


def clipboard(work, server):
    run, env = runner(work, server.display if server else None)
    # A bitmap 525 pixels wide (rows padded to four bytes) set by one program is
    # read by another as a DIB.
    run("setbitmap", 525, 40)
    sl.check(run("has", 2) == "1 0" and run("has", 8) == "1 0", "CF_BITMAP and CF_DIB offered")
    sl.check(run("has", 1) == "0 1", "no text: not offered, null")
    ppm = os.path.join(work, "dib.ppm")
    sl.check(run("getdib", ppm) == "dib 525 40 24", "a 24-bit DIB of width 525")
    im = Image.open(ppm).convert("RGB")
    bad = [(x, y) for y in range(40) for x in range(525)
           if im.getpixel((x, y)) != ((7 * x) & 255, (5 * y) & 255, (x + y) & 255)]
    sl.check(not bad, f"the DIB's pixels are the bitmap's: {bad[:5]}")

    # Text through the framework's data source; another program reads it.
    text = b"a\tb\r\n"
    sl.check(run(text.hex(), program=OLECLIP) == "set", "the data source reached the clipboard")
    sl.check(run("gettext") == text.hex(), "CF_TEXT read by another program")
    sl.check(run("has", 2) == "0 1" and run("has", 8) == "0 1", "emptied: the bitmap is gone")
    if server:
        r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=server.env, capture_output=True,
                           timeout=30)
        sl.check(r.returncode == 0 and r.stdout == text, f"the X clipboard: {r.stdout!r} {r.stderr!r}")

    # While one program holds the clipboard open, another cannot open it.
    holder = subprocess.Popen([CLIP, "hold"], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    sl.check(holder.stdout.readline().strip() == "ready", "the holder opened the clipboard")
    sl.check(run("open") == "0", "held by another program")
    holder.stdin.close()
    holder.wait(timeout=30)
    sl.check(run("open") == "1", "free again")


def desktop(work, server):
    env = {"DISPLAY": server.display} if server else {}
    # The second program shares the first one's runtime folder: one machine.
    os.makedirs(os.path.join(work, "runtime"), exist_ok=True)
    os.makedirs(os.path.join(work, "second"), exist_ok=True)
    os.symlink(os.path.join(work, "runtime"), os.path.join(work, "second", "runtime"))
    with sl.Fixture(CLIP, work, env, args=["window", "100", "80", "200", "120", "2060a0"]) as fx, \
            sl.Fixture(CLIP, os.path.join(work, "second"), env, args=["window", "400", "300", "100", "80", "c04020"]) as other:
        fx.idle()
        other.idle()
        copy = os.path.join(work, "desktop.png")
        saved = os.path.join(work, "screen.png")
        sl.check(fx.ask("desktop " + copy) == "ok", "desktop copy saved")
        sl.check(fx.ask("save screen " + saved) == "ok", "screen saved")
        cw, ch, cpx = sl.png_pixels(copy)
        sw, sh, spx = sl.png_pixels(saved)
        sl.check((cw, ch) == (640, 480) and (cw, ch, cpx) == (sw, sh, spx),
                 "the desktop copy equals the saved screen pixel for pixel")
        rows = sl.rows(cw, ch, cpx)
        sl.check(rows[90][110] == (255, 255, 255) and rows[150][200] == (0x20, 0x60, 0xa0), "the fixture's window")
        # The other program's window is not in this program's desktop (the cost of
        # composing only our own windows).
        sl.check(rows[340][450] == (0, 0, 0), "another program's window is absent")
        if server:
            xrows = sl.read_ppm(server.xwd())
            sl.check(all(xrows[y][100:300] == rows[y][100:300] for y in range(80, 200)),
                     "the Xvfb capture over the fixture's frame equals the desktop copy")
            sl.check(xrows[340][450] == (0xc0, 0x40, 0x20), "the other program's window is on the X screen")


def headless(work):
    clipboard(work, None)
    desktop(os.path.join(work, "desk"), None)


def on_xvfb(work, server):
    clipboard(work, server)
    desktop(os.path.join(work, "desk"), server)


if __name__ == "__main__":
    sys.exit(sl.run_mode(MODE, TMP, "clipboard", headless, on_xvfb))
