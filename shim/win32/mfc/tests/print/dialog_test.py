#!/usr/bin/python3
"""The page set-up and print dialogs on custom templates, on a private Xvfb driven
with xdotool: the results the program writes, and xwd captures against the
dialog's own capture."""
import os
import re
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "display", "tests"))
sys.path.insert(0, HERE)
import screen_lib as sl  # noqa: E402
from print_command_test import PrintView  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
TMP = os.path.abspath(sys.argv[2])


def controls(pv, title, server=None):
    """The dialog's windows once it is shown (and mapped on the X server):
    {id or text: (hwnd, rect, text)}."""
    if server is not None:
        sl.wait_for(lambda: server.search("--onlyvisible", "--name", f"^{title}$"), "the dialog mapped")

    def shown():
        lines = pv.ask("windows", multi=True)[:-1]
        if not any(f'"{title}"' in l and l.split()[1] == "#32770" for l in lines):
            return None
        out = {}
        for l in lines:
            head, text, rest = l.split('"')
            nums = [int(v) for v in rest.split()]
            out[nums[0] if nums[0] else text] = (head.split()[0], nums[1:5], text)
        return out
    return sl.wait_for(shown, "the dialog " + title)


def click(server, rect, pv=None):
    x0, y0, x1, y1 = rect
    server.xdo("mousemove", str((x0 + x1) // 2), str((y0 + y1) // 2))
    server.xdo("click", "1")
    if pv is not None:
        # Keys go to the focus as they arrive: the click must have been taken first.
        sl.check(pv.ask("idle 20000") == "ok", "idle after a click")


def set_edit(server, pv, rect, text):
    click(server, rect, pv)
    server.xdo("key", "End")
    for _ in range(8):
        server.xdo("key", "BackSpace")
    server.xdo("type", text)
    pv.ask("idle 20000")


def result(pv, prefix, count):
    return sl.wait_for(lambda: ([l for l in pv.lines() if l.startswith(prefix)] + [None] * count)[count - 1],
                       prefix)


def check_capture(server, pv, work, dialog):
    """The X screen over the dialog shows what the dialog drew."""
    pv.ask("idle 20000")
    hwnd, rect, _ = dialog
    path = os.path.join(work, "dialog.png")
    sl.check(pv.ask(f"save {hwnd} {path}") == "ok", "dialog capture")
    own = sl.read_png(path)
    screen = sl.read_ppm(server.xwd())
    x0, y0 = rect[0], rect[1]
    same = all(screen[y0 + y][x0:x0 + len(own[0])] == own[y] for y in range(len(own)))
    sl.check(same, "the xwd capture over the dialog equals the dialog's own pixels")


def page_setup(work, server):
    pv = PrintView(work, {"DISPLAY": server.display})
    try:
        pv.send("pagesetup")
        c = controls(pv, "Page Setup", server)
        sl.check(c[1155][2] == "1000" and c[1137][2] == "A4", f"the dialog starts from the settings: {c[1155]}")
        check_capture(server, pv, work, c["Page Setup"])
        click(server, c[1057][1], pv)
        set_edit(server, pv, c[1155][1], "500")
        click(server, c[1][1])
        line = result(pv, "pagesetup", 1)
        sl.check(line == "pagesetup 1 orientation 2 paper 9 margins 500 1000 1000 1000 thousandths 1",
                 f"OK: landscape, left margin 500: {line}")

        # Cancel changes nothing, whatever was chosen.
        pv.send("pagesetup")
        c = controls(pv, "Page Setup", server)
        sl.check(c[1155][2] == "500", "the margins were kept")
        click(server, c[1056][1], pv)
        set_edit(server, pv, c[1155][1], "700")
        click(server, c[2][1])
        line = result(pv, "pagesetup", 2)
        sl.check(line == "pagesetup 2 orientation 2 paper 9 margins 500 1000 1000 1000 thousandths 0",
                 f"Cancel: {line}")

        # A margin below the minimum becomes the minimum.
        pv.send("pagesetup")
        c = controls(pv, "Page Setup", server)
        set_edit(server, pv, c[1156][1], "100")
        click(server, c[1][1])
        line = result(pv, "pagesetup", 3)
        sl.check(line == "pagesetup 1 orientation 2 paper 9 margins 500 250 1000 1000 thousandths 1",
                 f"minimum margin: {line}")
    finally:
        pv.stop()


def print_dialog(work, server):
    pv = PrintView(work, {"DISPLAY": server.display})
    try:
        pv.send("printdlg")
        c = controls(pv, "Print", server)
        sl.check(c[1139][2] == "MvlScope PDF" and c[1098][2] == "MvlPdf" and c[1101][2] == "LPT1:",
                 f"the default printer first: {c[1139][2]} {c[1098][2]} {c[1101][2]}")
        check_capture(server, pv, work, c["Print"])
        # The list's second printer, by the keyboard on the opened list.
        click(server, c[1139][1], pv)
        server.xdo("key", "Down")
        server.xdo("key", "Return")
        pv.ask("idle 20000")
        c = controls(pv, "Print", server)
        sl.check(c[1139][2] == "FTP644 Thermal" and c[1098][2] == "FTP644",
                 f"the thermal printer listed second: {c[1139][2]} {c[1098][2]}")
        click(server, c[1][1])
        line = result(pv, "printdlg", 1)
        sl.check(line == "printdlg 1 offsets 8 15 30 names FTP644|FTP644 Thermal|COM1: devmode FTP644 Thermal|8|1",
                 f"its names and settings: {line}")
        pv.send("printdlg")
        c = controls(pv, "Print")
        click(server, c[2][1])
        sl.check(result(pv, "printdlg", 2) == "printdlg 2", "Cancel")
    finally:
        pv.stop()


def main():
    os.makedirs(TMP, exist_ok=True)
    work = tempfile.mkdtemp(prefix="printdlg_", dir=TMP)
    with sl.Xvfb() as server:
        for name, case in (("pagesetup", page_setup), ("print", print_dialog)):
            d = os.path.join(work, name)
            os.makedirs(d)
            case(d, server)
    if not sl.failures:
        shutil.rmtree(work, ignore_errors=True)
    return sl.summary()


if __name__ == "__main__":
    sys.exit(main())
