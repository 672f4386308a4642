#!/usr/bin/env bash
# MvlScope's display view on a booted board at 640 x 480, on an X server of its
# own: the readout manager library is connected to the display record with the
# view's window and a registered paint message, gets the missing readout
# background preference as 0 and the start layout 0, and draws into a memory
# context on each paint, the right-hand column too. On the screen, in view
# coordinates: the overlay key colour over the graticule area, left of the
# graticule too; black below layout 0's upper graticule (23, 14, 525, 415) and in
# the right-hand column; the strip above the column in the button bars' colour.
# The "Menu" bar (caption on that colour) and the two knob readouts beside the
# graticule, the "App" bar hidden. Knob 1 of the front panel shows its readout
# for 5 s. The strip in 54/108/161 with a black bottom row. A click on "Menu"
# shows the menu bar instead of the strip and the caption "Buttons", and writes
# "BUTTON_BAR_BUTTON" 1; another click brings both back and writes 0. A changed
# readout background preference reaches the readout manager and redraws the view;
# a drawing of the shown window sets a minimised window share back to full screen.
# In menu-bar mode the View menu commands, through the menus with the mouse:
# Display > Display Style > Vectors makes the display style vectors (set to dots
# from the shell first) and the reopened submenu shows the radio mark on it; Math
# > Ch1 - Ch2 with math 1 off makes math 1's expression "Ch1-Ch2" and switches
# math 1 on; Measure > Amplitude > Amplitude puts the last selected waveform and
# the amplitude into the first free measurement slot; Vertical > Vertical
# Setup... opens its panel (seen in a capture); File > Shutdown... answered Yes
# ends MvlScope, which switches the PC off (the platform's journal).
# The instrument's errors (raised on the shell through errorSys_reportError, for
# every client) reach the display by their type: 0 the confirmer with the
# confirmer's name, 1 the status line, 2 a timed notice (a second one only once
# the first has gone), 3 the fatal notice. The registry's applications make "Run
# &Application": an entry without a type is reported by name; an outside
# application (a client-library program) activates a command line by its menu
# text, which runs once with its text as it stands and no shell, and the
# parameter reads empty again; running, it gets the lower part of the screen
# (the main window 640 x 244, the "App" bar hidden), full screen gives the window
# back with the bar, minimised minimises it, the upper multipurpose knob steps
# reach it, an activation while it runs is refused with 234 and starts nothing.
# Help > About shows the program's and the firmware's versions; Enter closes it.
# Usage: mainapp_view_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL DBDEF CLIENT
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 dbdef=$9 client=${10}
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp_view
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
viewId=59648   # the frame's first pane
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

# An installer's entries of "Run &Application"; the one without a type is answered by script.
hkey='[SOFTWARE\Morvantel\MvlScope'
printf '%s\n' '' "$hkey]" '' "$hkey\Menu]" '' \
  "$hkey\Menu\Recorder]" '"Type" = sz:"COMMANDLINE\0"' '"Value" = sz:"viewer.exe two;words $HOME `id`\0"' '' \
  "$hkey\Menu\Ext Recorder]" '"Type" = sz:"COMMANDLINEEXT\0"' '"Value" = sz:"viewer.exe ext\0"' '' \
  "$hkey\Menu\Untyped]" '"Value" = sz:"viewer.exe untyped\0"' >>"$MVL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.txt"
printf 'NotifyMessageEx 1\n' >"$work/outside.script"
logged() { grep -c -F -- "$1" "$MVL_WIN32_RUNTIME/outside.log" 2>/dev/null || :; }

# The view's own paint, its key colour included: no overlay over it.
pcScope scope "$scope" MVL_PANDREL_LOG="$readouts" MVL_DDRAW=0 MVL_OUTSIDE_SCRIPT="$work/outside.script"
start=$SECONDS
until scopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
  [ $((SECONDS - start)) -lt 200 ] || { scopeWindows; cat "$work/scope.out"; fail "no main window"; }
  pause 0.2
done
pcAdopt $(pcServerPids Ostrivel)
waitUntil "the view never painted its readouts" grep -qx "Draw memory" "$readouts"
pcAsk scope "idle 20000" >/dev/null
scopeWindows >"$work/windows.txt"
pcCapture "$work/view.ppm"

# The view: its handle and its rectangle on the screen.
read -r view vl vt vr vb <<<"$(awk -v id="$viewId" '$(NF-6) == id { print $1, $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }' "$work/windows.txt")"
[ -n "${vb:-}" ] || { cat "$work/windows.txt"; fail "no view window"; }
[ $((vr - vl)) -ge 640 ] && [ $((vb - vt)) -gt 430 ] || fail "the view is ($vl, $vt, $vr, $vb)"

# The readout manager's record: connected once, before its first layout and paint.
/usr/bin/python3 - "$readouts" "$view" <<'PY' || { cat "$readouts"; fail "the readout manager's record"; }
import sys
lines = open(sys.argv[1]).read().split("\n")
view = int(sys.argv[2], 16)
bad = []
if lines[0] != "GetReadoutManagerInterface":
    bad.append("first line %r" % lines[0])
connects = [l.split() for l in lines if l.startswith("Connect ")]
if len(connects) != 1:
    bad.append("%d Connect lines" % len(connects))
else:
    _, record, window, message = connects[0]
    if int(record, 16) == 0: bad.append("no display record")
    if int(window, 16) != view: bad.append("connected to window %s, the view is %x" % (window, view))
    if not 0xC000 <= int(message) <= 0xFFFF: bad.append("paint message %s is not a registered one" % message)
if lines[1:4] != [" ".join(connects[0]) if connects else "", "SetMode 0", "UpdateLayout 0"]:
    bad.append("after the interface: %r" % lines[1:4])
if "Draw memory" not in lines or "DrawSideReadouts memory" not in lines:
    bad.append("no paint into a memory context")
if any(l.startswith("Draw ") and l != "Draw memory" for l in lines):
    bad.append("a paint straight to the screen")
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY

at() { echo "$((vl + $1)),$((vt + $2))=$3"; }
key=16,16,16 black=0,0,0 bar=39,78,117
pcProbes "$work/view.ppm" $(at 100 100 $key) $(at 10 100 $key) $(at 523 300 $key) $(at 100 414 $key) \
  $(at 100 415 $black) $(at 100 430 $black) $(at 300 $((vb - vt - 1)) $black) $(at 600 300 $black) \
  $(at 530 10 $bar) $(at 639 26 $bar) $(at 591 3 $bar) $(at 639 3 $bar) \
  $(at 0 0 $bar) $(at 300 7 $bar) $(at 523 13 $bar) $(at 300 14 $key) || fail "the view's colours"

# Knob 1 from the front panel: the intensity readout, taken away 5 s later.
pcPanelSend "A0101"
waitUntil "no SetKnobActivity 1 for knob 1" grep -qx "SetKnobActivity 1" "$readouts"
shown=$SECONDS
waitUntil "the knob readout was never taken away" grep -qx "SetKnobActivity 0" "$readouts"
[ $((SECONDS - shown)) -ge 4 ] || fail "the knob readout went after $((SECONDS - shown)) s, not 5"
[ "$(grep -n "^SetKnobActivity" "$readouts" | cut -d: -f2 | tr '\n' ' ')" = "SetKnobActivity 1 SetKnobActivity 0 " ] ||
  { cat "$readouts"; fail "the knob activity calls"; }

# The strip: its colour between its first two buttons and a black line along its
# bottom row.
read -r sl st sr sb <<<"$(awk '$(NF-6) == 134 || $(NF-6) == 163 { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }' "$work/windows.txt")"
b0=$(awk '$(NF-6) == 1000 { print $(NF-3); exit }' "$work/windows.txt")
b1=$(awk '$(NF-6) == 1001 { print $(NF-5); exit }' "$work/windows.txt")
[ -n "${sb:-}" ] && [ -n "$b0" ] && [ -n "$b1" ] || { cat "$work/windows.txt"; fail "no strip with its buttons"; }
pcProbes "$work/view.ppm" "$(( (b0 + b1) / 2 )),$(( (st + sb) / 2 ))=54,108,161" "$(( (sl + sr) / 2 )),$((sb - 1))=0,0,0" \
  || fail "the strip's colours"


# --- The menus: titles, pop-ups and their rows from the windows and captures. ---
paramId() { awk -v n="$1" '$1 == "param" && $2 == n { print $3; exit }' "$dbdef"; }
enumId() { printf '%d' "$(awk -v n="$1" '$1 == "enum" && $2 == n { print $3; exit }' "$dbdef")"; }
# shown PARAM ELEMENT: the element's committed value as a number; text: its string.
shown() {
  ask "isdbGetParam $1, $2, $2, 0"
  printf '%d' "$(sed -n 's/^ParamID = .*, value = \([-+0-9a-fx]*\)$/\1/p' <<<"$answer" | tail -n 1)" 2>/dev/null
}
text() { ask "isdbGetParam $1, $2, $2, 0"; awk '/^  / { t = substr($0, 3) } END { printf "%s", t }' <<<"$answer"; }
# popups: "L T R B" of each menu shown, the first opened first.
popups() { scopeWindows | awk '$2 == "#32768" && $(NF-1) == 1 { print $(NF-5), $(NF-4), $(NF-3), $(NF-2) }'; }
lastPopup() { popups | sort -n | tail -n 1; }
# popupRow "L T R B" ITEM: the y of the pop-up's item of that number (0 the first, -1 the last).
# The items as the program lists them (greyed ones too: a panel not installed greys
# its entry, which stays where it is).
popupRow() {
  # The screen as it is now, for the checks of the marks (popup.ppm).
  pcCapture "$work/popup.ppm"
  pcAsk scope menu | /usr/bin/python3 -c '
import re, sys
l, t, r, b = (int(v) for v in sys.argv[1].split())
rows = []
for line in sys.stdin:
    m = re.match(r"^item \d+ \"(.*)\" [01] [01] [01] (-?\d+) (-?\d+) (-?\d+) (-?\d+)$", line.rstrip("\n"))
    if m:
        il, it, ir, ib = (int(v) for v in m.groups()[1:])
        if il >= l and ir <= r and it >= t and ib <= b:
            rows.append((it + ib) // 2)
print(rows[int(sys.argv[2])] if rows else "")' "$1" "$2"
}
# openMenu X: the menu bar's title at x opened, its pop-up's rectangle printed.
openMenu() {
  pcClick "$1" 9
  waitUntil "no pop-up under the title at $1" eval '[ -n "$(popups)" ]'
  pcSettle
  popups | head -n 1
}
# pick "L T R B" ITEM: a click on the item; its pop-up, if it has one, is printed.
pick() {
  local y before
  y=$(popupRow "$1" "$2")
  [ -n "$y" ] || fail "no item $2 in the pop-up at $1"
  before=$(popups | wc -l)
  read -r pl _ pr _ <<<"$1"
  pcClick $((pl + 40)) "$y"
  pcSettle
  [ "$(popups | wc -l)" -gt "$before" ] && lastPopup || :
}
closeMenus() {
  local n
  for n in 1 2 3; do [ -n "$(popups)" ] && xdotool key Escape && pcSettle; done
  [ -z "$(popups)" ] || pcClick 600 470
  waitUntil "the menus stayed open" eval '[ -z "$(popups)" ]'
}

# The bars and knob readouts, in view coordinates: "Menu" shown, "App" hidden.
childAt() { awk -v id="$1" '$(NF-6) == id { print $(NF-5) - l, $(NF-4) - t, $(NF-3) - l, $(NF-2) - t, $(NF-1); exit }' \
  l="$vl" t="$vt" "$work/windows.txt"; }
for want in "9200 591 3 640 27 1" "9201 530 3 578 27 0" "9100 526 31 639 78 1" "9101 526 83 639 130 1"; do
  read -r id rest <<<"$want"
  [ "$(childAt "$id")" = "$rest" ] || { cat "$work/windows.txt"; fail "control $id is at \"$(childAt "$id")\", not \"$rest\""; }
done
# "Menu" on the bars' colour: the caption's pixels differ from it.
/usr/bin/python3 - "$work/view.ppm" $((vl + 591)) $((vt + 3)) $((vl + 640)) $((vt + 27)) <<'PY' || fail "the Menu bar shows no caption"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, t, r, b = (int(v) for v in sys.argv[2:])
ink = sum(1 for x in range(l + 8, r - 8) for y in range(t + 6, b - 6) if sum(img.getpixel((x, y))) < 60)
sys.exit(0 if ink >= 6 else 1)
PY

# A click on "Menu": the menu bar instead of the strip, the bar reads "Buttons"
# (its picture changes) and "BUTTON_BAR_BUTTON" is 1; another one undoes it.
internal="[SOFTWARE\\Morvantel\\MvlScope\\Internal]"
barFlag() {
  awk -v key="$internal" 'tolower($0) == tolower(key) { inside = 1; next } /^\[/ { inside = 0 }
    inside && tolower($1) == "\"button_bar_button\"" { print $3 }' "$MVL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.txt"
}
stripShown() { scopeWindows | awk '$(NF-6) == 134 || $(NF-6) == 163 { print $(NF-1); exit }'; }
barPixels() { /usr/bin/python3 -c '
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, t = int(sys.argv[2]), int(sys.argv[3])
print(hash(tuple(img.getpixel((x, y)) for x in range(l, l + 49) for y in range(t, t + 24))))' "$1" "$2" "$3"; }
[ "$(stripShown)" = 1 ] || fail "no strip at the start"
menuBefore=$(barPixels "$work/view.ppm" $((vl + 591)) $((vt + 3)))
pcClick $((vl + 615)) $((vt + 15))
waitUntil "the strip stayed after a click on Menu" eval '[ "$(stripShown)" = 0 ]'
waitUntil "no BUTTON_BAR_BUTTON 1" eval '[ "$(barFlag)" = "dword:00000001" ]'
pcAsk scope "idle 20000" >/dev/null
read -r ml mt <<<"$(scopeWindows | awk '$(NF-6) == 9200 { print $(NF-5), $(NF-4); exit }')"
pcCapture "$work/menu.ppm"
[ "$(barPixels "$work/menu.ppm" "$ml" "$mt")" != "$menuBefore" ] || fail "the bar's caption did not change"

# --- View menu commands through the menu bar. ---
openClientQueue
style=$(paramId dsyMgr_UIstyle) vectors=$(enumId DSYvectorStyle) dots=$(enumId DSYdotStyle)
printf '%s\n' "dots = $dots" "vDots = calloc 1, 4" "memcpy vDots, &dots, 4" >&3
sendSet "$style" -1 4 vDots
waitUntil "the display style never became dots" eval '[ "$(shown "$style" -1)" = "$dots" ]'
read -r -a titles <<<"$(pcMenuTitles)"
# The booted model's menu has no Masks menu: File, Edit, Vertical, Horiz/Acq, Trig,
# Display, Cursors, Measure, Math, Utilities, Help (a run of the strip's colour may follow).
[ "${#titles[@]}" -ge 11 ] || fail "the menu bar shows ${#titles[@]} titles: ${titles[*]}"
mathTitle=8
display=$(openMenu "${titles[5]}")
styles=$(pick "$display" 5)
[ -n "$styles" ] || fail "Display Style opened no submenu"
pick "$styles" 1 >/dev/null
waitUntil "Vectors did not make the style vectors ($(shown "$style" -1))" eval '[ "$(shown "$style" -1)" = "$vectors" ]'
closeMenus
# Reopened: the radio mark left of Vectors, none left of Dots.
display=$(openMenu "${titles[5]}")
styles=$(pick "$display" 5)
[ -n "$styles" ] || fail "Display Style opened no submenu the second time"
dotsY=$(popupRow "$styles" 0) vectorsY=$(popupRow "$styles" 1)
read -r sl _ _ _ <<<"$styles"
/usr/bin/python3 - "$work/popup.ppm" "$sl" "$dotsY" "$vectorsY" <<'PY' || fail "no radio mark on Vectors alone"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, dots, vectors = (int(v) for v in sys.argv[2:5])
def mark(y):
    return sum(1 for x in range(l + 2, l + 17) for dy in range(-3, 4) if max(img.getpixel((x, y + dy))) < 90)
sys.exit(0 if mark(vectors) >= 4 and mark(dots) == 0 else 1)
PY
closeMenus

# Math > Ch1 - Ch2 with math 1 off.
state=$(paramId wfmMgr_state) expr=$(paramId mathWfmMgr_exprMath) on=$(enumId ON) off=$(enumId OFF)
[ "$(shown "$state" 4)" = "$off" ] || fail "math 1 is on before Ch1 - Ch2"
math=$(openMenu "${titles[$mathTitle]}")
pick "$math" 2 >/dev/null
waitUntil "math 1's expression is \"$(text "$expr" 0)\", not Ch1-Ch2 (titles ${titles[*]}; $(tail -n 3 "$MVL_WIN32_RUNTIME/outside.log" 2>/dev/null))" \
  eval '[ "$(text "$expr" 0)" = "Ch1-Ch2" ]'
waitUntil "math 1 was not switched on" eval '[ "$(shown "$state" 4)" = "$on" ]'

# Measure > Amplitude > Amplitude: the first free slot takes the last selected waveform, then the type.
type=$(paramId measMgr_UItype) source=$(paramId measMgr_UIsource1) none=$(enumId MEASNone)
selectedWfm=$(shown "$(paramId wfmMgr_lastSelectedWFM)" -1)
free=""
for slot in 1 2 3 4 5 6 7 8; do [ "$(shown "$type" $slot)" = "$none" ] && { free=$slot; break; }; done
[ -n "$free" ] || fail "no free measurement slot"
measure=$(openMenu "${titles[7]}")
amplitudes=$(pick "$measure" 1)
[ -n "$amplitudes" ] || fail "Amplitude opened no submenu"
pick "$amplitudes" 2 >/dev/null
waitUntil "slot $free's type is $(shown "$type" $free), not the amplitude" \
  eval '[ "$(shown "$type" $free)" = "$(enumId MEASamplitude)" ]'
[ "$(shown "$source" $free)" = "$selectedWfm" ] || fail "slot $free's source is $(shown "$source" $free), not $selectedWfm"
closeMenus

# Another click, away from the first one's point (not a double click), brings the strip back.
pcClick $((ml + 10)) $((mt + 12))
waitUntil "the strip did not come back" eval '[ "$(stripShown)" = 1 ]'
waitUntil "no BUTTON_BAR_BUTTON 0" eval '[ "$(barFlag)" = "dword:00000000" ]'
pcAsk scope "idle 20000" >/dev/null
pcCapture "$work/back.ppm"
[ "$(barPixels "$work/back.ppm" $((vl + 591)) $((vt + 3)))" = "$menuBefore" ] || fail "the bar does not read Menu again"
# The readout background preference changes ("MvlScopeReadoutBKModeChanged" from
# another program): the readout manager gets the new value and the view is drawn
# again. A share of the screen that reads minimised minimises the window; once the
# user has restored it, the window's next drawing gives it the whole screen back.
openClientQueue
printf '%s\n' "minimized = 0x00A10004" "vMin = calloc 1, 4" "memcpy vMin, &minimized, 4" >&3
sendSet 0x0112C070 -1 4 vMin   # extAppMgr_windowAppFullScreen
waitFor "isdbGetParam 0x0112C070, -1, -1, 0" "value = 0xa10004$" "the window share did not read minimised"
# The share minimises the window; the user restores it, and its drawing gives it the whole screen.
waitUntil "the minimised share left the window shown" eval '"$wintool" state "$frameClass" | grep -q "^iconic 1"'
[ "$("$wintool" restore "$frameClass")" = restored ] || fail "the window could not be restored"
[ "$("$wintool" regdword 'Software\Morvantel\MvlScope\Internal' UserPrefReadoutBackground 2)" = set ] ||
  fail "the readout background preference could not be written"
draws() { grep -cx "Draw memory" "$readouts"; }
# Each post is a new drawing; the one after the program has seen the minimised share gives it back.
redrawnFull() {
  local before
  before=$(draws)
  [ "$("$wintool" post "$frameClass" MvlScopeReadoutBKModeChanged 0 0)" = posted ] || fail "the post was refused"
  waitUntil "no drawing after the preference changed" eval '[ "$(draws)" -gt '"$before"' ]'
  answerMatches "isdbGetParam 0x0112C070, -1, -1, 0" "value = 0xa08004$"
}
waitUntil "the shown window's drawing left the share minimised" redrawnFull
grep -qx "SetMode 2" "$readouts" || { cat "$readouts"; fail "the readout manager never got the preference 2"; }
[ "$(grep -c "^SetMode" "$readouts")" -ge 2 ] || fail "no second SetMode"

# --- The instrument's errors by type: the firmware's table, for every client. ---
reports=0
report() {
  reports=$((reports + 1))
  printf '%s\n' "vReport$reports = $1" "report$reports = calloc 1, 4" "memcpy report$reports, &vReport$reports, 4" >&3
  sendSet 0x01D5C054 -1 4 "report$reports"
}
[ "$(logged 'NotifyMessageEx(0, 2, 208, 1, "", "Untyped") -> 1 scripted')" = 1 ] || fail "the entry without a type was not reported by name"
# Type 0 (5): the confirmer, naming the probe's calibration choice of channel 1.
pcAsk scope "outside script ConfirmerNotification 7" >/dev/null
report 5
waitUntil "no confirmer for error 5" eval '[ "$(logged "\"signalPathMgr_probeCalDisposition\", 0) -> 7 scripted")" = 1 ]'
grep -F 'ConfirmerNotification(' "$MVL_WIN32_RUNTIME/outside.log" | grep -qvF 'ConfirmerNotification(0, ""' ||
  fail "the confirmer has no parent or no text"
# Type 3 (2): the fatal notice.
pcAsk scope "outside script FatalErrorNotification 1" >/dev/null
report 2
waitUntil "no fatal notice for error 2" eval '[ "$(logged "FatalErrorNotification(")" = 1 ]'
# Type 1 (71): the status line, through the frame's status request; then two of type 2 (37, 96).
statusPixels() { /usr/bin/python3 -c '
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, t = int(sys.argv[2]), int(sys.argv[3])
print(" ".join("%d,%d,%d" % img.getpixel((x, y)) for x in range(l + 2, l + 300, 2) for y in range(t + 2, t + 13)))' "$1" "$vl" "$vt"; }
pcCapture "$work/status-before.ppm"
timedBefore=$(logged "TimedDisplayNotification(")
# A watcher of its own times the two notices, so that the slowness of the steps
# between (a capture under load) cannot count as the first notice's time on screen.
/usr/bin/python3 -c '
import sys, time
path, before = sys.argv[1], int(sys.argv[2])
seen, deadline = [], time.monotonic() + 120
while len(seen) < 2 and time.monotonic() < deadline:
    try:
        with open(path, errors="replace") as f:
            n = f.read().count("TimedDisplayNotification(") - before
    except OSError:
        n = 0
    while len(seen) < min(n, 2):
        seen.append(time.monotonic())
    time.sleep(0.01)
print(" ".join("%.3f" % t for t in seen))' "$MVL_WIN32_RUNTIME/outside.log" "$timedBefore" >"$work/timed.out" &
timedWatcher=$!
ownPid $timedWatcher
report 71
report 37
report 96
timed() { echo $(($(logged "TimedDisplayNotification(") - timedBefore)); }
waitUntil "no timed notice for error 37" eval '[ "$(timed)" -ge 1 ]'
shownAt=$SECONDS
pcCapture "$work/status-shown.ppm"
[ "$(statusPixels "$work/status-before.ppm")" != "$(statusPixels "$work/status-shown.ppm")" ] ||
  fail "error 71 did not reach the status line"
wait $timedWatcher
read -r firstAt secondAt _ <"$work/timed.out"
[ -n "${secondAt:-}" ] || fail "the second timed notice never came"
# The first closes itself after 4 s; only then may the second show.
/usr/bin/python3 -c 'import sys; sys.exit(float(sys.argv[2]) - float(sys.argv[1]) < 3.8)' "$firstAt" "$secondAt" ||
  fail "the second timed notice came while the first was on screen ($firstAt s, then $secondAt s)"

# --- An outside application, a client-library program of its own. ---
pcStart app "$client"
pcSend app connect
until [ -n "$(pcLine app "connected 1 link 1")" ]; do
  ownAlive "$pcPid_app" && [ $((SECONDS - shownAt)) -lt 120 ] || { cat "$work/app.out"; fail "the client never connected"; }
  pause 0.1
done
appSet() { pcSend app "setp $1 -1 $(enumId "$2")"; }
frameAt() { scopeWindows | grep -F "$frameClass" | grep -q " 0 0 $1 $2 1 "; }
appBar() { scopeWindows | awk '$(NF-6) == 9201 { print $(NF-1); exit }'; }
state=$(paramId extAppMgr_extensionAppState) share=$(paramId extAppMgr_windowAppFullScreen)
# Activated by its menu text: the command line runs once, as it stands, and the parameter reads empty.
pcSend app "text extAppMgr_activate Recorder"
waitUntil "the activation started nothing" eval 'ls "$MVL_WIN32_RUNTIME"/viewer-*.args >/dev/null 2>&1'
args=$(ls "$MVL_WIN32_RUNTIME"/viewer-*.args)
# The program it started waits for its quit event: it ends with the test.
viewerPid=${args##*/viewer-}
pcAdopt "${viewerPid%.args}"
printf 'viewer.exe two;words $HOME `id`\ntwo;words\0$HOME\0`id`\0' | cmp -s - "$args" || { od -c "$args"; fail "the command line did not run as it stands"; }
[ "$(text "$(paramId extAppMgr_activate)" -1)" = "" ] || fail "extAppMgr_activate does not read empty"
# Running: the lower part of the screen is the application's.
appSet extAppMgr_extensionAppState EXTAPPrunning
waitUntil "the main window did not become 640 x 244" frameAt 640 244
[ "$(appBar)" = 0 ] || fail "the App bar shows in half screen"
[ "$(shown "$(paramId extAppMgr_appButtonState)" -1)" = "$(enumId EXTAPPhide)" ] || fail "the App bar's state is not hide"
[ "$(shown "$share" -1)" = "$(enumId EXTAPPhalfScreen)" ] || fail "the share is not half screen"
appSet extAppMgr_windowAppFullScreen EXTAPPfullScreen
waitUntil "full screen did not give the window back" frameAt 640 480
waitUntil "no App bar in full screen" eval '[ "$(appBar)" = 1 ]'
# The upper multipurpose knob's steps (8 counts, 2 steps) reach the application at
# the first element; the instrument makes its relative steps upward.
knobs=$(paramId extAppMgr_MPKInteger)
before=$(shown "$knobs" 0) other=$(shown "$knobs" 1)
pcPanelSend "A0708"
waitUntil "the knob's steps did not reach extAppMgr_MPKInteger" eval '[ "$(shown "$knobs" 0)" -gt "$before" ]'
[ "$(shown "$knobs" 1)" = "$other" ] || fail "the upper knob's steps reached the second element"
# Another activation while it runs is refused and starts nothing.
pcSend app "text extAppMgr_activate Ext Recorder"
notice234() { grep -cE 'TimedDisplayNotification\([0-9a-f]+, 234\)' "$MVL_WIN32_RUNTIME/outside.log" || :; }
waitUntil "no notice 234" eval '[ "$(notice234)" -ge 1 ]'
pause 0.5
[ "$(ls "$MVL_WIN32_RUNTIME"/viewer-*.args | wc -l)" = 1 ] || fail "an activation while the application runs started a program"
appSet extAppMgr_windowAppFullScreen EXTAPPminimized
waitUntil "the main window was not minimised" eval '"$wintool" state "$frameClass" | grep -q "^iconic 1"'
appSet extAppMgr_windowAppFullScreen EXTAPPfullScreen
waitUntil "the main window stayed minimised" eval '"$wintool" state "$frameClass" | grep -q "^iconic 0"'
# Stopped with no bar docked: full screen, no App bar.
appSet extAppMgr_extensionAppState EXTAPPnotRunning
waitUntil "the App bar stayed after the application ended" eval '[ "$(appBar)" = 0 ]'
frameAt 640 480 || fail "the window is not full screen after the application ended"
[ "$(shown "$share" -1)" = "$(enumId EXTAPPfullScreen)" ] || fail "the share is not full screen after the application ended"
pcSend app end

# --- Menu bar again: Vertical > Vertical Setup... opens its panel; Shutdown ends the program. ---
pcClick $((vl + 615)) $((vt + 15))
waitUntil "the strip stayed after the third click on Menu" eval '[ "$(stripShown)" = 0 ]'
pcSettle
read -r -a titles <<<"$(pcMenuTitles)"
vertical=$(openMenu "${titles[2]}")
pick "$vertical" 0 >/dev/null
panelAt() { scopeWindows | grep -iF '"Lissoway.ChanSelCtrl"' | awk 'NF >= 8 { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'; }
waitUntil "Vertical Setup... opened no panel" eval '[ -n "$(panelAt)" ]'
pcSettle
read -r pl pt pr pb <<<"$(panelAt)"
pcCapture "$work/vertical.ppm"
# The panel is drawn: its pixels are no longer the view's key colour and black alone.
/usr/bin/python3 - "$work/vertical.ppm" "$pl" "$pt" "$pr" "$pb" <<'PY' || fail "the panel at $pl $pt $pr $pb is not on the screen"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
l, t, r, b = (int(v) for v in sys.argv[2:6])
colours = {img.getpixel((x, y)) for x in range(l, r, 3) for y in range(t, b, 3)}
sys.exit(0 if len(colours - {(16, 16, 16), (0, 0, 0)}) >= 3 else 1)
PY
# Help > About: the program's version and the firmware's; Enter closes the box.
firmwareVersion=$(text "$(paramId hwAccount_Scope_build_version)" -1)
help=$(openMenu "${titles[10]}")
pick "$help" -1 >/dev/null
if [ "$(printf '%s' "$firmwareVersion" | tr '[:upper:]' '[:lower:]')" = 2.5.5 ]; then aboutText=2.5.5; else aboutText="2.5.5 / $firmwareVersion"; fi
waitUntil "no About box with \"$aboutText\"" pcBoxShown scope "About MvlScope" "$aboutText"
xdotool key Return
waitUntil "Enter did not close the About box" eval '! scopeWindows | grep -qF "#32770 \"About MvlScope\""'
pcAsk scope "outside script Confirmer 6" >/dev/null
file=$(openMenu "${titles[0]}")
# File ends with Shutdown... and Exit (the recent files above come and go).
pcMayEnd scope   # Shutdown... ends it
pick "$file" -2 >/dev/null
pcEnded scope 60 || fail "MvlScope did not end after Shutdown... with Yes"
grep "Confirmer(.*, 223) -> 6 scripted" "$MVL_WIN32_RUNTIME/outside.log" >/dev/null || fail "Shutdown... asked no question 223"
waitUntil "no power-off in the journal" eval 'grep ExitWindowsEx "$MVL_WIN32_RUNTIME/journal.log" | grep -q power-off'

echo "PASS"
