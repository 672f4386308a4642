#!/usr/bin/env python3
"""Screen test of the framework's frame: runs the frame fixture headless (mode
"headless": input and captures through the test socket) or on its own Xvfb (mode
"xvfb": input by xdotool, captures by xwd). It checks what the template made
(document, frame of the program's class at (0, 0) 640 x 480, the view filling the
client area), finds the frame from another process, works the menu (items routed
from the frame to the view, the document, the frame and the application; items
greyed, checked and radio-marked by their command-UI updates; a button whose state
the idle update sets), the accelerators, ClipCursor and the drag of a dialog by
0xF012, the recent-file list across restarts, and docking: a dialog bar docked at
the bottom, floated, dragged by its floating frame's caption and by its gripper,
docked again by a drop, hidden and shown, each layout through the frame's own
RecalcLayout. Positions come from the capture
and the documented layout (a pop-up row is the font's height + 5, 2 pixels inside
the frame; a separator 7; the mark column 16). Every wait has a bound."""
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "display", "tests"))
from screen_lib import connect_local  # noqa: E402

MODE, FIXTURE, FINDER, TMP = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
FRAME_CLASS = "{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
failures = []
FACE, BLACK, GREY, VIEW = (192, 192, 192), (0, 0, 0), (128, 128, 128), (0, 64, 0)
VK = {"ctrl": 17, "p": 80, "l": 76, "q": 81, "F6": 117, "F7": 118, "F8": 119}
NAMES = ["C:\\MvlScope\\setups\\one.set", "C:\\MvlScope\\setups\\two.set", "C:\\MvlScope\\setups\\three.set",
         "C:\\MvlScope\\setups\\four & more.set"]
REGISTRY_KEY = "[Software\\Local AppWizard-Generated Applications\\framefixture\\Recent File List]"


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
    px = bytes(data[pos:pos + 6 * w * h][0::2]) if parts[3] == b"65535" else data[pos:pos + 3 * w * h]
    return [[tuple(px[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]


class Fixture:
    def __init__(self, workdir, env_extra, run):
        self.sock_path = os.path.join(workdir, "test%d.sock" % run)
        self.env = dict(os.environ)
        self.env.pop("DISPLAY", None)
        self.env.update(env_extra)
        self.env["MVL_TEST_SOCKET"] = self.sock_path
        self.env["MVL_WIN32_RUNTIME"] = os.path.join(workdir, "runtime")
        self.env["MVL_REGISTRY_DIR"] = os.path.join(workdir, "registry")
        self.out_path = os.path.join(workdir, "fixture%d.out" % run)
        self.out = open(self.out_path, "w")
        self.proc = subprocess.Popen([FIXTURE], env=self.env, stdout=self.out, stderr=subprocess.STDOUT,
                                     stdin=subprocess.PIPE, text=True)
        wait_for(lambda: os.path.exists(self.sock_path) and "ready" in self.lines(), "the fixture's socket")
        self.conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        connect_local(self.conn, self.sock_path)
        self.conn.settimeout(30)
        self.buf = b""

    def lines(self):
        with open(self.out_path) as f:
            return f.read().splitlines()

    def since(self, mark, prefixes=("frame got", "view command", "doc command", "frame command", "app command")):
        return [l for l in self.lines()[mark:] if l.startswith(prefixes)]

    def tell(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def told(self, line, answer_prefix):
        """A line to the fixture's input, and the answer it writes."""
        mark = len(self.lines())
        self.tell(line)
        return wait_for(lambda: next((l for l in self.lines()[mark:] if l.startswith(answer_prefix)), None),
                        "the answer to " + line)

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
                        "visible": nums[5], "enabled": nums[6]})
        return out

    def popups(self):
        return sorted(w["rect"] for w in self.windows() if w["cls"] == "#32768" and w["visible"])

    def cursor(self):
        return [int(v) for v in self.told("cursor", "cursor ").split()[1:]]

    def close(self):
        self.tell("close")
        self.proc.wait(timeout=30)
        self.out.close()
        check(self.proc.returncode == 0 and "exit" in self.lines(), "the fixture ended by closing its frame")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait(timeout=30)
        if not self.out.closed:
            self.out.close()


def bar_height(px):
    h = 0
    while px[h][630] == FACE:
        h += 1
    return h


def titles(px, height):
    """The bar's text clusters (left, right), left to right."""
    cols = [x for x in range(640) if any(px[y][x] == BLACK for y in range(height))]
    out = []
    for x in cols:
        if out and x - out[-1][1] <= 5:
            out[-1][1] = x
        else:
            out.append([x, x])
    return out


def registry_entries(workdir):
    """The recent-file values of the registry's text file, in file order."""
    path = os.path.join(workdir, "registry", "HKEY_CURRENT_USER.txt")
    lines = open(path).read().splitlines()
    if REGISTRY_KEY not in lines:
        return None
    out = []
    for line in lines[lines.index(REGISTRY_KEY) + 1:]:
        if line.startswith("["):
            break
        if line.strip():
            name, data = line.split(" = ", 1)
            out.append((name.strip('"'), data))
    return out


def sz(text):
    return 'sz:"%s\\0"' % text.replace("\\", "\\\\")


class Driver:
    """Input and captures of one run: by the test socket or by xdotool and xwd."""

    def __init__(self, fx, xenv):
        self.fx, self.xenv = fx, xenv

    def xdo(self, *args):
        subprocess.run(["xdotool", *args], env=self.xenv, check=True, timeout=30)

    def screen(self):
        self.fx.idle()
        if self.xenv is None:
            shot = self.fx.sock_path + ".png"
            check(self.fx.ask("save screen %s" % shot) == "ok", "save")
            return read_png(shot)
        raw = subprocess.run(["xwd", "-root", "-silent"], env=self.xenv, capture_output=True, timeout=30).stdout
        return read_ppm(subprocess.run(["xwdtopnm"], input=raw, capture_output=True, timeout=30).stdout)

    def taken(self, act, presses):
        """Runs an input action, waits until its presses reached the window layer,
        then until the program is idle."""
        before = int(self.fx.ask("presses"))
        act()
        wait_for(lambda: int(self.fx.ask("presses")) >= before + presses, "the input taken")
        self.fx.idle()

    def move(self, x, y):
        if self.xenv is None:
            self.fx.ask("move %d %d" % (x, y))
        else:
            self.xdo("mousemove", str(x), str(y))

    def click(self, x, y):
        def act():
            if self.xenv is None:
                self.fx.ask("move %d %d" % (x, y))
                self.fx.ask("click 0 %d %d" % (x, y))
            else:
                self.xdo("mousemove", str(x), str(y))
                self.xdo("click", "1")
        self.taken(act, 2)

    def button(self, down, x, y):
        def act():
            if self.xenv is None:
                self.fx.ask("%s 0 %d %d" % ("down" if down else "up", x, y))
            else:
                self.xdo("mousedown" if down else "mouseup", "1")
        self.taken(act, 1)

    def keys(self, *names):
        """A chord: the keys pressed in order, released in reverse."""
        def act():
            if self.xenv is None:
                for k in names:
                    self.fx.ask("key %d down" % VK[k])
                for k in reversed(names):
                    self.fx.ask("key %d up" % VK[k])
            else:
                # The server shows what the program shows (a closed pop-up gone)
                # before a key goes to the window that has the keyboard.
                want = 1 + len(self.fx.popups())
                wait_for(lambda: self.mapped() == want, "the server showing %d windows" % want)
                self.xdo("key", "+".join(names))
        self.taken(act, 2 * len(names))

    def mapped(self):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "^framefixture$"], env=self.xenv,
                             capture_output=True, text=True, timeout=30)
        return len(out.stdout.split())


def open_popup(d, title):
    d.click(*title)
    ps = wait_for(lambda: d.fx.popups(), "the pop-up")
    check(len(ps) == 1, "one pop-up open: %s" % ps)
    return ps[0]


def close_popups(d):
    d.click(600, 450)
    check(d.fx.popups() == [], "the pop-up closed by a click outside")


def marks(px, popup, row, k, sep):
    """The dark pixels of row k's mark column (sep separators above it), relative to its centre."""
    l, t = popup[0], popup[1]
    top = t + 2 + k * row + sep * 7
    cx, cy = l + 2 + 8, top + row // 2
    return {(x - cx, y - cy) for y in range(top, top + row) for x in range(l + 2, l + 18) if px[y][x] == BLACK}


DISK = {(dx, dy) for dx in range(-3, 4) for dy in range(-3, 4) if dx * dx + dy * dy <= 10}


def row_text(px, popup, row, k, sep):
    l, t, r = popup[0], popup[1], popup[2]
    top = t + 2 + k * row + sep * 7
    return [px[y][x] for y in range(top, top + row) for x in range(l + 18, r - 18)]


def item_at(popup, row, k, sep):
    return (popup[0] + 30, popup[1] + 2 + k * row + sep * 7 + row // 2)


def first_run(fx, d, workdir):
    fx.idle()
    lines = fx.lines()
    check(lines.index("document new") < lines.index("view initial update") < lines.index("activate frame 1"),
          "document, the view's initial update, then the view told of the frame's activation: %s" % lines)
    check("frame style 90000000 exstyle 00000000" in lines, "the frame's styles: %s" % lines)
    wins = fx.windows()
    frames = [w for w in wins if w["cls"] == FRAME_CLASS]
    check(len(frames) == 1 and frames[0]["rect"] == [0, 0, 640, 480] and frames[0]["visible"],
          "the frame of the program's class at (0, 0), 640 x 480: %s" % frames)
    px = d.screen()
    bh = bar_height(px)
    check(10 < bh < 40, "a bar %d pixels high" % bh)
    views = [w for w in wins if w["id"] == 0xE900]
    check(len(views) == 1 and views[0]["rect"] == [0, bh, 640, 480], "the view fills the client area: %s" % views)
    check(px[bh + 100][300] == VIEW and px[479][639] == VIEW, "the view's own drawing below the bar")
    buttons = [w for w in wins if w["id"] == 202]
    check(len(buttons) == 1 and buttons[0]["enabled"] == 0, "the button disabled by its idle update: %s" % buttons)

    # Another process finds the frame by its class; a command posted there reaches the view.
    mark = len(fx.lines())
    env = dict(fx.env)
    out = subprocess.run([FINDER, FRAME_CLASS, "200"], env=env, capture_output=True, text=True, timeout=30)
    check(out.stdout.strip() == "found", "FindWindow from another process: %s" % out.stdout)
    wait_for(lambda: "view command 200" in fx.lines()[mark:], "the posted command")
    fx.idle()
    check(fx.since(mark) == ["frame got 200", "view command 200"], "routed from the frame: %s" % fx.since(mark))
    out = subprocess.run([FINDER, "NoSuchClass"], env=env, capture_output=True, text=True, timeout=30)
    check(out.stdout.strip() == "none", "no window of another class")

    file_t, view_t = titles(px, bh)[:2]
    file_title = ((file_t[0] + file_t[1]) // 2, bh // 2)
    view_title = ((view_t[0] + view_t[1]) // 2, bh // 2)
    popup = open_popup(d, view_title)
    rows = popup[3] - popup[1] - 4 - 7
    check(rows % 8 == 0, "the View pop-up's rows: %d pixels" % rows)
    row = rows // 8
    px = d.screen()
    locked = row_text(px, popup, row, 1, 0)
    check(GREY in locked and BLACK not in locked, "Locked greyed by its update")
    check(marks(px, popup, row, 2, 0) == set(), "no check on Armed")
    check(marks(px, popup, row, 4, 1) == DISK and marks(px, popup, row, 3, 1) == set(),
          "the radio mark of the update on Vectors")
    mark = len(fx.lines())
    d.click(*item_at(popup, row, 0, 0))
    check(fx.since(mark) == ["frame got 200", "view command 200"], "Grid once, from the frame: %s" % fx.since(mark))
    check(fx.popups() == [], "closed after the command")

    # Greyed, separator and outside: no command.
    mark = len(fx.lines())
    popup = open_popup(d, view_title)
    d.click(*item_at(popup, row, 1, 0))
    d.click(popup[0] + 30, popup[1] + 2 + 3 * row + 3)
    check(len(fx.popups()) == 1, "still open after the greyed item and the separator")
    close_popups(d)
    check(fx.since(mark) == [], "no command from greyed, separator or outside: %s" % fx.since(mark))

    # Each target of the route, and the updates that follow a command.
    for k, sep, want in ((2, 0, "view command 202"), (3, 1, "view command 210"), (5, 1, "doc command 212"),
                         (6, 1, "frame command 213")):
        mark = len(fx.lines())
        popup = open_popup(d, view_title)
        d.click(*item_at(popup, row, k, sep))
        got = fx.since(mark)
        check(len(got) == 2 and got[0].startswith("frame got ") and got[1] == want, "%s: %s" % (want, got))
    buttons = [w for w in fx.windows() if w["id"] == 202]
    check(buttons[0]["enabled"] == 1, "the button enabled by the idle update after Armed")
    popup = open_popup(d, view_title)
    px = d.screen()
    check(len(marks(px, popup, row, 2, 0)) >= 10 and marks(px, popup, row, 2, 0) != DISK, "the check on Armed")
    check(marks(px, popup, row, 3, 1) == DISK and marks(px, popup, row, 4, 1) == set(), "the radio mark moved to Dots")
    close_popups(d)

    # Accelerators: Ctrl+P once; Ctrl+L's command is greyed by its update; Ctrl+Q has no entry.
    for chord, want in ((("ctrl", "p"), ["frame got 200", "view command 200"]), (("ctrl", "l"), ["frame got 201"]),
                        (("ctrl", "q"), [])):
        mark = len(fx.lines())
        d.keys(*chord)
        check(fx.since(mark) == want, "%s: %s" % ("+".join(chord), fx.since(mark)))

    # ClipCursor keeps the pointer inside; no clip frees it.
    d.keys("F7")
    check("view command 215" in fx.lines(), "the clip command")
    for to, kept in (((150, 150), [150, 150]), ((500, 400), [299, 249]), ((20, 30), [100, 100])):
        d.move(*to)
        wait_for(lambda: fx.cursor() == kept, "the pointer kept at %s for %s" % (kept, to), bound=10)
    d.keys("F8")
    check("view command 216" in fx.lines(), "the unclip command")
    d.move(500, 400)
    wait_for(lambda: fx.cursor() == [500, 400], "the pointer free again", bound=10)

    # The empty list: the placeholder stays, greyed.
    popup = open_popup(d, file_title)
    check(popup[3] - popup[1] == 4 + 3 * row + 7, "File: Open, the placeholder, Exit")
    px = d.screen()
    placeholder = row_text(px, popup, row, 1, 0)
    check(GREY in placeholder and BLACK not in placeholder, "the placeholder greyed")
    close_popups(d)
    check(fx.told("menu", "file menu") == "file menu|&Open|Recent File||E&xit", "the placeholder's text")

    # A dialog dragged by 0xF012 from a press anywhere in it.
    d.keys("F6")
    dialogs = wait_for(lambda: [w for w in fx.windows() if w["cls"] == "#32770" and w["visible"]], "the dialog")
    l, t, r, b = dialogs[0]["rect"]
    check((l, t) == (200, 150), "the dialog at (200, 150): %s" % dialogs[0]["rect"])
    if MODE == "xvfb":
        wait_for(lambda: d.mapped() == 2, "the server showing the dialog")
    start = (l + 20, b - 8)
    d.move(*start)
    d.button(True, *start)
    dx, dy = 60, 40
    for k in range(1, 5):
        d.move(start[0] + dx * k // 4, start[1] + dy * k // 4)
    moved = [l + dx, t + dy, r + dx, b + dy]
    wait_for(lambda: [w["rect"] for w in fx.windows() if w["cls"] == "#32770"] == [moved], "the dialog following",
             bound=10)
    d.button(False, start[0] + dx, start[1] + dy)
    check([w["rect"] for w in fx.windows() if w["cls"] == "#32770"] == [moved], "the dialog where it was dropped")
    px = d.screen()
    check(px[t + 5][l + 5] == VIEW, "the view where the dialog was")
    check(px[b + dy - 5][r + dx - 5] == FACE and px[t + dy][l + dx] == GREY, "the dialog (its border) where it went")

    # Four names, written back as each comes.
    for name in NAMES:
        fx.told("add " + name, "added ")
    want = [("File%d" % (k + 1), sz(n)) for k, n in enumerate(reversed(NAMES))]
    check(registry_entries(workdir) == want, "the list written back: %s" % registry_entries(workdir))
    return row


def later_run(fx, d, workdir, row, names, click_second):
    fx.idle()
    px = d.screen()
    bh = bar_height(px)
    file_t = titles(px, bh)[0]
    popup = open_popup(d, ((file_t[0] + file_t[1]) // 2, bh // 2))
    n = len(names)
    check(popup[3] - popup[1] == 4 + (2 + n) * row + 7, "File: Open, %d names, Exit: %s" % (n, popup))
    px = d.screen()
    for k in range(n):
        text = row_text(px, popup, row, 1 + k, 0)
        check(BLACK in text and GREY not in text, "entry %d shown enabled" % (k + 1))
    close_popups(d)
    labels = ["&%d %s" % (k + 1, name.replace("&", "&&")) for k, name in enumerate(names)]
    check(fx.told("menu", "file menu") == "|".join(["file menu", "&Open"] + labels + ["", "E&xit"]),
          "the entries in order: %s" % fx.lines()[-1])
    if click_second:
        popup = open_popup(d, ((file_t[0] + file_t[1]) // 2, bh // 2))
        mark = len(fx.lines())
        d.click(*item_at(popup, row, 2, 0))
        check(fx.since(mark) == ["frame got 57617", "app command 57617 " + names[1]],
              "the second entry: %s" % fx.since(mark))


GRIP, LIGHT, CAPTION = (54, 108, 161), (125, 162, 197), (0, 0, 128)


def layouts(fx):
    """The view rectangles of each RecalcLayout the frame's override ran: (before, after)."""
    out = []
    for l in fx.lines():
        if l.startswith("layout before "):
            nums = [int(v) for v in l.split()[2:6] + l.split()[7:11]]
            out.append((nums[:4], nums[4:]))
    return out


def view_rect(fx):
    return next(w["rect"] for w in fx.windows() if w["id"] == 0xE900)


def floating(fx):
    return [w for w in fx.windows() if w["text"] == "Fixture Bar" and w["cls"] != "#32770" and w["visible"]]


def dock_run(fx, d):
    fx.idle()
    px = d.screen()
    bh = bar_height(px)
    check(view_rect(fx) == [0, bh, 640, 480], "the view before any bar")
    answer = fx.told("bar", "bar created ")
    cx, cy = int(answer.split()[3]), int(answer.split()[5])
    wait_for(lambda: "bar docked" in fx.lines(), "the bar docked")
    fx.idle()
    check(0 < cy < 100 and 0 < cx < 640, "the bar's size %d x %d" % (cx, cy))
    bars = [w for w in fx.windows() if w["id"] == 101]
    check(len(bars) == 1 and bars[0]["rect"] == [0, 480 - cy, 640, 480],
          "docked at the bottom across the full width, %d high: %s" % (cy, bars))
    check(view_rect(fx) == [0, bh, 640, 480 - cy], "the view above it: %s" % view_rect(fx))
    px = d.screen()
    top = 480 - cy
    mid = top + cy // 2
    check(all(px[top][x] == LIGHT for x in range(0, 640, 7)), "the bar's top border across the width")
    check(px[top - 1][300] == VIEW and px[top + 3][630] == FACE, "the view ends where the bar begins")
    check([px[mid][x] for x in range(1, 7)] == [FACE, GRIP, FACE, LIGHT, FACE, FACE],
          "the bar's own gripper at x 2 to 4: %s" % [px[mid][x] for x in range(1, 7)])
    check(px[top + 2][3] == GRIP and px[479][3] == LIGHT, "the gripper from below the border to the bottom")
    # The bar's buttons: Cal disabled by its idle update, Run routed to the view.
    cal = [w for w in fx.windows() if w["id"] == 203]
    run = [w for w in fx.windows() if w["id"] == 204]
    check(len(cal) == 1 and cal[0]["enabled"] == 0 and run[0]["enabled"] == 1, "Cal disabled, Run enabled")
    mark = len(fx.lines())
    r = run[0]["rect"]
    d.click((r[0] + r[2]) // 2, (r[1] + r[3]) // 2)
    check(fx.since(mark) == ["frame got 204", "view command 204"], "Run through the frame: %s" % fx.since(mark))

    # Floating at (0, 100), left-aligned: a frame of the program's class, no close box, no gripper.
    fx.tell("float 0 100 4096")
    wait_for(lambda: "bar floated" in fx.lines(), "the bar floated")
    fx.idle()
    created = [l for l in fx.lines() if l.startswith("float frame created")]
    check(len(created) == 1 and not int(created[0].split()[-1], 16) & 0x80000,
          "a floating frame of the named class without the system menu: %s" % created)
    fl = floating(fx)
    want = [0, 100, cx + 2, 100 + cy + 20]
    check(len(fl) == 1 and fl[0]["rect"] == want, "the floating frame at (0, 100): %s, want %s" % (fl, want))
    check(view_rect(fx) == [0, bh, 640, 480], "the view takes the room back: %s" % view_rect(fx))
    if MODE == "xvfb":
        wait_for(lambda: d.mapped() == 2, "the server showing the floating frame")
    px = d.screen()
    l, t, rr, b = want
    check(all(px[y][x] == CAPTION for y in range(t + 2, t + 17) for x in range(rr - 19, rr - 1)),
          "no close box at the caption's end")
    check(px[t + 1 + 18 + cy // 2][l + 1 + 3] == FACE and px[t + 1 + 18 + 5][l + 1 + 150] != VIEW,
          "the floating bar without a gripper, over the view")

    # A caption drag moves it by the drag; the press is seen as (2, 513).
    mark = len(fx.lines())
    start = (l + 40, t + 8)
    d.move(*start)
    d.button(True, *start)
    check("float setcursor 2 513" in fx.lines()[mark:], "the caption press in WM_SETCURSOR: %s" % fx.lines()[mark:])
    dx, dy = 100, 60
    for k in range(1, 5):
        d.move(start[0] + dx * k // 4, start[1] + dy * k // 4)
    moved = [l + dx, t + dy, rr + dx, b + dy]
    wait_for(lambda: [w["rect"] for w in floating(fx)] == [moved], "the frame following the drag", bound=10)
    d.button(False, start[0] + dx, start[1] + dy)
    check([w["rect"] for w in floating(fx)] == [moved], "the frame where it was dropped")
    check(view_rect(fx) == [0, bh, 640, 480], "still floating after the drop")

    # Docked again by the call.
    fx.tell("dock")
    wait_for(lambda: fx.lines().count("bar docked") == 2, "docked again")
    fx.idle()
    wait_for(lambda: floating(fx) == [], "the empty floating frame gone")
    check(view_rect(fx) == [0, bh, 640, 480 - cy], "the view shrinks again")

    # Dragged off by the gripper it floats and the view grows; dropped back it docks.
    grip = (3, 480 - cy // 2)
    d.move(*grip)
    d.button(True, *grip)
    for k in range(1, 5):
        d.move(grip[0], grip[1] - 50 * k)
    wait_for(lambda: view_rect(fx) == [0, bh, 640, 480], "the view growing as the bar floats", bound=10)
    off = [-1, 480 - cy - 19 - 200, -1 + cx + 2, 480 - cy - 19 - 200 + cy + 20]
    wait_for(lambda: [w["rect"] for w in floating(fx)] == [off], "the bar floating under the pointer", bound=10)
    d.button(False, grip[0], grip[1] - 200)
    check([w["rect"] for w in floating(fx)] == [off] and view_rect(fx) == [0, bh, 640, 480],
          "floating where it was let go")
    if MODE == "xvfb":
        wait_for(lambda: d.mapped() == 2, "the server showing the floating frame")
    px = d.screen()
    check(px[479][300] == VIEW and px[off[1] + 8][off[2] - 30] == CAPTION,
          "the capture: view to the bottom, the frame up")
    # Its caption dragged down until the bar touches the bottom edge: docked.
    start = (off[0] + 40, off[1] + 8)
    d.move(*start)
    d.button(True, *start)
    for k in range(1, 5):
        d.move(start[0], start[1] + 50 * k)
    d.button(False, start[0], start[1] + 200)
    wait_for(lambda: floating(fx) == [], "the floating frame gone after the drop")
    check(view_rect(fx) == [0, bh, 640, 480 - cy], "docked by the drop, the view shrinks: %s" % view_rect(fx))
    bars = [w for w in fx.windows() if w["id"] == 101]
    check(bars[0]["rect"] == [0, 480 - cy, 640, 480], "the bar back at the bottom: %s" % bars)
    # Off and back within one press.
    d.move(*grip)
    d.button(True, *grip)
    for k in range(1, 5):
        d.move(grip[0], grip[1] - 50 * k)
    wait_for(lambda: view_rect(fx) == [0, bh, 640, 480], "floating during the press", bound=10)
    for k in range(3, -1, -1):
        d.move(grip[0], grip[1] - 50 * k)
    d.button(False, *grip)
    wait_for(lambda: floating(fx) == [], "no floating frame after the drop")
    check(view_rect(fx) == [0, bh, 640, 480 - cy], "docked where it was taken from")
    px = d.screen()
    check(px[mid][2] == GRIP and px[mid][4] == LIGHT and px[top - 1][300] == VIEW,
          "the capture: the docked bar and its gripper again")

    # Hidden, the bar gives its room back; shown, it takes it again.
    fx.told("hide", "bar hidden")
    fx.idle()
    check(view_rect(fx) == [0, bh, 640, 480], "hidden: the view to the bottom")
    fx.told("show", "bar shown")
    fx.idle()
    check(view_rect(fx) == [0, bh, 640, 480 - cy], "shown: the view above the bar")

    # A framework dialog bar along the top, not docked: its default height below the
    # menu bar across the width, its bottom border in the system's light colour.
    sy = int(fx.told("strip", "strip created ").split()[-1])
    fx.idle()
    strips = [w for w in fx.windows() if w["id"] == 134]
    check(len(strips) == 1 and strips[0]["rect"] == [0, bh, 640, bh + sy], "the strip at the top: %s" % strips)
    check(view_rect(fx) == [0, bh + sy, 640, 480 - cy], "the view between strip and bar: %s" % view_rect(fx))
    px = d.screen()
    check(px[bh + sy - 1][320] == (255, 255, 255) and px[bh + sy - 3][320] == FACE and px[bh + sy][320] == VIEW,
          "the strip's bottom border above the view")
    fx.told("strip hide", "strip hidden")
    fx.idle()
    check(view_rect(fx) == [0, bh, 640, 480 - cy], "the strip hidden: the view up to the menu bar")
    fx.told("strip show", "strip shown")
    fx.idle()
    check(view_rect(fx) == [0, bh + sy, 640, 480 - cy], "the strip shown again")

    # The framework's own floating frame keeps the system menu: its caption ends in a
    # close box, and a press there hides the bar (and the frame).
    mark = len(fx.lines())
    fx.tell("float plain 200 150 8192")
    wait_for(lambda: "bar floated" in fx.lines()[mark:], "the bar floated in a plain frame")
    fx.idle()
    check(not any(l.startswith("float frame created") for l in fx.lines()[mark:]), "not the program's class")
    fl = floating(fx)
    plain = [200, 150, 200 + cx + 2, 150 + cy + 20]
    check([w["rect"] for w in fl] == [plain], "the plain floating frame: %s" % fl)
    check(view_rect(fx) == [0, bh + sy, 640, 480], "the view down to the bottom again")
    if MODE == "xvfb":
        wait_for(lambda: d.mapped() == 2, "the server showing the plain frame")
    px = d.screen()
    l, t, rr, b = plain
    box = [px[y][x] for y in range(t + 3, t + 17) for x in range(rr - 17, rr - 3)]
    check(px[t + 4][rr - 16] == FACE and BLACK in box and CAPTION not in box, "a close box at the caption's end")
    d.click(rr - 10, t + 10)
    wait_for(lambda: floating(fx) == [], "the plain frame hidden by its close box")
    bars = [w for w in fx.windows() if w["id"] == 101]
    check(bars[0]["visible"] == 0, "the bar hidden with it")
    fx.told("dock", "bar docked")
    fx.told("show", "bar shown")
    fx.idle()
    check(view_rect(fx) == [0, bh + sy, 640, 480 - cy], "docked and shown again: %s" % view_rect(fx))

    # Every layout went through the override: each began where the last ended, and
    # the last ended where the view is.
    ls = layouts(fx)
    check(len(ls) >= 8, "a layout for each change: %d" % len(ls))
    for k in range(1, len(ls)):
        check(ls[k][0] == ls[k - 1][1], "layout %d began where %d ended: %s" % (k, k - 1, ls[k - 1:k + 1]))
    check(ls[-1][1] == view_rect(fx), "the last layout left the view as it is")


def main():
    os.makedirs(TMP, exist_ok=True)
    workdir = tempfile.mkdtemp(prefix="frame-%s-" % MODE, dir=TMP)
    xvfb = None
    env_extra = {}
    xenv = None
    fx = None
    try:
        if MODE == "xvfb":
            r, w = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                                    pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(w)
            num = b""
            end = time.time() + 30
            while not num.endswith(b"\n") and time.time() < end:
                num += os.read(r, 16)
            display = ":" + num.decode().strip()
            xenv = dict(os.environ, DISPLAY=display)
            env_extra = {"DISPLAY": display}

        def start(run):
            f = Fixture(workdir, env_extra, run)
            d = Driver(f, xenv)
            if xenv is not None:
                wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^framefixture$"],
                                                env=xenv, capture_output=True, text=True, timeout=30).stdout.strip(),
                         "the frame mapped")
                # The X focus to the frame: a press and release in the view.
                d.click(300, 300)
            return f, d

        fx, d = start(1)
        row = first_run(fx, d, workdir)
        fx.close()
        newest_first = list(reversed(NAMES))
        fx, d = start(2)
        later_run(fx, d, workdir, row, newest_first, True)
        # Removed without regard to case, written back at once.
        fx.told("remove " + NAMES[1].upper().replace("SETUPS", "setups"), "removed ")
        left = [n for n in newest_first if n != NAMES[1]]
        want = [("File%d" % (k + 1), sz(n)) for k, n in enumerate(left)]
        check(registry_entries(workdir) == want, "written back without it: %s" % registry_entries(workdir))
        fx.close()
        fx, d = start(3)
        later_run(fx, d, workdir, row, left, False)
        fx.close()
        fx, d = start(4)
        dock_run(fx, d)
        fx.close()
        check(registry_entries(workdir) == want, "the list as it was at the last exit")
        fx = None
    finally:
        if fx is not None:
            fx.stop()
        if xvfb is not None:
            xvfb.send_signal(signal.SIGTERM)
            xvfb.wait(timeout=30)
    if failures:
        print("%d check(s) failed; output in %s" % (len(failures), workdir))
        return 1
    shutil.rmtree(workdir, ignore_errors=True)
    print("passed")
    return 0


sys.exit(main())
