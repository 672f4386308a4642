#!/usr/bin/env bash
# The mouse on MvlScope's graticule against a booted board at 640 x 480. With the
# cursors on as vertical bars (set through the kernel shell) and cursor 1 at 23 %
# (column 139 of the instrument's screen, from 24 + 23 % of 500 columns), an
# xdotool press on cursor 1's bar at view x 138 (the instrument's x less one)
# starts a drag: the view shows the bar's outline in 228/228/228, the pointer is
# put on the bar (x 138, the press's y plus 26) and is held in the bar's bounding
# rectangle (a move far to the left leaves the outline on the graticule); a move of 50 to
# the right moves the outline by 50 with the same rows; the release drops the bar
# there: the outline is gone and the instrument's cursor 1 is at column 189
# (dsyMgr_dmiCursorPosX[0]). With the cursors on, the knobs MPK1 and MPK2 show
# the bars' read-outs as the database holds them (before and after the drop);
# turning the cursors off leaves both empty. Then, with zoom off, a drag across
# the upper graticule shows the graticule's context menu centred 23 to the right
# of and 14 below the release (the band drawn as a focus rectangle), seven items, then "Zoom Off", "Histogram Off" and
# "Measurement Gating Off" greyed (all off), then "Cancel"; its first item,
# "Zoom 1 On", turns zoom 1 on in the instrument. A press and release on one
# point shows no menu.
# Usage: mainapp_graticule_mouse_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp_graticule_mouse
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
viewId=59648
readouts=$work/pandrel.log

boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
scopeWindows() { pcAsk scope windows; }

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
openClientQueue
printf '%s\n' "vbar = 0x0007C004" "vVbar = calloc 1, 4" "memcpy vVbar, &vbar, 4" \
  "on = 0x00268004" "vOn = calloc 1, 4" "memcpy vOn, &on, 4" \
  "p23 = 0x4037000000000000" "v23 = calloc 1, 8" "memcpy v23, &p23, 8" >&3

# cursorPosX ELEMENT: the column the database holds for a cursor's bar.
cursorPosX() {
  ask "isdbGetParam 0x014A4050, $1, $1, 0"
  sed -n "s/.*index = $1, value = \(-\{0,1\}[0-9]*\).*/\1/p" <<<"$answer" | tail -n 1
}
posAt() { [ "$(cursorPosX "$1")" = "$2" ]; }
sendSet 0x00F7C0E0 -1 8 v23   # cursorMgr_cursor1VBarPos
sendSet 0x00E700F0 -1 4 vVbar # cursorMgr_function
sendSet 0x00E74070 -1 4 vOn   # cursorMgr_state
waitUntil "dsyMgr_dmiCursorPosX[0] is not cursor 1's column 139" posAt 0 139

# knobShown ID: the text the knob window of that id shows in its edit box (the
# listing's Edit window inside the knob's rectangle).
knobShown() {
  local rect
  rect=$(pcChildRect "$1")
  scopeWindows | /usr/bin/python3 -c '
import re, sys
l, t, r, b = (int(v) for v in sys.argv[1].split())
for line in sys.stdin:
    m = re.match(r"\S+ Edit \"(.*)\" -?\d+ (-?\d+) (-?\d+) (-?\d+) (-?\d+) 1 \d$", line.rstrip("\n"))
    if m and l <= int(m.group(2)) and int(m.group(4)) <= r and t <= int(m.group(3)) and int(m.group(5)) <= b:
        print(m.group(1))
        sys.exit(0)
sys.exit(1)' "$rect"
}
# readOut ID: a double parameter's value as the database holds it.
readOut() {
  ask "isdbGetParam $1, -1, -1, 0"
  sed -n 's/.*index = -1, value = \([^ ]*\).*/\1/p' <<<"$answer" | tail -n 1
}
# knobReads KNOB READOUT: the knob shows the read-out's value (its number and SI
# prefix within the shown digits' last place).
knobReads() {
  local shown value
  shown=$(knobShown "$1") || return 1
  value=$(readOut "$2")
  /usr/bin/python3 -c '
import re, sys
# The listing comes through the socket as UTF-8: the one-byte micro
# sign arrives as a replacement character.
shown, value = sys.argv[1].replace("\ufffd", "\u00b5"), float(sys.argv[2])
m = re.match(r"\s*([-+]?\d+(?:\.(\d*))?)\s*([pnumkMG\u00b5]?)s\s*$", shown)
if not m:
    sys.exit(1)
scale = {"p": 1e-12, "n": 1e-9, "u": 1e-6, "\u00b5": 1e-6, "m": 1e-3, "": 1, "k": 1e3, "M": 1e6, "G": 1e9}[m.group(3)]
step = 10 ** -len(m.group(2) or "") * scale
sys.exit(0 if abs(float(m.group(1)) * scale - value) <= step else 1)' "$shown" "$value" 2>/dev/null
}
knobsRead() { knobReads 9100 0x00F800E0 && knobReads 9101 0x00F900E0; }

# The view's own paint: no overlay over the key colour.
pcScope scope "$scope" MVL_PANDREL_LOG="$readouts" MVL_DDRAW=0
start=$SECONDS
until scopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
  [ $((SECONDS - start)) -lt 200 ] || { scopeWindows; cat "$work/scope.out"; fail "no main window"; }
  pause 0.2
done
pcAdopt $(pcServerPids Ostrivel)
waitUntil "the view never painted its readouts" grep -qx "Draw memory" "$readouts"
pcSettle
read -r vl vt vr vb <<<"$(pcChildRect "$viewId")"
[ -n "${vb:-}" ] || { scopeWindows; fail "no view window"; }
[ "$vl" = 0 ] || fail "the view is at x $vl"
# The cursors are on as bars: the knobs follow their read-outs.
waitUntil "the knobs do not show the bars' read-outs: \"$(knobShown 9100)\" \"$(knobShown 9101)\"" knobsRead
mpk2=$(knobShown 9101)


# outlineRows FILE X: the rows of column X (view pixels) in the outline's colour, as "first-last count".
outlineRows() {
  /usr/bin/python3 - "$1" "$((vl + $2))" "$vt" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
x, top = int(sys.argv[2]), int(sys.argv[3])
rows = [y - top for y in range(img.size[1]) if img.getpixel((x, y)) == (228, 228, 228)]
print("%d-%d %d" % (rows[0], rows[-1], len(rows)) if rows else "none")
PY
}
# outlineColumns FILE: the view columns holding a whole outline (over 300 of its pixels).
outlineColumns() {
  /usr/bin/python3 - "$1" "$vl" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
left = int(sys.argv[2])
w, h = img.size
print(" ".join(str(x - left) for x in range(left, min(w, left + 525))
               if sum(1 for y in range(h) if img.getpixel((x, y)) == (228, 228, 228)) > 300))
PY
}
captured() { pcCapture "$work/$1.ppm"; }
outlineAt() {
  captured drag
  [ "$(outlineRows "$work/drag.ppm" "$1" | awk '{ print $2 }')" -gt 300 ] 2>/dev/null
}
pointer() { xdotool getmouselocation | sed -n 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/p'; }

# The press on cursor 1's bar.
xdotool mousemove $((vl + 138)) $((vt + 200)) mousedown 1 || fail "xdotool could not press"
waitUntil "no outline at column 138: $(outlineRows "$work/drag.ppm" 138)" outlineAt 138
before=$(outlineRows "$work/drag.ppm" 138)
[ "$(outlineColumns "$work/drag.ppm")" = 138 ] || fail "outlines at columns $(outlineColumns "$work/drag.ppm") before the move"
read -r px py <<<"$(pointer)"
[ "$px $py" = "138 226" ] || fail "the pointer is at $px $py, not on the bar at 138 226"
# Held in the bar's rectangle: a move far to the left and below reaches the
# program at the rectangle's edge, so the outline stays on the graticule.
xdotool mousemove 2 470
leftEdge() { captured edge; [ "$(outlineColumns "$work/edge.ppm")" != 138 ] && [ -n "$(outlineColumns "$work/edge.ppm")" ]; }
waitUntil "the outline did not follow the pointer to the left: $(outlineColumns "$work/edge.ppm")" leftEdge
edge=$(outlineColumns "$work/edge.ppm")
[ "$edge" -ge 23 ] 2>/dev/null || fail "the outline left the graticule: columns $edge"
xdotool mousemove $((vl + 138)) "$py"
waitUntil "the outline did not come back to column 138" outlineAt 138

# 50 to the right: the outline moves by 50, on the same rows.
xdotool mousemove $((vl + 188)) "$py"
waitUntil "the outline did not move to column 188: $(outlineRows "$work/drag.ppm" 188)" outlineAt 188
[ "$(outlineRows "$work/drag.ppm" 188)" = "$before" ] || fail "the outline's rows changed: $(outlineRows "$work/drag.ppm" 188), were $before"
[ "$(outlineColumns "$work/drag.ppm")" = 188 ] || fail "outlines at columns $(outlineColumns "$work/drag.ppm") after the move"

# The release drops cursor 1 at the instrument's column 189.
xdotool mouseup 1 || fail "xdotool could not release"
waitUntil "dsyMgr_dmiCursorPosX[0] did not follow the drag to column 189" posAt 0 189
pcSettle
outlineGone() { captured dropped; [ -z "$(outlineColumns "$work/dropped.ppm")" ]; }
waitUntil "the outline stayed after the release: columns $(outlineColumns "$work/dropped.ppm")" outlineGone
# The upper knob follows cursor 1's new read-out; cursor 2 and its knob stay.
waitUntil "the knobs do not show the read-outs after the drop: \"$(knobShown 9100)\"" knobsRead
[ "$(knobShown 9101)" = "$mpk2" ] || fail "MPK2 changed with cursor 1: $(knobShown 9101), was $mpk2"

# popup: the context menu's rectangle, if one is shown.
popup() { scopeWindows | awk '$2 == "#32768" && $(NF-1) == 1 { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'; }

# A press and release on one point: no menu.
xdotool mousemove $((vl + 300)) $((vt + 300)) click 1
pcSettle
[ -z "$(popup)" ] || fail "a click without a band showed a menu: $(popup)"

# bandEdges BEFORE AFTER: how many of the four edges of the band from (100, 100)
# to (200, 200) (its last row and column 199) have a third or more of their
# pixels changed: a focus rectangle inverts a dotted frame, while the trace
# crossing an edge changes only a few.
bandEdges() {
  /usr/bin/python3 - "$1" "$2" "$vl" "$vt" <<'PY'
import sys
from PIL import Image
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
l, t = int(sys.argv[3]), int(sys.argv[4])
edges = [[(l + x, t + y) for x in range(102, 199)] for y in (100, 199)] + \
        [[(l + x, t + y) for y in range(102, 199)] for x in (100, 199)]
print(sum(1 for e in edges if sum(a.getpixel(p) != b.getpixel(p) for p in e) * 3 >= len(e)))
PY
}
# A band across the upper graticule (zoom off, layout 0): the menu at the release.
# Each step is taken before the next (a press right behind a release may be lost).
captured noband
for step in "mousemove $((vl + 100)) $((vt + 100))" "mousedown 1" "mousemove $((vl + 150)) $((vt + 150))" \
  "mousemove $((vl + 200)) $((vt + 200))" "mouseup 1"; do
  xdotool $step || fail "xdotool $step"
  pcSettle
  if [ "$step" = "mousemove $((vl + 200)) $((vt + 200))" ]; then
    captured band
    [ "$(bandEdges "$work/noband.ppm" "$work/band.ppm")" = 4 ] ||
      fail "no focus rectangle around the band: $(bandEdges "$work/noband.ppm" "$work/band.ppm") edges drawn"
  fi
done
waitUntil "no context menu after the band" eval '[ -n "$(popup)" ]'
read -r ml mt mr mb <<<"$(popup)"
[ $(((ml + mr) / 2)) -ge $((200 + 23 - 1)) ] && [ $(((ml + mr) / 2)) -le $((200 + 23 + 1)) ] && [ "$mt" = $((200 + 14)) ] ||
  fail "the menu is at $ml $mt $mr $mb, not centred on 223 at 214"
# Its items, top to bottom, as text rows of a capture ("t" in the text's colour,
# "g" greyed): the four "Zoom n On", two area commands, the histogram submenu,
# then "Zoom Off", "Histogram Off" and "Gating Off" greyed (all three are off),
# and the last command.
pcCapture "$work/menu.ppm"
rows=$(/usr/bin/python3 - "$work/menu.ppm" "$ml" "$mt" "$mr" "$mb" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, t, r, b = (int(v) for v in sys.argv[2:6])
def kind(y):
    px = [img.getpixel((x, y)) for x in range(l + 3, r - 3)]
    # Dark text, or white on a highlighted item.
    return "t" if any(max(p) < 90 or min(p) > 240 for p in px) else "g" if (128, 128, 128) in px else ""
out, run = [], []
for y in range(t + 2, b - 2):
    k = kind(y)
    if k:
        run.append(k)
    else:
        if len(run) >= 5:
            out.append("t" if "t" in run else "g")
        run = []
print(" ".join(out))
PY
)
[ "$rows" = "t t t t t t t g g g t" ] || fail "the menu's items are \"$rows\", not seven, three greyed and one"
zoom1() { ask "isdbGetParam 0x01E20070, 0, 0, 0"; grep -q "value = 0x268004" <<<"$answer"; }
zoom1 && fail "zoom 1 was on before its menu item"
xdotool mousemove $(((ml + mr) / 2)) $((mt + 8)) click 1
waitUntil "\"Zoom 1 On\" did not turn zoom 1 on: $answer" zoom1
waitUntil "the menu stayed" eval '[ -z "$(popup)" ]'

# Cursors off: both knobs are released and show nothing.
printf '%s\n' "off = 0x00264004" "vOff = calloc 1, 4" "memcpy vOff, &off, 4" >&3
sendSet 0x00E74070 -1 4 vOff  # cursorMgr_state
knobsEmpty() { [ -z "$(knobShown 9100)" ] && [ -z "$(knobShown 9101)" ] && [ -n "$(pcChildRect 9100)" ]; }
waitUntil "the knobs kept the cursors: \"$(knobShown 9100)\" \"$(knobShown 9101)\"" knobsEmpty

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
noTaskStopped "beside MvlScope"
pcEndAll
endBoard
echo "PASS"
