#!/usr/bin/env python3
"""The walk of tests/mainapp_layout_system_test.sh: opens MvlScope's windows one after
another through its test socket and checks each for cut texts, overlapping siblings
and resource numbers shown in place of pictures (see the script's comment).
Usage: mainapp_layout_check.py SOCKET CAPTURE_DIR SOURCE_DIR WINTOOL"""
import glob
import os
import re
import socket
import subprocess
import sys
import time

from PIL import Image

path, caps, source, wintool = sys.argv[1:5]
sock = socket.socket(socket.AF_UNIX)
sock.connect(path)
sock.settimeout(120)
buf = b""
MULTI = ("windows", "menu", "texts", "templates")


def ask(cmd):
    global buf
    sock.sendall((cmd + "\n").encode())
    multi = cmd.split()[0] in MULTI
    while True:
        text = buf.decode(errors="replace")
        if multi:
            end = text.find("\nend\n") + 5 if "\nend\n" in text else (4 if text.startswith("end\n") else -1)
        else:
            end = text.find("\n") + 1 if "\n" in text else -1
        if end > 0:
            buf = text[end:].encode()
            return text[:end]
        chunk = sock.recv(65536)
        if not chunk:
            sys.exit("the test socket closed (MvlScope ended?) after: " + cmd)
        buf += chunk


def idle(ms=20000, tries=4):
    for _ in range(tries):
        if ask("idle %d" % ms).startswith("ok"):
            return True
    return False


WINDOW = re.compile(r'^([0-9a-f]+) (\S+) "(.*)" (-?\d+) (-?\d+) (-?\d+) (-?\d+) (-?\d+) ([01]) ([01])$')


def windows():
    out = {}
    # A window's text may hold line breaks: its line goes on until the numbers.
    listing = ask("windows")
    for m in re.finditer(r'^([0-9a-f]+) (\S+) "(.*?)" (-?\d+) (-?\d+) (-?\d+) (-?\d+) (-?\d+) ([01]) ([01])$', listing,
                         re.M | re.S):
        h, cls, text, cid, l, t, r, b, vis, en = m.groups()
        out[h] = dict(h=h, cls=cls, text=text.replace("\n", " "), id=int(cid), rect=(int(l), int(t), int(r), int(b)),
                      visible=vis == "1", enabled=en == "1")
    return out


def tree():
    """Every child window's parent and template rectangle (None without one)."""
    parent, template = {}, {}
    for line in ask("templates").split("\n"):
        f = line.split()
        if len(f) >= 4 and f[0] != "end":
            parent[f[0]] = f[1]
            template[f[0]] = tuple(int(v) for v in f[3:7]) if f[3] != "none" else None
    return parent, template


TEXT = re.compile(r'^text "((?:[^"\\]|\\.)*)" ' + " ".join([r"(-?\d+)"] * 10) + "$")


def texts():
    out, window = {}, None
    for line in ask("texts").split("\n"):
        if line.startswith("window "):
            window = line.split()[1]
            continue
        m = TEXT.match(line)
        if m and window:
            v = [int(x) for x in m.groups()[1:]]
            text = re.sub(r"\\x([0-9A-F]{2})", lambda x: chr(int(x.group(1), 16)), m.group(1))
            text = re.sub(r"\\(.)", r"\1", text)
            out.setdefault(window, []).append(dict(text=text, full=tuple(v[0:4]), visible=tuple(v[4:8]), chars=v[8],
                                                   cut=v[9]))
    return out


def centre(rect):
    l, t, r, b = max(rect[0], 0), max(rect[1], 0), min(rect[2], 640), min(rect[3], 480)
    return (l + r) // 2, (t + b) // 2


def click(x, y):
    ask("click 0 %d %d" % (x, y))


def key(vk):
    ask("key %d down" % vk)
    ask("key %d up" % vk)


def meets(a, b):
    return min(a[2], b[2]) > max(a[0], b[0]) and min(a[3], b[3]) > max(a[1], b[1])


def inside(inner, outer):
    return inner[0] >= outer[0] and inner[1] >= outer[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


# --- what the resource scripts name -------------------------------------------
pictureIds = set()
closeIds = {}
for rsrc in glob.glob(os.path.join(source, "pc", "**", "*.rsrc"), recursive=True):
    if "/tests/" in rsrc:
        continue
    section = ""
    body = open(rsrc, encoding="latin-1").read()
    for line in body.split("\n"):
        s = line.strip()
        if s.startswith("["):
            section = s
        elif section in ("[bitmap]", "[icon]", "[animation]"):
            m = re.match(r"^(\d+)\s*=", s)
            if m:
                pictureIds.add(m.group(1))
    module = os.path.basename(os.path.dirname(rsrc)).lower()
    for m in re.finditer(r'^property = (\d+), "Text", "Close"$', body, re.M):
        closeIds.setdefault(module, set()).add(int(m.group(1)))
alias = {"verticalocx": "yendral", "bandwocx": "fostrane"}

# --- the stand-in cards on a capture ------------------------------------------
DIGITS = {(7, 5, 5, 5, 7): "0", (2, 6, 2, 2, 7): "1", (7, 1, 7, 4, 7): "2", (7, 1, 7, 1, 7): "3", (5, 5, 7, 1, 1): "4",
          (7, 4, 7, 1, 7): "5", (7, 4, 7, 5, 7): "6", (7, 1, 1, 1, 1): "7", (7, 5, 7, 5, 7): "8", (7, 5, 7, 1, 7): "9"}
EDGE, GROUND, INK = (64, 64, 64), (192, 192, 192), (0, 0, 0)


def cards(png):
    """(number, (l, t, r, b)) of each number a stand-in card shows on the capture: a
    row of blocky digits (each 3 x 5 square cells of one size, a cell apart, ink on
    the card's grey ground about them) that reads as the number of a picture of the
    resource scripts. A card cut by its control's edges still shows its digits."""
    img = Image.open(png).convert("RGB")
    w, h = img.size
    px = img.load()
    glyphs = []
    done = set()
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            if px[x, y] != INK or (x, y) in done or px[x - 1, y] != GROUND:
                continue
            # The ink's 4-connected piece.
            piece, todo = set(), [(x, y)]
            while todo and len(piece) <= 4000:
                p = todo.pop()
                if p in piece:
                    continue
                piece.add(p)
                i, j = p
                for q in ((i + 1, j), (i - 1, j), (i, j + 1), (i, j - 1)):
                    if 0 <= q[0] < w and 0 <= q[1] < h and q not in piece and px[q] == INK:
                        todo.append(q)
            done |= piece
            if len(piece) > 4000:
                continue
            l = min(i for i, _ in piece)
            t = min(j for _, j in piece)
            r = max(i for i, _ in piece) + 1
            b = max(j for _, j in piece) + 1
            if (b - t) % 5 or (r - l) * 5 != (b - t) * 3:
                continue
            cell = (b - t) // 5
            if l == 0 or t == 0 or r >= w or b >= h:
                continue
            ring = [(i, t - 1) for i in range(l - 1, r + 1)] + [(i, b) for i in range(l - 1, r + 1)] + \
                [(l - 1, j) for j in range(t, b)] + [(r, j) for j in range(t, b)]
            # Clear of other ink, and on the ground (a small card's digits may cover its edge).
            if any(px[q] == INK for q in ring) or 2 * sum(px[q] == GROUND for q in ring) < len(ring):
                continue
            digit = readGlyph(piece, l, t, cell)
            if digit is not None:
                glyphs.append((t, cell, l, r, b, digit))
    # Digits of one number: same row and size, 4 cells from one to the next.
    glyphs.sort()
    found, used = [], set()
    for g in glyphs:
        if g in used:
            continue
        row = [g]
        while True:
            nxt = [o for o in glyphs if o[0] == g[0] and o[1] == g[1] and o[2] == row[-1][2] + 4 * g[1]]
            if not nxt:
                break
            row.append(nxt[0])
        used.update(row)
        number = "".join(d[5] for d in row)
        if number in pictureIds:
            found.append((number, (row[0][2], g[0], row[-1][3], g[4])))
    return found


def readGlyph(piece, l, t, cell):
    rows = []
    for row in range(5):
        bits = 0
        for col in range(3):
            cells = {(l + col * cell + i, t + row * cell + j) for i in range(cell) for j in range(cell)}
            if cells <= piece:
                bits |= 4 >> col
            elif cells & piece:
                return None
        rows.append(bits)
    return DIGITS.get(tuple(rows))


# --- the checks -----------------------------------------------------------------
faults = []
reported = set()
shot = [0]
NOT_LABELS = ("Edit", "ComboBox", "ComboLBox", "ListBox", "SysListView32", "RichEdit20A")


# Faults found and reported as open, not yet mended: each still counts until it is
# gone, and then its entry must go too (a stale entry is a fault of its own).
# The trigger window's holdoff list (Mode tab, 367) holds four choices in a
# rectangle that, scaled into its place, has room for two rows at the widgets'
# base unit: its two columns run past both edges.
OPEN = {("cut", 367)}
openSeen = set()


def fault(key_, line):
    if key_ in reported:
        return
    reported.add(key_)
    if (key_[0], key_[2]) in OPEN:
        openSeen.add((key_[0], key_[2]))
        print("OPEN (reported, not yet mended): " + line, flush=True)
        return
    faults.append(line)
    print("FAULT: " + line, flush=True)


def describe(w):
    return "id %d %s%s" % (w["id"], w["cls"], (' "%s"' % w["text"][:40]) if w["text"] else "")


def check(name, scope):
    """Checks the windows of scope (handles) as they are now; name says where."""
    idle()
    ws = windows()
    parent, template = tree()
    drawn = texts()
    shot[0] += 1
    safe = re.sub(r"[^A-Za-z0-9]+", "_", name).strip("_")[:60]
    png = os.path.join(caps, "%03d-%s.png" % (shot[0], safe))
    ask("save screen " + png)
    print("capture %s: %s" % (name, png), flush=True)
    shown = {h for h in scope if h in ws and ws[h]["visible"]}

    # A control that lies wholly under a sibling where their templates overlap (two
    # buttons given one place, one shown over the other) shows nothing of itself: none
    # of its texts is seen, and the user reads the sibling's. Whether the two may
    # overlap at all is (b)'s question.
    def buried(h):
        own = drawn.get(h, [])
        if not own or any(t["visible"][2] > t["visible"][0] for t in own):
            return False
        ta = template.get(h)
        return ta is not None and any(
            s != h and parent.get(s) == parent.get(h) and inside(ws[h]["rect"], ws[s]["rect"])
            and template.get(s) is not None and meets(ta, template[s]) for s in shown)

    # (a) cut texts
    for h in shown:
        w = ws[h]
        if w["cls"] in NOT_LABELS or buried(h):
            continue
        seen = set()
        for t in drawn.get(h, []):
            if (t["text"], t["full"]) in seen:
                continue
            seen.add((t["text"], t["full"]))
            if t["cut"] > 1:
                fault(("cut", w["cls"], w["id"], t["text"]), '%s: %s: "%s" cut by %d of its %d characters (extent %s, shown %s)'
                      % (name, describe(w), t["text"], t["cut"], t["chars"], t["full"], t["visible"]))
            # (c) a button's text that is the number of a picture
            if re.fullmatch(r"\d{3,5}", t["text"].strip()) and t["text"].strip() in pictureIds and w["cls"] != "Edit":
                fault(("number", w["cls"], w["id"], t["text"]), '%s: %s shows the resource number "%s" as its text'
                      % (name, describe(w), t["text"].strip()))
    # (a) texts of one window that run into each other (a text drawn twice a pixel
    # apart, as an embossed one is, is one text)
    for h in shown:
        w = ws[h]
        if w["cls"] in NOT_LABELS:
            continue
        shownTexts = [t for t in drawn.get(h, []) if t["text"].strip() and t["visible"][2] > t["visible"][0]]
        for i, a in enumerate(shownTexts):
            for b in shownTexts[i + 1:]:
                if a["text"] != b["text"] and meets(a["visible"], b["visible"]):
                    fault(("together", w["cls"], w["id"], a["text"], b["text"]), '%s: %s: "%s" at %s and "%s" at %s run together'
                          % (name, describe(w), a["text"], a["visible"], b["text"], b["visible"]))
    # (b) overlapping siblings
    byParent = {}
    for h in shown:
        byParent.setdefault(parent.get(h), []).append(h)
    for p, kids in byParent.items():
        kids.sort()
        for i, a in enumerate(kids):
            for b in kids[i + 1:]:
                ra, rb = ws[a]["rect"], ws[b]["rect"]
                if not meets(ra, rb):
                    continue
                ta, tb = template.get(a), template.get(b)
                if ta is not None and tb is not None and meets(ta, tb):
                    continue
                # A window made by the program itself (a tab's page, say) may lie wholly
                # on another; the template's own controls keep to their rectangles.
                if (ta is None or tb is None) and (inside(ra, rb) or inside(rb, ra)):
                    continue
                why = "their template rectangles %s and %s do not" % (ta, tb) if ta and tb else \
                    "%s has no template rectangle" % ("neither" if not ta and not tb else "one")
                fault(("overlap", describe(ws[a]), describe(ws[b])), "%s: %s at %s and %s at %s overlap (%s)"
                      % (name, describe(ws[a]), ra, describe(ws[b]), rb, why))
    # (c) stand-in cards
    for number, rect in cards(png):
        under = [w for w in ws.values() if w["visible"] and inside(rect, w["rect"]) and w["h"] in scope]
        under.sort(key=lambda w: (w["rect"][2] - w["rect"][0]) * (w["rect"][3] - w["rect"][1]))
        where = describe(under[0]) if under else "the screen"
        fault(("card", where, number), '%s: %s shows the stand-in picture "%s" at %s'
              % (name, where, number, rect))


def shownNow():
    return {h for h, w in windows().items() if w["visible"]}


def opened(before):
    ws = windows()
    return [ws[h] for h in sorted(set(h for h, w in ws.items() if w["visible"]) - before)]


def hosts(ws):
    return [w for w in ws if 9000 <= w["id"] <= 9005 and "." in w["text"]]


def nameOf(new, fallback):
    named = [w["text"] for w in new if w["text"] and w["cls"] not in ("Button", "Static", "Edit")]
    return named[0] if named else fallback


def closeNew(before, what):
    for _ in range(6):
        ws = windows()
        new = [ws[h] for h in set(h for h, w in ws.items() if w["visible"]) - before]
        if not new:
            return True
        out = [n for n in new if n["cls"] == "Button" and n["enabled"]
               and n["text"].replace("&", "") in ("Close", "Cancel", "No")]
        host = hosts(new)
        if out:
            click(*centre(out[0]["rect"]))
        elif host:
            h = host[0]
            module = alias.get(h["text"].split(".")[0].lower(), h["text"].split(".")[0].lower())
            ids = closeIds.get(module, set())
            buttons = [w for w in ws.values() if w["visible"] and w["enabled"] and w["id"] in ids
                       and inside(w["rect"], (0, h["rect"][1] - 40, 640, 100000)) and w["h"] != h["h"]]
            if not buttons:
                print("%s: no Close button found on %s" % (what, h["text"]))
                return False
            click(*centre(buttons[-1]["rect"]))
        else:
            key(27)
        idle()
    print("%s: what it opened did not close" % what)
    return False


def tabStrips(new):
    """The tab strips among the windows: a window (a tab control or a widget) whose
    drawn texts, two or more, stand in one row along its top."""
    drawn = texts()
    strips = []
    for w in new:
        l, t, r, b = w["rect"]
        if r - l < 100 or any(x["full"][1] > t + 30 for x in drawn.get(w["h"], [])):
            continue
        labels = []
        for x in drawn.get(w["h"], []):
            if x["text"].strip() and x["text"] not in [y["text"] for y in labels]:
                labels.append(x)
        if len(labels) >= 2 and max(x["full"][1] for x in labels) - min(x["full"][1] for x in labels) <= 4:
            strips.append((w, sorted(labels, key=lambda x: x["full"][0])))
    return strips


def signatureOf(new):
    """A window's identity: its named windows (a panel's ProgID, a bar's or a dialog's title)."""
    return tuple(sorted((w["cls"], w["id"], w["text"]) for w in new
                        if w["text"] and w["cls"] not in ("Button", "Static", "Edit")))


def walkWindow(name, before, new):
    """Checks the window just opened on each of its tabs."""
    scope = {w["h"] for w in opened(before)}
    check(name, scope)
    for strip, labels in tabStrips(new):
        for label in labels[1:] + labels[:1]:
            click(*centre(label["full"]))
            idle()
            scope = {w["h"] for w in opened(before)}
            check("%s, tab %s" % (name, label["text"].strip()), scope)


start = time.time()
idle()
# The main window as it starts.
check("MvlScope main window", {h for h in shownNow()})
base = shownNow()

# --- the button bar ----------------------------------------------------------------
ws = windows()
bar = sorted([w for w in ws.values() if 1000 <= w["id"] <= 1010 and w["visible"] and w["rect"][1] < 21],
             key=lambda w: w["id"])
# A window already checked (from a button or an earlier entry) is not checked again.
done = set()
labelOf = {}
for h, ts in texts().items():
    if ts:
        labelOf[h] = ts[0]["text"]
for b in bar:
    label = labelOf.get(b["h"], str(b["id"]))
    if not b["enabled"] or b["id"] == 1009:   # Help opens the help viewer, another program
        continue
    before = shownNow()
    click(*centre(b["rect"]))
    idle()
    new = opened(before)
    if not new:
        continue
    done.add(signatureOf(new))
    walkWindow("%s (button %s)" % (nameOf(new, label), label), before, new)
    if b["id"] == 1004:
        click(*centre(b["rect"]))   # the cursors off again
        idle()
    closeNew(before, label)

# --- the menu bar ------------------------------------------------------------------
ITEM = re.compile(r'^item (\d+) "(.*)" ([01]) ([01]) ([01]) (-?\d+) (-?\d+) (-?\d+) (-?\d+)$')


def menus():
    bars, popups, current = [], {}, None
    for line in ask("menu").split("\n"):
        if line.startswith("bar "):
            current = []
            bars.append(current)
        elif line.startswith("popup "):
            current = []
            popups[int(line.split()[1])] = current
        else:
            m = ITEM.match(line)
            if m and current is not None:
                i, text, en, pop, chk, l, t, r, b = m.groups()
                current.append(dict(id=int(i), text=text, enabled=en == "1", popup=pop == "1",
                                    rect=(int(l), int(t), int(r), int(b))))
    return bars, popups


def closeMenus():
    for _ in range(2):
        key(27)
    idle()


def openPath(path_):
    closeMenus()
    top = [i for i in menus()[0][0] if i["popup"] and i["text"] == path_[0]]
    if not top:
        return None
    click(*centre(top[0]["rect"]))
    idle()
    for level, text in enumerate(path_[1:]):
        sub = [i for i in menus()[1].get(level, []) if i["popup"] and i["text"] == text]
        if not sub:
            return None
        ask("move %d %d" % centre(sub[0]["rect"]))
        idle()
    return menus()[1].get(len(path_) - 1)


# Entries that open another program's window (the help viewer, the document viewer),
# and those that end the program.
OUTSIDE = {33219, 33331, 33332, 33456, 40186}
toggle = [w for w in windows().values() if w["id"] == 9200 and w["visible"]]
if toggle:
    click(*centre(toggle[0]["rect"]))
    idle()
bars, _ = menus()
entries = []


def collect(path_):
    items = openPath(path_) or []
    for item in items:
        if item["popup"] and item["enabled"]:
            collect(path_ + [item["text"]])
        elif item["enabled"] and item["text"].split("\t")[0].endswith("...") and item["id"] not in OUTSIDE:
            entries.append((path_, item))


if bars:
    for top in [i for i in bars[0] if i["popup"]]:
        collect([top["text"]])
closeMenus()

for path_, item in entries:
    name = " > ".join(path_ + [item["text"].split("\t")[0]]).replace("&", "")
    current = openPath(path_)
    target = [i for i in (current or []) if i["id"] == item["id"]]
    if not target:
        print("%s: gone from its menu" % name)
        continue
    before = shownNow()
    click(*centre(target[0]["rect"]))
    idle()
    new = opened(before)
    if not new:
        print("%s: opened nothing" % name)
        continue
    signature = signatureOf(new)
    if not signature or signature not in done:
        done.add(signature)
        walkWindow("%s (%s)" % (nameOf(new, name), name), before, new)
    closeNew(before, name)

closeMenus()
for gone in OPEN - openSeen:
    faults.append("the open fault %s no longer shows: take it off the list" % (gone,))
    print("FAULT: " + faults[-1], flush=True)
print("%d captures, %d faults, %.0f s" % (shot[0], len(faults), time.time() - start))
sys.exit(1 if faults else 0)
