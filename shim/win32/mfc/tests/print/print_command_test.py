#!/usr/bin/python3
"""The framework's standard print command in a program of its own: the job's PDF
read with pdfinfo, pdftotext and pdftoppm; Cancel in the printing-status window
pressed through the test socket; no printers at all."""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "display", "tests"))
import screen_lib as sl  # noqa: E402
from PIL import Image  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
TMP = os.path.abspath(sys.argv[2])


class PrintView(sl.Fixture):
    """The program with a pipe to its standard input and its test socket."""

    def __init__(self, work, extra=None):
        self.out_dir = os.path.join(work, "out")
        os.makedirs(os.path.join(work, "data"), exist_ok=True)
        env = {"MVL_DATA_ROOT": os.path.join(work, "data"), "MVL_PRINT_DIR": self.out_dir,
               "XDG_CACHE_HOME": os.path.join(work, "cache")}
        env.update(extra or {})
        super().__init__(PROGRAM, work, env, drop=("MVL_PRINTERS",), stdin=subprocess.PIPE)

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def wait_line(self, pattern):
        return sl.wait_for(lambda: next((l for l in self.lines() if re.fullmatch(pattern, l)), None), pattern)

    def pdfs(self):
        return sorted(glob.glob(os.path.join(self.out_dir, "*")))

    def stop(self):
        self.send("close")
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.out.close()


def tool(env, *args):
    r = subprocess.run(args, env=env, capture_output=True, text=True, timeout=60)
    sl.check(r.returncode == 0, f"{args}: {r.stderr}")
    return r.stdout


def printed(work):
    pv = PrintView(work)
    try:
        pv.send("print")
        pv.wait_line(r"printed 3")
        files = pv.pdfs()
        if not sl.check(len(files) == 1 and files[0].endswith(".pdf"), f"one PDF: {files}"):
            return
        pdf = files[0]
        info = tool(pv.env, "pdfinfo", pdf)
        pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
        w, h = map(float, re.search(r"^Page size:\s+([\d.]+) x ([\d.]+)", info, re.M).groups())
        sl.check(pages == 3 and w > h, f"three landscape pages: {pages} {w} x {h}")
        for p in (1, 2, 3):
            text = tool(pv.env, "pdftotext", "-f", str(p), "-l", str(p), pdf, "-")
            sl.check(re.findall(r"Page \d", text) == [f"Page {p}"], f"page {p}: {text!r}")
        tool(pv.env, "pdftoppm", "-r", "300", "-f", "1", "-l", "1", "-png", pdf, os.path.join(work, "p"))
        im = Image.open(glob.glob(os.path.join(work, "p*.png"))[0]).convert("RGB")
        # The picture at (300, 300), 1920 x 1440: quadrants 960 x 720.
        table = {(780, 660): (255, 0, 0), (1740, 660): (0, 255, 0), (780, 1380): (0, 0, 255),
                 (1740, 1380): (255, 255, 0), (302, 302): (255, 0, 0), (2217, 1737): (255, 255, 0),
                 (297, 1000): (255, 255, 255), (2223, 1000): (255, 255, 255), (1000, 1743): (255, 255, 255)}
        for at, colour in table.items():
            sl.check(im.getpixel(at) == colour, f"picture pixel {at}: {im.getpixel(at)} not {colour}")
    finally:
        pv.stop()


def cancelled(work):
    pv = PrintView(work)
    try:
        pv.send("print wait")
        pv.wait_line(r"page 2 waiting")
        ws = pv.ask("windows", multi=True)[:-1]
        status = [l for l in ws if '"Printing"' in l]
        sl.check(len(status) == 1, f"the printing-status window: {ws}")
        cancel = [l for l in ws if '"Cancel"' in l]
        if sl.check(len(cancel) == 1, "its Cancel button"):
            nums = [int(v) for v in cancel[0].split('"')[2].split()]
            x0, y0, x1, y1 = nums[1:5]
            sl.check(pv.ask(f"click 0 {(x0 + x1) // 2} {(y0 + y1) // 2}") == "ok", "click")
        pv.wait_line(r"printed 2")
        sl.check(pv.pdfs() == [], f"a cancelled job leaves no file: {pv.pdfs()}")
        ws = pv.ask("windows", multi=True)[:-1]
        sl.check(not [l for l in ws if '"Printing"' in l], "the status window is gone")
    finally:
        pv.stop()


def no_printers(work):
    pv = PrintView(work, {"MVL_PRINTERS": ""})
    try:
        pv.send("defaults")
        pv.wait_line(r"defaults 0")
        pv.send("print")
        pv.wait_line(r"no printer")
        sl.check(pv.pdfs() == [], "nothing printed")
    finally:
        pv.stop()


def main():
    os.makedirs(TMP, exist_ok=True)
    work = tempfile.mkdtemp(prefix="printcmd_", dir=TMP)
    for name, case in (("printed", printed), ("cancelled", cancelled), ("none", no_printers)):
        d = os.path.join(work, name)
        os.makedirs(d)
        case(d)
    if not sl.failures:
        shutil.rmtree(work, ignore_errors=True)
    return sl.summary()


if __name__ == "__main__":
    sys.exit(main())
