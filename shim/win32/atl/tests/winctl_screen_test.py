#!/usr/bin/env python3
"""The windowed control fixture in a container (atlhost): created by ProgID, moved
into the host's panel through a handle in a VARIANT; its window fills the panel's
client area and its log shows its last line, in our capture (mode "headless") or
on its own Xvfb through xwd (mode "xvfb"). Every wait has a bound."""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "display", "tests"))
from screen_lib import Fixture, check, read_png, read_ppm, run_mode, wait_for  # noqa: E402

MODE, HOST, REGISTRY, TMP = sys.argv[1:5]
PANEL_GROUND = (17, 34, 51)
HOST_GROUND = (200, 200, 200)
LINES = 40


class Host(Fixture):
    """atlhost on a copy of the build's registry."""

    def __init__(self, workdir, env_extra):
        registry = os.path.join(workdir, "registry")
        shutil.copytree(REGISTRY, registry)
        super().__init__(HOST, workdir, dict(env_extra, MVL_REGISTRY_DIR=registry))

    def by_hwnd(self, hwnd):
        """One window's entry; the log's own text runs over several lines of the
        listing, so only the asked window's line is read."""
        for line in self.ask("windows", multi=True)[:-1]:
            if line.startswith(hwnd + " ") and line.count('"') == 2:
                nums = [int(v) for v in line.split('"')[2].split()]
                return {"hwnd": hwnd, "id": nums[0], "rect": nums[1:5]}
        return None


def set_up(h):
    answer = h.ask("atl create").split()
    check(answer[0] == "ok", "control created: %s" % answer)
    for k in range(1, LINES + 1):
        check(h.ask("atl line entry %d" % k) == "ok", "line %d" % k)
    h.idle()
    ctl, panel = h.by_hwnd(answer[1]), h.by_hwnd(answer[2])
    check(ctl is not None and panel is not None, "both windows listed")
    check(ctl["rect"] == panel["rect"], "the control's window on the panel: %s %s" % (ctl["rect"], panel["rect"]))
    return ctl, panel


def check_capture(px, panel, what):
    l, t, r, b = panel["rect"]
    covered = [(x, y) for y in range(t, b) for x in range(l, r) if px[y][x] == PANEL_GROUND]
    check(not covered, "%s: panel ground shows at %s" % (what, covered[:5]))
    check(px[t - 1][l] == HOST_GROUND and px[b][r - 1] == HOST_GROUND and px[t][l - 1] == HOST_GROUND
          and px[b - 1][r] == HOST_GROUND, "%s: the host's ground right outside the panel" % what)
    # The log scrolled to its last line: ink near its top, none further down.
    ink = [y for y in range(t, b) for x in range(l, r) if sum(px[y][x]) < 200]
    check(ink and min(ink) < t + 20, "%s: the last line's text at the top: %s" % (what, ink[:3]))
    check(ink and max(ink) < t + 30, "%s: nothing shown below the last line: %s" % (what, ink[-3:]))


def headless(workdir):
    with Host(workdir, {}) as h:
        ctl, panel = set_up(h)
        shot = os.path.join(workdir, "screen.png")
        check(h.ask("save screen %s" % shot) == "ok", "save")
        check_capture(read_png(shot), panel, "headless")
        check(h.ask("atl frobnicate") == "error unknown atl command", "unknown atl command")


def on_xvfb(workdir, srv):
    with Host(workdir, {"DISPLAY": srv.display}) as h:
        wait_for(lambda: srv.search("--onlyvisible", "--name", "^atlhost$"), "the host's window mapped")
        ctl, panel = set_up(h)
        shot = os.path.join(workdir, "screen.png")
        h.ask("save screen %s" % shot)
        ours = read_png(shot)

        def same():
            h.idle()
            scr = read_ppm(srv.xwd())
            return all(scr[y][0:640] == ours[y] for y in range(0, 480)) and scr
        scr = wait_for(same, "the X server showing the host's pixels", bound=20)
        check_capture(scr, panel, "xvfb")


if __name__ == "__main__":
    sys.exit(run_mode(MODE, TMP, "atlhost", headless, on_xvfb))
