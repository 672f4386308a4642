#!/usr/bin/env python3
"""Screen test of the menus: runs the menu fixture headless (mode "headless", input
and captures through the test socket) or on its own Xvfb (mode "xvfb", input by
xdotool, captures by xwd), opens the bar's pop-up by a click and by Alt, its access
letter, Down and Enter, clicks items, takes the bar away and back, and tracks a
centred pop-up with a submenu. Positions come from the capture (the bar's titles are
the clusters of black text pixels) and the documented layout (a pop-up row is the
font's height + 5, 2 pixels inside the frame; a separator 7; the mark column 16).
Every wait has a bound."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "display", "tests"))
from screen_lib import Fixture as _Fixture, check, read_png, read_ppm, run_mode, wait_for  # noqa: E402

MODE, FIXTURE, TMP = sys.argv[1], sys.argv[2], sys.argv[3]
FACE, BLACK, GREY, MAGENTA, GROUND = (192, 192, 192), (0, 0, 0), (128, 128, 128), (255, 0, 255), (0, 64, 0)
VK = {"alt": 18, "v": 86, "Down": 40, "Return": 13, "F5": 116, "F6": 117}


class Fixture(_Fixture):
    def __init__(self, workdir, env_extra):
        super().__init__(FIXTURE, workdir, env_extra)

    def commands(self, mark):
        return [l for l in self.lines()[mark:] if l.startswith("command")]

    def popups(self):
        """The shown pop-up menus' rectangles."""
        return sorted(w["rect"] for w in self.windows() if w["cls"] == "#32768" and w["visible"])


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


def taken(fx, act):
    """Runs an input action and waits until its presses (two: down and up) have
    reached the window layer, then until the program is idle."""
    def done(*args):
        before = int(fx.ask("presses"))
        act(*args)
        wait_for(lambda: int(fx.ask("presses")) >= before + 2, "the input %s taken" % (args,))
        fx.idle()
    return done


def run(fx, screen, click, move, press, row):
    click, press = taken(fx, click), taken(fx, press)
    px = screen()
    bh = bar_height(px)
    check(10 < bh < 40, "a bar %d pixels high" % bh)
    check(px[bh + 5][300] == GROUND, "the client area below the bar")
    check(sum(1 for y in range(bh) for x in range(640) if px[y][x] == MAGENTA) == 24 * 12, "the bitmap item on the bar")
    file_t, view_t, math_t = titles(px, bh)[:3]
    title = ((view_t[0] + view_t[1]) // 2, bh // 2)

    # A click on the title opens the pop-up right below it.
    click(*title)
    fx.idle()
    ps = fx.popups()
    check(len(ps) == 1, "one pop-up open: %s" % ps)
    l, t, r, b = ps[0]
    check(t == bh and l <= view_t[0] <= l + 12, "the pop-up below its title: %s" % ps[0])
    px = screen()

    def mark(k, sep=0):
        """The dark pixels of row k's 16-pixel mark column, relative to its centre."""
        top = t + 2 + k * row + sep * 7
        cx, cy = l + 2 + 8, top + row // 2
        return {(x - cx, y - cy) for y in range(top, top + row) for x in range(l + 2, l + 18) if px[y][x] == BLACK}
    disk = {(dx, dy) for dx in range(-3, 4) for dy in range(-3, 4) if dx * dx + dy * dy <= 10}
    check(len(mark(0)) >= 10 and mark(0) != disk, "the check mark on Grid")
    check(mark(1) == set(), "no mark on Dots")
    check(mark(2) == disk, "the radio mark on Vectors: %s" % sorted(mark(2)))
    greyed_top = t + 2 + 3 * row
    text = [px[y][x] for y in range(greyed_top, greyed_top + row) for x in range(l + 18, r - 18)]
    check(GREY in text and BLACK not in text, "Intensified greyed when its pop-up opened")

    def item(k, sep=0):
        return (l + 30, t + 2 + k * row + sep * 7 + row // 2)
    mark_ = len(fx.lines())
    click(*item(1))
    fx.idle()
    check(fx.commands(mark_) == ["command 201"], "a click on Dots: %s" % fx.commands(mark_))
    check(fx.popups() == [], "closed after the command")

    # Greyed, separator and outside: no command.
    mark_ = len(fx.lines())
    click(*title)
    fx.idle()
    click(*item(3))
    fx.idle()
    click(l + 30, t + 2 + 4 * row + 3)
    fx.idle()
    check(len(fx.popups()) == 1, "still open after the greyed item and the separator")
    click(500, 400)
    fx.idle()
    check(fx.popups() == [] and fx.commands(mark_) == [], "outside: closed, no command %s" % fx.commands(mark_))

    # Alt, the access letter, Down and Enter.
    mark_ = len(fx.lines())
    for k in ("alt", "v", "Down", "Return"):
        press(k)
        fx.idle()
    check(fx.commands(mark_) == ["command 201"], "Alt V Down Enter: %s" % fx.commands(mark_))

    # The bar taken away and given back.
    press("F5")
    fx.idle()
    px = screen()
    check(all(px[y][300] == GROUND for y in range(0, 40)), "no bar after SetMenu(null)")
    press("F5")
    fx.idle()
    px = screen()
    check(bar_height(px) == bh and px[bh + 5][300] == GROUND, "the bar back")

    # A tracked pop-up: centred, the removed item absent, the greyed one grey, a
    # submenu by pointing, a timer going on.
    mark_ = len(fx.lines())
    press("F6")
    fx.idle()
    ps = fx.popups()
    check(len(ps) == 1, "the tracked pop-up: %s" % ps)
    l, t, r, b = ps[0]
    check((l + r) // 2 == 320 and t == 200, "centred on (320, 200): %s" % ps[0])
    check(b - t == 2 + 5 * row + 7 + 2, "five rows and a separator (Grid removed): %d" % (b - t))
    px = screen()
    check(px[t][l] == BLACK and px[t + 1][l + 1] == FACE, "the capture shows it")
    grey_row = [px[y][x] for y in range(t + 2 + row, t + 2 + 2 * row) for x in range(l + 18, r - 18)]
    check(GREY in grey_row and BLACK not in grey_row, "Vectors greyed")
    ticks = len([x for x in fx.lines()[mark_:] if x == "tick"])
    wait_for(lambda: len([x for x in fx.lines()[mark_:] if x == "tick"]) >= ticks + 3, "ticks while tracking")
    move(l + 30, t + 2 + 4 * row + 7 + row // 2)   # "Zoom"
    ps = wait_for(lambda: len(fx.popups()) == 2 and fx.popups(), "the submenu opened by pointing")
    sl, st = ps[1][0], ps[1][1]
    click(sl + 30, st + 2 + row + row // 2)
    fx.idle()
    check(fx.commands(mark_) == ["command 211"] and fx.popups() == [], "Zoom 2 once: %s" % fx.commands(mark_))
    mark_ = len(fx.lines())
    press("F6")
    fx.idle()
    click(20, 400)
    fx.idle()
    check(fx.popups() == [] and fx.commands(mark_) == [], "outside the tracked pop-up: no command")


def headless(workdir):
    with Fixture(workdir, {}) as fx:
        fx.idle()
        shot = os.path.join(workdir, "screen.png")

        def screen():
            fx.idle()
            check(fx.ask("save screen %s" % shot) == "ok", "save")
            return read_png(shot)

        def click(x, y):
            fx.ask("move %d %d" % (x, y))
            fx.ask("click 0 %d %d" % (x, y))

        def move(x, y):
            fx.ask("move %d %d" % (x, y))

        def press(k):
            fx.ask("key %d down" % VK[k])
            fx.ask("key %d up" % VK[k])
        run(fx, screen, click, move, press, popup_row(fx, screen, click))


def on_xvfb(workdir, srv):
    with Fixture(workdir, {"DISPLAY": srv.display}) as fx:
        xdo = srv.xdo
        wait_for(lambda: srv.search("--onlyvisible", "--name", "^menufixture$"), "the fixture's window mapped")

        def screen():
            fx.idle()
            return read_ppm(srv.xwd())

        def click(x, y):
            xdo("mousemove", str(x), str(y))
            xdo("click", "1")

        def move(x, y):
            xdo("mousemove", str(x), str(y))

        def mapped_count():
            return len(srv.search("--onlyvisible", "--class", "^menufixture$"))

        def press(k):
            # The server shows what the program shows (a closed pop-up gone)
            # before a key goes to the window that has the keyboard.
            want = 1 + len(fx.popups())
            wait_for(lambda: mapped_count() == want, "the server showing %d windows" % want)
            xdo("key", k)
        # The X focus to the fixture's window: a press and release in its client area.
        click(300, 300)
        fx.idle()
        run(fx, screen, click, move, press, popup_row(fx, screen, click))


def popup_row(fx, screen, click):
    """The pop-up row from the View pop-up's height: frame and gaps (4), one
    separator (7) and six rows; the pop-up is closed again."""
    click = taken(fx, click)
    px = screen()
    bh = bar_height(px)
    view_t = titles(px, bh)[1]
    click((view_t[0] + view_t[1]) // 2, bh // 2)
    fx.idle()
    ps = wait_for(lambda: fx.popups(), "the View pop-up")
    l, t, r, b = ps[0]
    rows = b - t - 4 - 7
    check(rows % 6 == 0, "the View pop-up's rows: %d pixels" % rows)
    click(500, 400)
    fx.idle()
    return rows // 6


sys.exit(run_mode(MODE, TMP, "menu", headless, on_xvfb))
