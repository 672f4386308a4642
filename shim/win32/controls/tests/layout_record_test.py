#!/usr/bin/env python3
"""The test socket's layout record on the dialog fixture's layout dialog (headless):
"texts" reports a label that fits as wholly shown, a label wider than its control
(left-aligned, and centred: cut on both sides) and a text drawn on a memory bitmap
of which half is copied as cut by the characters that do not fit, counted here from
the prefix widths the fixture measured itself (GetTextExtentPoint32) and the
controls' rectangles from "windows"; "templates" gives each control's template
rectangle, which is where the dialog placed it."""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "display", "tests"))
from screen_lib import Fixture, check, summary, wait_for  # noqa: E402

FIXTURE, TMP = sys.argv[1], sys.argv[2]
TEXT = re.compile(r'^text "((?:[^"\\]|\\.)*)" ' + " ".join([r"(-?\d+)"] * 10) + "$")


def texts(fx):
    out, window = {}, None
    for line in fx.ask("texts", multi=True)[:-1]:
        if line.startswith("window "):
            window = line.split()[1]
            continue
        m = TEXT.match(line)
        check(m is not None and window is not None, "texts line %r" % line)
        if m:
            v = [int(x) for x in m.groups()[1:]]
            out.setdefault(window, []).append(dict(text=m.group(1), full=v[0:4], visible=v[4:8], chars=v[8], cut=v[9]))
    return out


def expected_cut(prefixes, left, lo, hi):
    """Characters of a text starting at x = left not wholly within [lo, hi)."""
    edges = [0] + prefixes
    return sum(1 for i in range(len(prefixes)) if left + edges[i] < lo or left + edges[i + 1] > hi)


def main(workdir):
    with Fixture(FIXTURE, workdir, {}, args=("layout",)) as fx:
        wait_for(lambda: [w for w in fx.windows() if w["text"] == "Layout" and w["visible"]], "the layout dialog")
        fx.idle()
        ws = {w["id"]: w for w in fx.windows() if w["cls"] != "#32770"}
        prefixes = {int(l.split()[1]): [int(v) for v in l.split()[2:]] for l in fx.lines() if l.startswith("extent ")}
        got = texts(fx)
        # (id, text, the x it starts at, the part of the control the copy reaches)
        for cid, text, how in ((130, "Fits", "left"), (131, "Terminationbandwidth", "left"),
                               (132, "Acquisition", "centre"), (133, "Buffered", "half")):
            w = ws[cid]
            l, t, r, b = w["rect"]
            p = prefixes[cid]
            left = l + int((r - l - p[-1]) / 2) if how == "centre" else l
            hi = l + p[-1] // 2 if how == "half" else r
            want = expected_cut(p, left, l, hi)
            recs = [x for x in got.get(w["hwnd"], []) if x["text"] == text]
            if not check(len(recs) == 1, "%d: %d records of %r: %s" % (cid, len(recs), text, got.get(w["hwnd"]))):
                continue
            rec = recs[0]
            check(rec["full"][0] == left and rec["full"][2] == left + p[-1] and rec["full"][1] == t,
                  "%d: extent %s, not from x %d, %d wide, at y %d" % (cid, rec["full"], left, p[-1], t))
            check(rec["chars"] == len(text), "%d: %d characters" % (cid, rec["chars"]))
            check(rec["cut"] == want, "%d %r: %d characters cut, not %d" % (cid, text, rec["cut"], want))
            if want == 0:
                check(rec["visible"] == rec["full"], "%d: visible %s, not all of %s" % (cid, rec["visible"], rec["full"]))
            else:
                check(rec["visible"][0] >= l and rec["visible"][2] <= hi, "%d: visible %s outside %d..%d" % (cid, rec["visible"], l, hi))
        check(prefixes[130] and expected_cut(prefixes[130], ws[130]["rect"][0], ws[130]["rect"][0], ws[130]["rect"][2]) == 0,
              "the fitting label does not fit its control")
        check(expected_cut(prefixes[131], ws[131]["rect"][0], ws[131]["rect"][0], ws[131]["rect"][2]) >= 5,
              "the wide label is not much wider than its control")
        # The template rectangles (the dialog's client pixels): where the dialog put each
        # control, one offset (the client origin) for all; the group box's around the button's.
        dlg = [w for w in fx.windows() if w["text"] == "Layout"][0]
        rows = [l.split() for l in fx.ask("templates", multi=True)[:-1]]
        check(all(len(r) == 7 for r in rows), "a child without its template rectangle: %s" % rows)
        tmpl = {int(r[2]): [int(v) for v in r[3:7]] for r in rows}
        check(sorted(tmpl) == [130, 131, 132, 133, 134, 135], "template controls %s" % sorted(tmpl))
        check(all(r[1] == dlg["hwnd"] for r in rows), "template parents %s" % [r[1] for r in rows])
        origin = (ws[130]["rect"][0] - tmpl[130][0], ws[130]["rect"][1] - tmpl[130][1])
        for cid, rect in tmpl.items():
            placed = [rect[0] + origin[0], rect[1] + origin[1], rect[2] + origin[0], rect[3] + origin[1]]
            check(placed == ws[cid]["rect"], "%d: template %s, placed at %s" % (cid, placed, ws[cid]["rect"]))
        g, o = tmpl[134], tmpl[135]
        check(g[0] < o[0] and g[1] < o[1] and g[2] > o[2] and g[3] > o[3], "group %s around button %s" % (g, o))


os.makedirs(TMP, exist_ok=True)
work = tempfile.mkdtemp(prefix="layout-record-", dir=TMP)
main(work)
status = summary()
if status == 0:
    shutil.rmtree(work, ignore_errors=True)
sys.exit(status)
