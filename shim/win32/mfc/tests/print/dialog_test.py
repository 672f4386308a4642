#!/usr/bin/python3
"""The page set-up and print dialogs on custom templates and the print preview, on
a private Xvfb driven with xdotool: the results the program writes, and xwd
captures against the program's own captures."""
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
        # The dialog made whole: its buttons come last.
        return out if 1 in out and 2 in out else None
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
        c = controls(pv, "Print", server)
        click(server, c[2][1])
        sl.check(result(pv, "printdlg", 2) == "printdlg 2", "Cancel")
    finally:
        pv.stop()


def preview(work, server):
    pv = PrintView(work, {"DISPLAY": server.display})
    try:
        def view():
            ws = [l for l in pv.ask("windows", multi=True)[:-1] if " 59648 " in l and l.endswith(" 1 1")]
            return ws and [int(v) for v in ws[0].split('"')[2].split()][1:5]
        frame_view = sl.wait_for(view, "the view")
        sl.wait_for(lambda: server.search("--onlyvisible", "--name", "^printview$"), "the frame mapped")
        # Help reaches the frame from the view before the preview.
        click(server, frame_view, pv)
        server.xdo("key", "F1")
        sl.check(pv.ask("idle 20000") == "ok", "idle")
        sl.wait_for(lambda: "help" in pv.lines(), "help before the preview")
        pv.send("preview")
        pv.wait_line("preview 1")
        sl.check(pv.ask("idle 20000") == "ok", "idle")
        rect = sl.wait_for(view, "the preview view")
        # The page fitted into the client area (inside the 1-pixel border) with a
        # margin of 8, at the printer's 3508 x 2480 points.
        cw, ch = rect[2] - rect[0] - 2, rect[3] - rect[1] - 2
        scale = min((cw - 16) / 3508, (ch - 16) / 2480)

        def at(px, py):
            return rect[0] + 1 + 8 + int(px * scale), rect[1] + 1 + 8 + int(py * scale)

        def screen_rows():
            path = os.path.join(work, "screen.png")
            sl.check(pv.ask("save screen " + path) == "ok", "save screen")
            rows = sl.read_png(path)
            x_rows = sl.read_ppm(server.xwd())
            sl.check(x_rows == rows,
                     "the X screen shows the frame as the program drew it")
            return rows

        rows = screen_rows()
        for (px, py), colour in {(780, 660): (255, 0, 0), (1740, 660): (0, 255, 0), (780, 1380): (0, 0, 255),
                                 (1740, 1380): (255, 255, 0), (2800, 2000): (255, 255, 255)}.items():
            x, y = at(px, py)
            sl.check(rows[y][x] == colour, f"page 1 at {px},{py} ({x},{y}): {rows[y][x]} not {colour}")
        x, y = at(3508, 1000)
        sl.check(rows[y][x + 3] == (128, 128, 128), "grey beside the page")

        ws = pv.ask("windows", multi=True)[:-1]

        def button(cid):
            line = [l for l in ws if f" {cid} " in l.split('"')[2] + " " and l.split()[1] == "Button"][0]
            return [int(v) for v in line.split('"')[2].split()][1:5]
        click(server, button(58114), pv)
        rows = screen_rows()
        x, y = at(780, 660)
        sl.check(rows[y][x] == (255, 255, 255), "Next Page: page 2 without the picture")
        click(server, button(58114), pv)
        rows = screen_rows()
        x, y = at(1000, 360)
        sl.check(rows[y][x] == (0, 0, 255), "page 3: the fill inside the clip band")
        x, y = at(1000, 850)
        sl.check(rows[y][x] == (255, 255, 255), "page 3: the fill clipped below 700")

        # The preview takes keys; F1 goes nowhere.
        mark = len(pv.lines())
        server.xdo("key", "F1")
        server.xdo("key", "a")
        pv.wait_line("preview key 65")
        sl.check(pv.ask("idle 20000") == "ok", "idle")
        sl.check("help" not in pv.since(mark), f"F1 taken by the preview's hook: {pv.since(mark)}")

        click(server, button(58112), pv)
        pv.wait_line("preview closed")
        ws = pv.ask("windows", multi=True)[:-1]
        sl.check(not [l for l in ws if " 58112 " in l], "the tool bar is gone")
        sl.check(view() == frame_view, "the view is back in its place")
        mark = len(pv.lines())
        click(server, frame_view, pv)
        server.xdo("key", "F1")
        sl.check(pv.ask("idle 20000") == "ok", "idle")
        sl.wait_for(lambda: "help" in pv.since(mark), "help after the preview")
    finally:
        pv.stop()


def main():
    os.makedirs(TMP, exist_ok=True)
    work = tempfile.mkdtemp(prefix="printdlg_", dir=TMP)
    with sl.Xvfb() as server:
        for name, case in (("pagesetup", page_setup), ("print", print_dialog), ("preview", preview)):
            d = os.path.join(work, name)
            os.makedirs(d)
            case(d, server)
    if not sl.failures:
        shutil.rmtree(work, ignore_errors=True)
    return sl.summary()


if __name__ == "__main__":
    sys.exit(main())
