#!/usr/bin/env bash
# The instrument's screen in MvlScope's view at 640 x 480 x 24: the booted board's
# simulated display feeds the PC's video port through the shared frame both are
# given, and the overlay shows it wherever the view paints its key colour. With
# channel 1 on (through the shell), in an xwd capture of the X server every probe
# of the view's graticule (23, 14)-(523, 414) whose instrument pixel held still
# between two pictures boardsimScreenPng wrote around the capture equals that
# pixel in the overlay's 5-6-5 colours (or, where channel 1's trace moved, one
# of them is a trace colour; at least 20 probes show the trace) (view (x, y) is the instrument's (x + 1, y + 28): its waveform window at
# (24, 42) lands on the graticule's corner), none shows the key colour, and the
# right-hand readout column shows no video. The status line shows its readouts by
# the run state and the date; an instrument message of the status-line kind in
# white for four ticks, not renewed by the same text; the date follows a clock
# another program sets. A GDI read of the view holds the key colour, or the
# instrument's picture while dsyMgr_showRemote is on. Minimised, a control window
# docking in the lower half leaves the overlay alone; restored, the half-height
# registers are written and the overlay shows the screen in 203 lines.
# Usage: mainapp_video_overlay_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL REGSVR PANEL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 regsvr=$9 testPanel=${10}
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp_video_overlay
pcSystemSetup "$registry"
pcVideoSource
# A remote-control program is in use: the view offers its snapshot.
printf '\n[SOFTWARE\\Morvantel\\MvlScope]\n\n[SOFTWARE\\Morvantel\\MvlScope\\Internal]\n"VNCpcAnywhere" = dword:00000001\n' \
  >>"$MVL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.txt"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
viewId=59648   # the frame's first pane

boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
scopeWindows() { pcAsk scope windows; }

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
pcRegisterTestPanel "$regsvr" "$testPanel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
[ -s "/dev/shm/$MVL_VIDEO_SOURCE" ] || fail "the board wrote no video frame /dev/shm/$MVL_VIDEO_SOURCE"

# Channel 1 on (wfmMgr_state element 0).
openClientQueue
printf '%s\n' "on = 0x00268004" "vOn = calloc 1, 4" "memcpy vOn, &on, 4" >&3
sendSet 0x003C8070 0 4 vOn
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"

pcScope scope "$scope"
start=$SECONDS
until scopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
  [ $((SECONDS - start)) -lt 200 ] || { scopeWindows; cat "$work/scope.out"; fail "no main window"; }
  pause 0.2
done
pcAdopt $(pcServerPids Ostrivel)
pcAsk scope "idle 20000" >/dev/null
scopeWindows >"$work/windows.txt"
read -r view vl vt vr vb <<<"$(awk -v id="$viewId" '$(NF-6) == id { print $1, $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }' "$work/windows.txt")"
[ -n "${vb:-}" ] || { cat "$work/windows.txt"; fail "no view window"; }
grep -q "Could not open DirectDraw" "$work/scope.out" && fail "MvlScope found no DirectDraw"

# Channel 1's colours (palette indexes 1 to 15) as "r,g,b ...": its trace moves
# from field to field, so a pixel of its colours may differ in the capture.
traceColours=""
for k in $(seq 1 15); do
  ask "dsySimPaletteColor $k"
  v=$(sed -n 's/.*value = \(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
  [ -n "$v" ] || fail "no colour of palette index $k"
  traceColours="$traceColours$(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 )) "
done

# Two instrument pictures around the capture: a pixel equal in both held still.
compare() {
  answerMatches "boardsimScreenPng \"$work/before.png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  pause 0.2   # a few fields: the port has shown the frame of the picture
  pcCapture "$work/view.ppm"
  answerMatches "boardsimScreenPng \"$work/after.png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  /usr/bin/python3 - "$work/view.ppm" "$work/before.png" "$work/after.png" "$vl" "$vt" "$traceColours" "${1:-405}" "${2:-414}" <<'PY'
import sys
from PIL import Image
cap = Image.open(sys.argv[1]).convert("RGB")
a = Image.open(sys.argv[2]).convert("RGB")
b = Image.open(sys.argv[3]).convert("RGB")
vl, vt = int(sys.argv[4]), int(sys.argv[5])
key = (16, 16, 16)
# The overlay surface holds 5-6-5 pixels, widened again by repeating their high bits.
def q565(c):
    r, g, b = c[0] >> 3, c[1] >> 2, c[2] >> 3
    return (r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2)
trace = {q565(tuple(map(int, c.split(",")))) for c in sys.argv[6].split()}
# The port shrinks the 405 lines of the crop to the overlay's height by dropping
# lines: the overlay's line i shows the crop's line i * 405 // lines.
lines, bottom = int(sys.argv[7]), int(sys.argv[8])
stable = same = keyed = traced = 0
bad = []
for y in range(14, bottom, 3):
    row = 42 + (y - 14) * 405 // lines
    for x in range(23, 523, 3):
        got = cap.getpixel((vl + x, vt + y))
        if got == key:
            keyed += 1
        if got in trace:
            traced += 1
        ref = q565(a.getpixel((x + 1, row)))
        if ref != q565(b.getpixel((x + 1, row))):
            continue
        stable += 1
        if got == ref or got in trace or ref in trace:
            same += 1
        elif len(bad) < 10:
            bad.append("%d,%d is %s, the instrument's %s" % (x, y, got, ref))
# The readout column shows no video: black at full height; at half height, where
# the readouts have a ground of their own, no key colour for the overlay to show in.
column = [cap.getpixel((vl + 600, vt + y)) for y in ((200, 300, 400) if lines == 405 else (60, 120, 180))]
colours = len({cap.getpixel((vl + x, vt + y)) for y in range(14, bottom, 3) for x in range(23, 523, 3)})
print("stable %d same %d keyed %d traced %d colours %d column %s" % (stable, same, keyed, traced, colours, column))
print("\n".join(bad))
probes = len(range(14, bottom, 3)) * len(range(23, 523, 3))
ok = (stable > probes * 0.45 and same == stable and keyed == 0 and traced >= (20 if lines == 405 else 10) and colours > 2
      and all(c == (0, 0, 0) if lines == 405 else c != key for c in column))
sys.exit(0 if ok else 1)
PY
}
# compareWait [LINES BOTTOM]: the overlay shows the instrument's screen at that
# height, probed down to the view's row BOTTOM.
compareWait() {
  local tries=0
  until compare "$@" >"$work/compare.txt"; do
    # A picture that changed at the very moment of the capture is taken again.
    tries=$((tries + 1))
    [ $tries -lt 5 ] || { cat "$work/compare.txt"; fail "the overlay does not show the instrument's screen (${1:-405} lines)"; }
  done
  head -n 1 "$work/compare.txt"
}
compareWait

# The status line over the view's top (0, 0)-(524, 14) in its ground colour: the
# left edges of its readouts, where text pixels of 192/192/192 start (a gap of
# more than 6 columns begins a new text).
statusTexts() {
  pcCapture "$work/status.ppm"
  /usr/bin/python3 - "$work/status.ppm" "$vl" "$vt" <<'PY'
import sys
from PIL import Image
cap = Image.open(sys.argv[1]).convert("RGB")
vl, vt = int(sys.argv[2]), int(sys.argv[3])
ground = sum(cap.getpixel((vl + x, vt + y)) == (39, 78, 117) for x in range(0, 524, 4) for y in range(14))
cols = [x for x in range(524) if any(cap.getpixel((vl + x, vt + y)) == (192, 192, 192) for y in range(14))]
starts = [x for k, x in enumerate(cols) if k == 0 or x - cols[k - 1] > 6]
print("ground" if ground > 1000 else "noground", *starts)
PY
}
# statusShows "X0 X1 ..." ["Y0 ..."]: a text starts at (or up to 6 columns
# right of) each x, and none at any y.
statusShows() {
  local line x
  line=$(statusTexts)
  echo "$line" >"$work/status.txt"
  [ "${line%% *}" = ground ] || return 1
  for x in $1; do
    awk -v x="$x" '{ for (i = 2; i <= NF; i++) if ($i >= x && $i <= x + 6) ok = 1 } END { exit !ok }' <<<"$line" || return 1
  done
  for x in ${2:-}; do
    awk -v x="$x" '{ for (i = 2; i <= NF; i++) if ($i >= x && $i <= x + 6) ok = 1 } END { exit ok }' <<<"$line" || return 1
  done
}
statusWait() {
  local start=$SECONDS
  until statusShows "$1" "${2:-}"; do
    [ $((SECONDS - start)) -lt 60 ] || fail "the status line shows $(cat "$work/status.txt"), not texts at $1 (and none at ${2:-nothing})"
    pause 0.2
  done
}
# Running: status at 40 and mode at 90 (the sine triggers: the trigger state is
# the blank of a triggered acquisition); stopped: status at 40, no mode (the blank at 85 is
# not drawn) and the count at 200; with the date on, also at 400.
statusWait "40 90"
printf '%s\n' "stop = 0x00664004" "vStop = calloc 1, 4" "memcpy vStop, &stop, 4" >&3
sendSet 0x00938070 -1 4 vStop
statusWait "40 200" "90"
printf '%s\n' "vDate = calloc 1, 4" "memcpy vDate, &on, 4" >&3
sendSet 0x00118070 -1 4 vDate
statusWait "40 400" "90"
echo "status line: $(cat "$work/status.txt")"

# A code-7 text (instrument error 71, of the status-line kind, for every client):
# white from x 40 on, the readouts gone, for four ticks of the one-second timer;
# the same text again two seconds in does not renew its time (renewed, it would
# stay at least three seconds more). Then the readouts return. One watcher
# process captures the status line over and over and reports when the message
# came, when to send it again and when it went: a capture costs it no program
# start, so a loaded host does not stretch the times it sees.
# statusLook: one capture's date bits (the readout colour's pixels of its columns).
statusLook() {
  pcCapture "$work/look.ppm"
  /usr/bin/python3 - "$work/look.ppm" "$vl" "$vt" <<'PY'
import sys
from PIL import Image
cap = Image.open(sys.argv[1]).convert("RGB")
vl, vt = int(sys.argv[2]), int(sys.argv[3])
px = lambda x, y: cap.getpixel((vl + x, vt + y))
print("".join("1" if px(x, y) == (192, 192, 192) else "0" for x in range(380, 524) for y in range(14)))
PY
}
messageWatch() {
  /usr/bin/python3 - "$vl" "$vt" <<'PY'
import os, sys, time
from PIL import ImageGrab
vl, vt = int(sys.argv[1]), int(sys.argv[2])
def look():
    px = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB").load()
    white = next((x for x in range(38, 524) if any(px[vl + x, vt + y] == (255, 255, 255) for y in range(14))), -1)
    readout = sum(px[vl + x, vt + y] == (192, 192, 192) for x in range(524) for y in range(14))
    return white, readout
def say(*words):
    print(*words, flush=True)
begin = time.time()
while True:
    t = time.time()
    white, readout = look()
    if 40 <= white <= 46 and readout == 0:
        break
    if t - begin > 30:
        say("notshown", white, readout)
        sys.exit()
shown = seen = t
say("shown", "%.3f" % shown)
resent = False
while True:
    t = time.time()   # a capture begun at t that shows the message: it was up at t
    white, readout = look()
    if white < 40:
        say("gone", "%.3f" % t, "%.3f" % seen)
        sys.exit()
    if readout != 0:
        say("readouts", readout)
        sys.exit()
    seen = t
    if not resent and t - shown >= 2:
        say("resend")
        resent = True
    if t - shown >= 8:
        say("stayed")
        sys.exit()
PY
}
now() { date +%s.%N; }
printf '%s\n' "vReport = 71" "report = calloc 1, 4" "memcpy report, &vReport, 4" >&3
sendSet 0x01D5C054 -1 4 report
exec {watch}< <(messageWatch)
watchSays() { read -r -u "$watch" event a b || fail "the status-line watcher ended without a word"; }
watchSays
[ "$event" = shown ] || fail "error 71 did not take over the status line (white from $a, $b readout pixels)"
shown=$a
resent=""
watchSays
if [ "$event" = resend ]; then
  resent=$(now)
  sendSet 0x01D5C054 -1 4 report
  watchSays
fi
exec {watch}<&-
case $event in
  readouts) fail "readouts drawn beside the message ($a pixels)" ;;
  stayed) fail "the message stayed on the status line" ;;
esac
lasted=$(awk -v a="$shown" -v b="$a" 'BEGIN { printf "%.2f", b - a }')
# Sent again before the last capture that still showed the message began.
[ -n "$resent" ] && awk -v r="$resent" -v s="$b" 'BEGIN { exit !(r < s) }' ||
  fail "the message went after $lasted s, before the text was sent again"
repeated=$(awk -v a="$shown" -v b="$resent" 'BEGIN { printf "%.2f", b - a }')
awk -v t="$lasted" 'BEGIN { exit !(t >= 2.4 && t <= 4.7) }' ||
  fail "the message was shown for $lasted s (sent again at $repeated s), not four ticks"
statusWait "40 200 400" "90"
echo "message: shown $lasted s, the same text again at $repeated s"

# Another program sets the system clock: the date's day, month and year (its
# first 30 columns, which the seconds do not touch) follow it, and come back with
# the clock.
dateHead() { date=$(statusLook); /usr/bin/python3 -c '
import sys
m = sys.argv[1]
cols = [m[x * 14:(x + 1) * 14] for x in range(len(m) // 14)]
first = next((k for k, c in enumerate(cols) if "1" in c), None)
print("none" if first is None else "".join(cols[first:first + 30]))' "$date"; }
today=$(dateHead)
[ "$today" != none ] || fail "no date on the status line"
[ "$("$wintool" settime 2031 7 15 12 0 0)" = set ] || fail "wintool could not set the clock"
waitUntil "the date did not follow the clock to 15 Jul 31" eval '[ "$(dateHead)" != "$today" ]'
[ "$("$wintool" settime $(date -u '+%Y %m %d %H %M %S'))" = set ] || fail "wintool could not set the clock back"
waitUntil "the date did not come back with the clock" eval '[ "$(dateHead)" = "$today" ]'
echo "date: follows the clock"

# Remote display. A GDI read of the view (its own pixels, which never hold the
# overlay) gives the key colour on the graticule; with dsyMgr_showRemote on, the
# view paints the overlay's picture there (what a screen-copying program sees),
# and off, the key again. The probes count the key and those equal to the
# instrument's pixel in the overlay's colours.
gdiGraticule() {
  answerMatches "boardsimScreenPng \"$work/ref.png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  [ "$(pcAsk scope "save $view $work/gdi.png")" = ok ] || fail "the view could not be saved"
  /usr/bin/python3 - "$work/gdi.png" "$work/ref.png" "$traceColours" <<'PY'
import sys
from PIL import Image
got = Image.open(sys.argv[1]).convert("RGB")
ref = Image.open(sys.argv[2]).convert("RGB")
def q565(c):
    r, g, b = c[0] >> 3, c[1] >> 2, c[2] >> 3
    return (r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2)
trace = {q565(tuple(map(int, c.split(",")))) for c in sys.argv[3].split()}
keyed = same = total = 0
for y in range(30, 400, 5):
    for x in range(30, 515, 5):
        c = got.getpixel((x, y))
        total += 1
        keyed += c == (16, 16, 16)
        same += c == q565(ref.getpixel((x + 1, y + 28))) or c in trace
print("probes %d keyed %d same %d" % (total, keyed, same))
PY
}
gdiWait() {
  local start=$SECONDS line
  until line=$(gdiGraticule) && awk -v want="$1" '{ t = $2; k = $4; s = $6 }
      END { exit !(want == "key" ? k > t * 0.9 : k < t * 0.02 && s > t * 0.9) }' <<<"$line"; do
    [ $((SECONDS - start)) -lt 60 ] || fail "a GDI read of the view shows $line, not the $1"
    pause 0.3
  done
  echo "remote display ($1): $line"
}
gdiWait key
printf '%s\n' "vRemote = calloc 1, 4" "memcpy vRemote, &on, 4" >&3
sendSet 0x01D64070 -1 4 vRemote
gdiWait picture
printf '%s\n' "off = 0x00264004" "vRemoteOff = calloc 1, 4" "memcpy vRemoteOff, &off, 4" >&3
sendSet 0x01D64070 -1 4 vRemoteOff
gdiWait key

# Minimised, a control window docks in the lower half (the trigger controls, by
# their command): the overlay is left alone, no register is written. Restored, the
# view's next drawing shows it again at half height: the half-height registers,
# and the overlay's 203 lines over the upper graticule.
chip() { grep "^$pcPid_scope ExtEscape " "$MVL_WIN32_RUNTIME/journal.log" | sed 's/.* words=0x00000001 0x00\(..\)03D2 0x000000\(..\)$/\1,\2/' | tr '\n' ' '; }
[ "$("$wintool" minimize "$frameClass")" = minimized ] || fail "the main window could not be minimised"
waitUntil "the main window was not minimised" eval '"$wintool" state "$frameClass" | grep -q "^iconic 1"'
pcSettle
written=$(chip)
[ "$("$wintool" command "$frameClass" 32817)" = posted ] || fail "the trigger controls' command was refused"
waitUntil "no control window docked" eval '[ -n "$(pcChildRect 9000)" ]'
pcSettle
[ "$(chip)" = "$written" ] || fail "registers written while minimised: $(chip)"
[ "$("$wintool" restore "$frameClass")" = restored ] || fail "the main window could not be restored"
waitUntil "the main window stayed minimised" eval '"$wintool" state "$frameClass" | grep -q "^iconic 0"'
waitUntil "no half-height registers after the restore" eval '[ "$(chip)" = "$written""02,C5 1E,00 03,21 17,80 " ]'
pcSettle
# The frame's bottom dock bar covers the overlay's last lines: the probes end above it.
read -r _ barTop _ <<<"$(pcChildRect 59422)"
bottom=$((barTop - vt))
[ "$bottom" -gt 150 ] && [ "$bottom" -le 217 ] || fail "the bottom dock bar begins at $bottom in the view"
compareWait 203 "$bottom"
echo "PASS"
