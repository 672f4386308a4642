#!/usr/bin/env bash
# Screen objects over the host link on the booted instrument: a Python client plays
# the PC. It grabs channel 1's handle where the display publishes its marker (the
# reply names the handle's extent, outline and knobs), moves it to graticule row 100
# (position 2 divisions, seen on the event channel and in a get) and the screen
# picture shows the marker 100 rows up; then it releases it (a second robj and a
# sobj with nothing held answer 4), areas that cannot be made are refused (6) and
# change nothing, a 50-column box zooms x10 and kind 28 switches zoom 1 off, and
# 300 random gobj, sobj, robj and asel requests are all answered with no assertion.
# Usage: hostlink_objects_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork hostlink-objects
client="/usr/bin/python3 $(dirname "$0")/hostlink_objects_client.py"

hostlinkPorts

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
ask "dsySimPaletteColor 0"
v=$(sed -n 's/.*value = \(-\{0,1\}[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
[ -n "$v" ] || fail "no background colour"
background="$(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 ))"

# markerNear ROW: channel 1's marker (left margin, columns 8-23) centred within 8
# rows of ROW on the screen picture.
markerNear() {
  local png=$work/probe.png n row
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  read -r n row < <(/usr/bin/python3 - "$png" "$background" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
bg = tuple(map(int, sys.argv[2].split(",")))
n = total = 0
for y in range(42, 443):
    for x in range(8, 24):
        if im.getpixel((x, y)) != bg:
            n += 1
            total += y
print(n, (total // n) if n else -1)
PY
)
  [ "$n" -ge 20 ] && [ "$row" -ge $(( $1 - 8 )) ] && [ "$row" -le $(( $1 + 8 )) ]
}
# Channel 1 is on from the factory, at position 0: its marker at the centre row.
waitUntil "channel 1's marker never showed near row 242" markerNear 242

$client "$port" grab >"$work/grab.out" 2>&1 || { cat "$work/grab.out"; fail "grab"; }
grep -qx "grabbed channel 1" "$work/grab.out" || fail "channel 1's handle was not grabbed"
grep -qx "position notified" "$work/grab.out" || fail "the move was not notified"
grep -qx "position 2" "$work/grab.out" || fail "the position is not 2 divisions: $(cat "$work/grab.out")"
waitUntil "channel 1's marker did not move to row 142" markerNear 142

$client "$port" rest >"$work/rest.out" 2>&1 || { cat "$work/rest.out"; fail "rest"; }
for fact in released refused "zoom factor 10" "zoom 1 off" "random requests answered"; do
  grep -qx "$fact" "$work/rest.out" || fail "missing: $fact ($(cat "$work/rest.out"))"
done
# The reader task still serves: a get from the shell's side of the link.
ask "CvxProxyPtr"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
