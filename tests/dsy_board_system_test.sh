#!/usr/bin/env bash
# The simulated display controller on the booted board: the device initialisation
# wrote the register map's power-on values, the controller scans out (its vertical
# interval is pending), a text pixel written through the register layer's pixel
# access appears in the screen picture that boardsimScreenPng writes (read back with
# python3-pil) in the palette RAM's colour, and an unwritable path gives -1.
# Usage: dsy_board_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-board

out=$work/board.out
startBoard
# (The trace registers leave their power-on values as soon as channel 1 is drawn.)
answerMatches 'raxDbgRead "Dsy/DSWfmPosCol"' "\{24 = 0x18\}" || fail "DSWfmPosCol: $answer"
answerMatches 'raxDbgRead "Dsy/DSWfmPosRow"' "\{42 = 0x2a\}" || fail "DSWfmPosRow: $answer"
# The clear/copy/decay engine has finished whatever the start-up started.
waitFor 'raxDbgRead "Dsy/PTASTWfmActive"' "\{0 = 0x0\}" "the display engines stay busy"

# Only the test's pixels on the screen (the boot's settings draw a graticule and
# channel 1 and load their palette some time after the start).
quietScreen
# The trace loads write DGEcho too: it echoes once the display has nothing to draw.
stopAcquisitions
waitFor "dsyExecIdle" "value = 1 = 0x1" "the display executor never had nothing to draw"
ask 'raxDbgWrite "Dsy/DGEcho", 0xa55a'
answerMatches 'raxDbgRead "Dsy/DGEcho"' "\{42330 = 0xa55a\}" || fail "DGEcho does not echo: $answer"

# Text plane 0, value 3, at (100, 200) and (300, 20) through pixel access.
for at in "100 200" "300 20"; do
  set -- $at
  for w in "PXAPlaneSel 5" "PXATxDir 1" "PXAColStrt $1" "PXAColCnt 0" "PXARowStrt $2" "PXARowCnt 0" "PXAData 3"; do
    set -- $w
    ask "raxDbgWrite \"Dsy/$1\", $2"
  done
  set -- $at
done

png=$work/screen.png
answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
answerMatches "boardsimScreenPng \"$work/no-such-folder/screen.png\"" "value = -1 = " ||
  fail "an unwritable path did not give -1: $answer"
colour() {   # colour INDEX: the palette RAM's colour as "R G B"
  ask "dsySimPaletteColor $1"
  local v
  v=$(sed -n 's/.*value = \(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
  [ -n "$v" ] || fail "no colour of palette index $1"
  echo "$(( (v >> 16) & 255 )) $(( (v >> 8) & 255 )) $(( v & 255 ))"
}
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
text3=$(colour 227)
text0=$(colour 224)
read -r size pixels < <(/usr/bin/python3 - "$png" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
px = [im.getpixel(p) for p in ((100, 200), (300, 20), (5, 5), (639, 479))]
print("%dx%d" % im.size, ";".join(" ".join(map(str, p)) for p in px))
PY
)
[ "$size" = "640x480" ] || fail "the screen picture is $size"
[ "$pixels" = "$text3;$text3;$text0;$text0" ] ||
  fail "screen pixels $pixels, expected text 3 ($text3) twice, then text colour 0 ($text0) twice"
endBoard
echo PASS
