#!/usr/bin/env python3
"""The test container (axhost) hosting the fixture controls, created through the
registry by ProgID or class id and reached by name or DISPID only: headless
through the test socket (mode "headless"), or on its own Xvfb with xdotool clicks
and xwd captures (mode "xvfb"). Every wait has a bound."""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "display", "tests"))
from screen_lib import Fixture, check, read_png, read_ppm, run_mode, wait_for  # noqa: E402

MODE, HOST, REGISTRY, TMP = sys.argv[1:5]
PANEL_BACK = (17, 34, 51)


class Host(Fixture):
    """axhost on a copy of the build's registry."""

    def __init__(self, workdir, env_extra):
        registry = os.path.join(workdir, "registry")
        shutil.copytree(REGISTRY, registry)
        super().__init__(HOST, workdir, dict(env_extra, MVL_REGISTRY_DIR=registry))

    def by_id(self, wid):
        found = [w for w in self.windows() if w["id"] == wid]
        return found[0] if found else None

    def events(self):
        return self.ask("ax events", multi=True)[:-1]


PANEL = "ax create 9003 brindle.BRINDLECTRL.1 8 3 128 331"


def center(w, bottom_limit=None):
    l, t, r, b = w["rect"]
    if bottom_limit is not None:
        b = min(b, bottom_limit)
    return (l + r) // 2, (t + b) // 2


def host_calls(h):
    # The order the main program uses; names by lookup, a missing one skipped.
    check(h.ask("ax put 9003 Hostname bstr") == "ok", "Hostname put")
    check(h.ask("ax put 9003 OnWebPage bool 0") == "ok", "OnWebPage put")
    check(h.ask("ax call 9003 WindowStatusNotify none i4:5") == "ok", "WindowStatusNotify(5)")
    check(h.ask("ax put 9003 PersistentLong1 i4 2") == "ok", "PersistentLong1 put")
    check(h.ask("ax get 9003 PersistentLong1 i4") == "ok 2", "PersistentLong1 read back")
    check(h.ask("ax get 9003 OnWebPage bool") == "ok 0", "OnWebPage read back")
    check(h.ask("ax get 9003 StatusNotices i4") == "ok 1", "WindowStatusNotify reached the panel once")
    check(h.ask("ax put 9003 PersistentLong3 i4 1") == "skipped", "missing name skipped")
    check(h.ask("ax get 9003 PersistentLong3 i4") == "ok 0", "missing long reads 0")
    check(h.ask("ax get 9003 PersistentString2 bstr") == "ok ", "missing string reads empty")
    check(h.ask("ax call 9003 GetGeneralHelpID i4") == "ok 393300", "help id")


def template_items(h, items):
    src = "ax get h:%s " % items[202]["hwnd"]
    check(h.ask(src + "Caption bstr") == "ok Source", "item 202 Caption")
    check(h.ask(src + "SetParamID bstr") == "ok wfmMgr_lastSelectedWFM", "item 202 SetParamID")
    check(h.ask(src + "SetParamIndex i4") == "ok -1", "item 202 SetParamIndex")
    check(h.ask(src + "Name bstr") == "ok Measure:HSCW:Setup:Source", "item 202 Name")
    old = "ax get h:%s " % items[203]["hwnd"]
    check(h.ask(old + "Name bstr") == "ok QA Display", "1.0 bag leaves Name at its default")
    check(h.ask(old + "Caption bstr") == "ok Level", "1.0 bag's Caption read")


def layout(items, panel):
    # Template 57 dialog units wide stretched over 120 pixels: every widget at
    # x 4..53 units, so 4/57 and 53/57 of the width, within a pixel of truncation.
    pl = panel["rect"][0]
    for wid in (202, 203, 204, 205):
        l, t, r, b = items[wid]["rect"]
        check(abs((l - pl) - 4 * 120 / 57) <= 1.5 and abs((r - pl) - 53 * 120 / 57) <= 1.5,
              "widget %d scaled across: %s" % (wid, items[wid]["rect"]))
    # Heights scale by the width's factor too: 20-unit widgets keep one height
    # (each edge truncated on its own: within a pixel).
    heights = [items[w]["rect"][3] - items[w]["rect"][1] for w in (202, 203, 204, 205)]
    check(max(heights) - min(heights) <= 1, "widget heights %s" % heights)


def check_capture(px, items, origin, what):
    """px: pixels with origin at screen (ox, oy); the Close widget in button face over the panel colour."""
    ox, oy = origin
    l, t, r, b = items[204]["rect"]
    inside = px[(t + 5) - oy][(l + r) // 2 - ox]
    left = px[(t + 5) - oy][l - 3 - ox]
    check(inside != PANEL_BACK, "%s: widget pixel %s" % (what, inside))
    check(left == PANEL_BACK, "%s: panel pixel left of the widget %s" % (what, left))
    # The widget's left edge: panel colour one pixel left of it, not on it.
    check(px[(t + 5) - oy][l - ox] != PANEL_BACK and px[(t + 5) - oy][l - 1 - ox] == PANEL_BACK,
          "%s: widget's left edge at %d" % (what, l))


def click_chain(h, click, panel, items):
    h.ask("ax clear")
    mark = len(h.lines())
    x, y = center(items[204], panel["rect"][3])
    click(x, y)
    h.idle()
    out = h.lines()[mark:]
    check(out.count("brindle sink Click 204") == 1, "the panel's sink took the widget's Click once: %s" % out)
    check(out.count("brindle fires CloseControl") == 1, "CloseControl fired once: %s" % out)
    check(h.events() == ["9003 CloseControl"], "the host's handler once: %s" % h.events())
    h.ask("ax clear")
    click(*center(items[205]))
    h.idle()
    check(h.events() == ["9003 CloseAndLink X.Y 2"], "CloseAndLink with the id first: %s" % h.events())


def headless(workdir):
    with Host(workdir, {}) as h:
        check(h.ask(PANEL).startswith("ok "), "panel by ProgID in another case")
        h.idle()
        panel = h.by_id(9003)
        items = {w["id"]: w for w in h.windows() if w["id"] in (202, 203, 204, 205)}
        check(len(items) == 4, "four widgets: %s" % items)
        host_calls(h)
        template_items(h, items)
        layout(items, panel)
        shot = os.path.join(workdir, "screen.png")
        check(h.ask("save screen %s" % shot) == "ok", "save")
        check_capture(read_png(shot), items, (0, 0), "headless")

        def click(x, y):
            h.ask("click 0 %d %d" % (x, y))
        click_chain(h, click, panel, items)

        # A control error through the host, the control going on.
        w = "ax put h:%s " % items[202]["hwnd"]
        check(h.ask(w + "StringValue bstr x") == "error 0x800A0183 This property may not be set", "control error")
        check(h.ask(w + "Caption bstr Again") == "ok", "works after the error")
        check(h.ask("ax get h:%s Caption bstr" % items[202]["hwnd"]) == "ok Again", "caption after the error")

        # Tab inside the panel, in template order; the host is not offered it.
        click(*center(items[202]))
        h.idle()
        check(h.ask("ax focus") == "ok " + items[202]["hwnd"], "the click focused the widget")
        keys = h.ask("ax hostkeys")
        for want in (203, 205, 204):
            h.ask("key 9 down")
            h.ask("key 9 up")
            h.idle()
            check(h.ask("ax focus") == "ok " + items[want]["hwnd"], "Tab to %d" % want)
        check(h.ask("ax hostkeys") == keys, "Tab did not reach the host")
        h.ask("key 65 down")
        h.ask("key 65 up")
        h.idle()
        check(h.ask("ax hostkeys") == "ok %d" % (int(keys.split()[1]) + 1), "another key reaches the host")

        # Wrappers by class id: DISPIDs 17 and 18, the stock font.
        check(h.ask("ax create 160 {5E7A0A00-0000-4000-8000-00000000A004} 200 10 280 40").startswith("ok"), "by class id")
        check(h.ask("ax call 160 #17 none bstr:cursorMgr_pos1 i4:-1 bstr:cursorMgr_pos2 i4:3") == "ok", "DISPID 17")
        check(h.ask("ax get 160 LastCall bstr") == "ok SetMPKEx(cursorMgr_pos1,-1,cursorMgr_pos2,3)", "17 arrived")
        check(h.ask("ax call 160 #18 none r8:0.125 i4:0") == "ok", "DISPID 18")
        check(h.ask("ax get 160 LastCall bstr") == "ok KnobIncrement(0.125,0)", "18 arrived")
        check(h.ask("ax font 160 Mvl") == "ok" and h.ask("ax get 160 FontName bstr") == "ok Mvl", "font")
        # Events by value and by reference from a widget the host sinks.
        h.ask("ax clear")
        h.ask("ax put 160 Value i4 4")
        check(h.events() == ["160 ChangeValue 4", "160 ChangeStringValue Value 4"], "widget events %s" % h.events())

        # Invisible at run time: no window in user mode, one in design mode.
        check(h.ask("ax dialog 170 300").startswith("ok"), "template dialog")
        check(h.by_id(301) is None and h.by_id(302) is not None, "user mode: no window for the hidden control")
        h.ask("ax usermode 0")
        check(h.ask("ax dialog 171 300").startswith("ok"), "template dialog in design mode")
        check(h.by_id(301) is not None, "design mode: a window for it")
        check(h.ask("ax frobnicate") == "error unknown ax command", "unknown ax command")
        check(h.ask("frobnicate") == "error unknown command", "unknown command")


def on_xvfb(workdir, srv):
    with Host(workdir, {"DISPLAY": srv.display}) as h:
        check(h.ask(PANEL).startswith("ok "), "panel created")
        h.idle()
        wait_for(lambda: srv.search("--onlyvisible", "--name", "^axhost$"), "the host's window mapped")
        panel = h.by_id(9003)
        items = {w["id"]: w for w in h.windows() if w["id"] in (202, 203, 204, 205)}
        shot = os.path.join(workdir, "screen.png")
        h.ask("save screen %s" % shot)
        ours = read_png(shot)

        def same():
            h.idle()
            scr = read_ppm(srv.xwd())
            return all(scr[y][0:640] == ours[y] for y in range(0, 340)) and scr
        scr = wait_for(same, "the X server showing the host's pixels", bound=20)
        check_capture(scr, items, (0, 0), "xvfb")

        def click(x, y):
            srv.xdo("mousemove", str(x), str(y), "click", "1")
        click_chain(h, click, panel, items)


if __name__ == "__main__":
    sys.exit(run_mode(MODE, TMP, "axhost", headless, on_xvfb))
