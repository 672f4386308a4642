#!/usr/bin/env bash
# Every button of the button bar and every entry of the menu bar (all top menus and
# their submenus), chosen in turn from the factory instrument as a user would, with
# the real clicks on the items the program's test socket lists ("menu": each item's
# id, text, state and rectangle; an item of a pop-up taller than the screen is first
# scrolled into view by resting on its arrow strip). An entry whose text ends in
# "..." opens its window (a control window, a dialog or a question: a window
# MvlScope did not show before) or is greyed, because the control window it opens is
# not installed; a button opens its control window or is disabled, its caption
# greyed. What opened is closed again as a user would (the panel's Close button,
# Escape in a dialog) before the next entry, and nothing of it stays. Entries that
# act at once (settings, Autoset, Run/Stop, Recall Default Setup) leave the program
# answering; a question they ask is answered No. Exit is not chosen: it ends
# MvlScope without a question. Shutdown and Secure Erase ask first and are answered
# No. A capture of the screen is kept for every entry (in the work folder while the
# test runs).
#
# Then the instrument is lost: the board is stopped (SIGSTOP) while MvlScope recalls
# the default set-up, which waits for the instrument. The wait is bounded: the
# program answers again within the limit of a call to the services (20 s) and the
# set-up's own 40 s, the board continues, and afterwards a click still opens a menu
# and the instrument answers *IDN? on its GPIB port.
# Usage: mainapp_menu_walk_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL SOURCE_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 source=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp_menu_walk
pcSystemSetup "$registry"
gpibPort
unset MVL_COM_TCP MVL_COM_CALL_TIMEOUT
export MVL_PRINTERS="MvlScope PDF=MvlPdf,LPT1:" MVL_PRINT_DIR=$work/print
mkdir -p "$MVL_PRINT_DIR" "$work/caps"
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
pcStartScopeMain "$scope"

# The walk, through the test socket (one connection, many questions).
/usr/bin/python3 - "$work/scope.sock" "$work/caps" "$source" "$wintool" "$frameClass" >"$work/walk.out" 2>&1 <<'PY'
import glob, os, re, socket, subprocess, sys, time

path, caps, source, wintool, frameClass = sys.argv[1:6]
sock = socket.socket(socket.AF_UNIX)
sock.connect(path)
sock.settimeout(120)
buf = b""
failures = []


def ask(cmd):
    global buf
    sock.sendall((cmd + "\n").encode())
    multi = cmd in ("windows", "menu")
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


LINE = re.compile(r'^([0-9a-f]+) (\S+) "(.*)" (-?\d+) (-?\d+) (-?\d+) (-?\d+) (-?\d+) ([01]) ([01])$')


def windows():
    out = {}
    order = []
    for line in ask("windows").split("\n"):
        m = LINE.match(line)
        if m:
            h, cls, text, cid, l, t, r, b, vis, en = m.groups()
            out[h] = dict(h=h, cls=cls, text=text, id=int(cid), rect=(int(l), int(t), int(r), int(b)),
                          visible=vis == "1", enabled=en == "1")
            order.append(h)
    return out


ITEM = re.compile(r'^item (\d+) "(.*)" ([01]) ([01]) ([01]) (-?\d+) (-?\d+) (-?\d+) (-?\d+)$')


STRIP = re.compile(r'^scroll (up|down) (-?\d+) (-?\d+) (-?\d+) (-?\d+) ([01])$')
strips = {}  # a scrolling pop-up's level: its strips' rectangles


def menus():
    bars, popups, current = [], {}, None
    strips.clear()
    for line in ask("menu").split("\n"):
        if line.startswith("bar "):
            current = []
            bars.append(current)
        elif line.startswith("popup "):
            current = []
            popups[int(line.split()[1])] = current
        elif STRIP.match(line):
            m = STRIP.match(line)
            strips.setdefault(len(popups) - 1, {})[m.group(1)] = tuple(int(v) for v in m.groups()[1:5])
        else:
            m = ITEM.match(line)
            if m and current is not None:
                i, text, en, pop, chk, l, t, r, b = m.groups()
                current.append(dict(id=int(i), text=text, enabled=en == "1", popup=pop == "1",
                                    rect=(int(l), int(t), int(r), int(b))))
    return bars, popups


def idle(ms=20000, tries=4):
    for _ in range(tries):
        if ask("idle %d" % ms).startswith("ok"):
            return True
    return False


def centre(rect):
    # Of the part on the screen: a user clicks what is visible.
    l, t, r, b = max(rect[0], 0), max(rect[1], 0), min(rect[2], 640), min(rect[3], 480)
    return (l + r) // 2, (t + b) // 2


def click(x, y):
    ask("click 0 %d %d" % (x, y))


def key(vk):
    ask("key %d down" % vk)
    ask("key %d up" % vk)


shot = [0]


def capture(name):
    shot[0] += 1
    safe = re.sub(r"[^A-Za-z0-9]+", "_", name).strip("_")[:60]
    ask("save screen %s/%03d-%s.png" % (caps, shot[0], safe))


# The Close buttons of the panels: the widget ids whose caption is "Close", module by module.
closeIds = {}
for rsrc in glob.glob(os.path.join(source, "pc/ControlWindows/*/*/*.rsrc")):
    module = os.path.basename(os.path.dirname(rsrc)).lower()
    for m in re.finditer(r'^property = (\d+), "Text", "Close"$', open(rsrc, encoding="latin-1").read(), re.M):
        closeIds.setdefault(module, set()).add(int(m.group(1)))
alias = {"verticalocx": "yendral", "bandwocx": "fostrane"}


def shown(ws):
    return {h for h, w in ws.items() if w["visible"]}


def opened(before, after):
    return [after[h] for h in shown(after) - before]


def hosts(ws):
    # The control windows' hosts: their window text is the panel's ProgID.
    return [w for w in ws.values() if w["visible"] and 9000 <= w["id"] <= 9005 and "." in w["text"]]


def inside(inner, outer):
    return inner[0] >= outer[0] and inner[1] >= outer[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


def closeNew(before, what):
    """Closes what the entry opened: a panel by its Close button, a dialog with Escape."""
    for attempt in range(6):
        after = windows()
        new = opened(before, after)
        if not new:
            return True
        host = [w for w in hosts(after) if w["h"] in {n["h"] for n in new}]
        # A dialog's or a frame's own way out: Close, Cancel or No.
        out = [n for n in new if n["cls"] == "Button" and n["enabled"]
               and n["text"].replace("&", "") in ("Close", "Cancel", "No")]
        if out:
            click(*centre(out[0]["rect"]))
        elif host:
            h = host[0]
            module = h["text"].split(".")[0].lower()
            module = alias.get(module, module)
            ids = closeIds.get(module, set())
            buttons = [w for w in after.values() if w["visible"] and w["enabled"] and w["id"] in ids
                       and inside(w["rect"], (0, h["rect"][1] - 40, 640, 100000)) and w["h"] != h["h"]]
            if buttons:
                click(*centre(buttons[-1]["rect"]))
            else:
                failures.append("%s: no Close button found on %s" % (what, h["text"]))
                return False
        else:
            key(27)
        idle()
    failures.append("%s: what it opened did not close: %s" % (what, [(n["cls"], n["text"]) for n in opened(before, windows())]))
    return False


def stillAnswers(what):
    if not idle():
        failures.append("%s: the program stays busy" % what)
        return False
    return True


def tool(*args):
    return subprocess.run([wintool] + list(args), capture_output=True, text=True).stdout.strip()


# Entries that ask first and then act: confirmed (Yes).
CONFIRM = {33267: "Autoset", 33425: "Recall Default Setup"}
# Entries whose question is answered No (No closes it as Escape would).
ASKS = {33396: "Shutdown (answered No)", 33338: "Secure Erase (answered No)"}
SKIP = {57665: "Exit ends MvlScope at once, without a question"}
# Entries that open a window of another program: the help viewer, the document viewer.
HELP, DOCS = "MS_WINTOPIC_SECONDARY", "MvlDocView"
# The specifications: a help topic on the small series, else the document.
OUTSIDE = {33219: HELP, 33331: HELP + " " + DOCS, 33332: HELP, 33456: HELP, 40186: HELP, 1009: HELP}


def outsideWindow(what, classes):
    """The other program's window came; it is closed again."""
    for _ in range(50):
        for cls in classes.split():
            if tool("state", cls) not in ("", "none"):
                tool("close", cls, "30")
                return True
        time.sleep(0.1)
    failures.append("%s opened no %s window" % (what, classes))
    return False


def confirm(before, what):
    new = opened(before, windows())
    yes = [n for n in new if n["cls"] == "Button" and n["text"].replace("&", "") == "Yes" and n["visible"]]
    if not yes:
        failures.append("%s asked no question to confirm" % what)
        return
    click(*centre(yes[0]["rect"]))
    # The frame is disabled while the instrument works.
    for _ in range(60):
        idle()
        frame = [w for w in windows().values() if w["cls"] == frameClass]
        if frame and frame[0]["enabled"]:
            return
        time.sleep(1)
    failures.append("%s: the main window stays disabled" % what)

report = []
greyed = []

# --- the button bar --------------------------------------------------------
ws = windows()
bar = [w for w in ws.values() if 1000 <= w["id"] <= 1010 and w["visible"] and w["rect"][1] < 21]
bar.sort(key=lambda w: w["id"])
if len(bar) < 10:
    failures.append("the button bar has %d buttons" % len(bar))
for b in bar:
    what = "button %d" % b["id"]
    before = shown(windows())
    if not b["enabled"]:
        greyed.append(what)
        click(*centre(b["rect"]))
        idle()
        capture(what + " disabled")
        if opened(before, windows()):
            failures.append("%s is disabled yet opened something" % what)
        report.append("%s: disabled" % what)
        continue
    click(*centre(b["rect"]))
    idle()
    capture(what)
    new = opened(before, windows())
    if b["id"] == 1004:
        # Cursors: the cursors go on; its window opens when it is installed.
        report.append("%s: cursors on, %s" % (what, "window opened" if new else "no window installed"))
        click(*centre(b["rect"]))   # and off again
        idle()
        closeNew(before, what)
        continue
    if b["id"] == 1009:
        if outsideWindow(what, HELP):
            report.append("%s: the help viewer opened" % what)
        continue
    if not new:
        failures.append("%s is enabled and opened nothing" % what)
        continue
    report.append("%s: opened %s" % (what, [w["text"] or w["cls"] for w in new if w["text"]][:2]))
    closeNew(before, what)

# --- the menu bar ------------------------------------------------------------
ws = windows()
toggle = [w for w in ws.values() if w["id"] == 9200 and w["visible"]]
if not toggle:
    sys.exit("no Menu button: " + str(failures))
click(*centre(toggle[0]["rect"]))
idle()
bars, _ = menus()
if not bars:
    sys.exit("no menu bar after the Menu button")
tops = [i for i in bars[0] if i["popup"]]
if len(tops) < 10:
    failures.append("the menu bar has %d menus" % len(tops))


def openPath(path):
    """Opens the top menu and the submenus of path (texts); the deepest pop-up's items."""
    key(27)
    key(27)
    idle()
    bars, popups = menus()
    if popups:
        key(27)
        idle()
    top = [i for i in menus()[0][0] if i["popup"] and i["text"] == path[0]]
    if not top:
        return None
    click(*centre(top[0]["rect"]))
    idle()
    for level, text in enumerate(path[1:]):
        items = menus()[1].get(level, [])
        sub = [i for i in items if i["popup"] and i["text"] == text]
        if not sub:
            return None
        x, y = centre(revealed(level, sub[0])["rect"])
        ask("move %d %d" % (x, y))
        idle()
    return menus()[1].get(len(path) - 1)


def revealed(level, item):
    """The item of a pop-up that scrolls, shown: the pointer rests on the strip
    towards it until it lies between the strips; the item as it is then listed."""
    def again(item):
        found = [i for i in menus()[1].get(level, []) if i["id"] == item["id"] and i["text"] == item["text"]]
        return found[0] if found else None

    for _ in range(200):
        strip = strips.get(level)
        l, t, r, b = item["rect"]
        if not strip:
            return item
        if t >= strip["up"][3] and b <= strip["down"][1]:
            # Shown: the pointer on it stops the scrolling; it is still there.
            x, y = centre(item["rect"])
            ask("move %d %d" % (x, y))
            idle()
            now = again(item)
            if now is None or (now["rect"][0] <= x < now["rect"][2] and now["rect"][1] <= y < now["rect"][3]):
                return now or item
            item = now
            continue
        ask("move %d %d" % centre(strip["up"] if t < strip["up"][3] else strip["down"]))
        time.sleep(0.02)
        item = again(item) or item
    return item


def walk(path):
    items = openPath(path)
    if items is None:
        failures.append("%s did not open" % " > ".join(path))
        return
    for item in items:
        name = " > ".join(path + [item["text"]])
        if item["popup"]:
            if item["enabled"]:
                walk(path + [item["text"]])
            else:
                greyed.append(name)
            continue
        if not item["enabled"]:
            greyed.append(name + " (%d)" % item["id"])
            continue
        if item["id"] in SKIP:
            report.append("%s: not chosen: %s" % (name, SKIP[item["id"]]))
            continue
        current = openPath(path)
        target = [i for i in (current or []) if i["id"] == item["id"]]
        if not target:
            failures.append("%s: gone from its menu" % name)
            continue
        before = shown(windows())
        click(*centre(revealed(len(path) - 1, target[0])["rect"]))
        answered = stillAnswers(name)
        capture(name)
        after = windows()
        new = opened(before, after)
        label = item["text"].split("\t")[0]
        if item["id"] in OUTSIDE:
            if outsideWindow(name, OUTSIDE[item["id"]]):
                report.append("%s: opened %s of another program" % (name, OUTSIDE[item["id"]]))
        elif item["id"] in CONFIRM:
            confirm(before, name)
            report.append("%s: confirmed, done" % name)
            new = opened(before, windows())
        elif item["id"] == 33272:
            # Minimize: the instrument's window goes to the task bar; the user brings it back.
            state = tool("state", frameClass)
            if "iconic 1" not in state:
                failures.append("%s left the window as it was: %s" % (name, state))
            tool("restore", frameClass)
            idle()
            report.append("%s: minimised, restored from the task bar" % name)
        elif item["id"] in ASKS:
            if not [w for w in new if w["cls"] == "#32770"]:
                failures.append("%s asked nothing" % name)
            report.append("%s: %s" % (name, ASKS[item["id"]]))
        elif label.endswith("..") and not new:
            failures.append("%s is enabled and opened nothing" % name)
        else:
            report.append("%s: %s" % (name, ("opened " + str([w["text"] or w["cls"] for w in new if w["text"]][:2]))
                                      if new else "acts at once"))
        if new:
            closeNew(before, name)
        if not answered:
            idle(60000)


for top in tops:
    walk([top["text"]])
key(27)
key(27)
idle()

print("\n".join(report))
print("greyed: " + "; ".join(greyed))
if failures:
    print("FAILURES:\n" + "\n".join(failures))
    sys.exit(1)
PY
rc=$?
cat "$work/walk.out"
[ "$rc" = 0 ] || fail "the walk found entries that do not do what they say (captures in $work/caps)"
for entry in "Set &Time && Date..." "&GPIB Configuration..." "User &Preferences..." "Instrument &Diagnostics..." \
  "&Instrument Setup..." "button 1003" "button 1005"; do
  grep -F "greyed: " "$work/walk.out" | grep -qF "$entry" || fail "$entry is not greyed while its window is not installed"
done

# The instrument stops answering while MvlScope recalls the default set-up.
ownKill STOP $pid
/usr/bin/python3 - "$work/scope.sock" >"$work/lost.out" 2>&1 <<'PY'
import re, socket, sys, time
sock = socket.socket(socket.AF_UNIX)
sock.connect(sys.argv[1])
sock.settimeout(200)
buf = b""
def ask(cmd):
    global buf
    sock.sendall((cmd + "\n").encode())
    multi = cmd in ("windows", "menu")
    while True:
        text = buf.decode(errors="replace")
        end = (text.find("\nend\n") + 5 if "\nend\n" in text else -1) if multi else text.find("\n") + 1
        if end > 0:
            buf = text[end:].encode()
            return text[:end]
        buf += sock.recv(65536)
def item(text, level=None):
    for line in ask("menu").split("\n"):
        m = re.match(r'^item (\d+) "(.*)" ([01]) ([01]) ([01]) (-?\d+) (-?\d+) (-?\d+) (-?\d+)$', line)
        if m and m.group(2) == text:
            l, t, r, b = (int(v) for v in m.groups()[5:])
            return (l + r) // 2, (t + b) // 2
    sys.exit("no menu item " + text)
ask("click 0 %d %d" % item("&Utilities"))
ask("idle 5000")
ask("click 0 %d %d" % item("Recall &Default Setup"))
start = time.time()
# The command first reads whether to ask: that read waits for the services, which
# wait for the instrument, up to the limit of a call (20 s). Unread, it asks nothing
# and goes on to recall the set-up, whose wait for the instrument ends after 40 s.
# A question that does come is confirmed. Then the program takes input again.
asked = False
while True:
    if time.time() - start > 120:
        sys.exit("MvlScope still busy %.0f s after the set-up began" % (time.time() - start))
    if ask("idle 1000").startswith("ok"):
        yes = None
        for line in ask("windows").split("\n"):
            m = re.match(r'^\S+ Button "&?Yes" -?\d+ (-?\d+) (-?\d+) (-?\d+) (-?\d+) 1 1$', line)
            if m:
                l, t, r, b = (int(v) for v in m.groups())
                yes = ((l + r) // 2, (t + b) // 2)
        if yes is None:
            break
        print("question after %.1f s" % (time.time() - start))
        asked = True
        ask("click 0 %d %d" % yes)
print("answering again %.1f s after the set-up began%s" % (time.time() - start, " (confirmed)" if asked else ""))
sys.exit(0 if time.time() - start < 90 else "the wait took %.0f s" % (time.time() - start))
PY
lost=$?
ownKill CONT $pid
cat "$work/lost.out"
[ "$lost" = 0 ] || fail "MvlScope did not get over the lost instrument"

# The window still takes input: a click opens a menu.
pcSettle
titles=$(pcAsk scope menu | awk '/^item 0 "&File"/ { print ($7 + $9) / 2, ($8 + $10) / 2; exit }')
[ -n "$titles" ] || fail "no File menu on the menu bar: $(pcAsk scope menu)"
pcAsk scope "click 0 $titles" >/dev/null
pcSettle
pcAsk scope menu | grep -q '^popup 0 ' || fail "a click on File opened no menu"
pcAsk scope "key 27 down" >/dev/null
pcAsk scope "key 27 up" >/dev/null
# And the instrument answers on its GPIB port.
idn=$(/usr/bin/python3 - "$MVL_GPIB_PORT" <<'PY'
import socket, sys, time
end = time.time() + 60
while True:
    try:
        s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10)
        s.sendall(b"*IDN?\n")
        data = b""
        while not data.endswith(b"\n"):
            chunk = s.recv(4096)
            if not chunk:
                break
            data += chunk
        print(data.decode(errors="replace").strip())
        break
    except OSError:
        if time.time() > end:
            raise
        time.sleep(1)
PY
)
case "$idn" in MORVANTEL,*) ;; *) fail "*IDN? answered \"$idn\"" ;; esac
echo "PASS: every menu entry and button does what it says or is greyed; the lost instrument did not hang MvlScope ($idn)"
