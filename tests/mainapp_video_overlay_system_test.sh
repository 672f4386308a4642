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
# right-hand readout column shows no video.
# Usage: mainapp_video_overlay_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7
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
  kill -0 "$pcPid_scope" 2>/dev/null || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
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
  /usr/bin/python3 - "$work/view.ppm" "$work/before.png" "$work/after.png" "$vl" "$vt" "$traceColours" <<'PY'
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
stable = same = keyed = traced = 0
bad = []
for y in range(14, 414, 3):
    for x in range(23, 523, 3):
        got = cap.getpixel((vl + x, vt + y))
        if got == key:
            keyed += 1
        if got in trace:
            traced += 1
        ref = q565(a.getpixel((x + 1, y + 28)))
        if ref != q565(b.getpixel((x + 1, y + 28))):
            continue
        stable += 1
        if got == ref or got in trace or ref in trace:
            same += 1
        elif len(bad) < 10:
            bad.append("%d,%d is %s, the instrument's %s" % (x, y, got, ref))
column = [cap.getpixel((vl + 600, vt + y)) for y in (200, 300, 400)]
colours = len({cap.getpixel((vl + x, vt + y)) for y in range(14, 414, 3) for x in range(23, 523, 3)})
print("stable %d same %d keyed %d traced %d colours %d column %s" % (stable, same, keyed, traced, colours, column))
print("\n".join(bad))
ok = stable > 10000 and same == stable and keyed == 0 and traced >= 20 and colours > 2 and all(c == (0, 0, 0) for c in column)
sys.exit(0 if ok else 1)
PY
}
tries=0
until compare >"$work/compare.txt"; do
  # A picture that changed at the very moment of the capture is taken again.
  tries=$((tries + 1))
  [ $tries -lt 5 ] || { cat "$work/compare.txt"; fail "the overlay does not show the instrument's screen"; }
done
head -n 1 "$work/compare.txt"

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
# Running: status at 40 and mode at 90 (the trigger line's values are no trigger
# states, drawn as nothing); stopped: status at 40, no mode (the blank at 85 is
# not drawn) and the count at 200; with the date on, also at 400.
statusWait "40 90"
printf '%s\n' "stop = 0x00664004" "vStop = calloc 1, 4" "memcpy vStop, &stop, 4" >&3
sendSet 0x00938070 -1 4 vStop
statusWait "40 200" "90"
printf '%s\n' "vDate = calloc 1, 4" "memcpy vDate, &on, 4" >&3
sendSet 0x00118070 -1 4 vDate
statusWait "40 400" "90"
echo "status line: $(cat "$work/status.txt")"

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
echo "PASS"
