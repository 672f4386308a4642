#!/usr/bin/env bash
# Traces on the booted instrument: channel 1 switched off and on again through a
# client queue of "tmgr" (wfmMgr_state element 0); the simulated test signal is
# acquired and drawn through the trace engine into the waveform planes, and the
# screen that boardsimScreenPng writes (read back with python3-pil) shows channel
# 1's trace colour inside the waveform window, centred on the row its vertical
# position gives (50 rows a division, 2 divisions up moves it 100 rows up), and no
# trace colour once channel 1 is off again.
# Usage: dsy_traces_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-traces

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
openClientQueue
printf '%s\n' "on = 0x00268004" "vOn = calloc 1, 4" "memcpy vOn, &on, 4" \
  "off = 0x00264004" "vOff = calloc 1, 4" "memcpy vOff, &off, 4" \
  "pos2 = 0x40000000" "vPos2 = calloc 1, 4" "memcpy vPos2, &pos2, 4" \
  "pos0 = 0" "vPos0 = calloc 1, 4" "memcpy vPos0, &pos0, 4" \
  "volts = 0x40A00000" "vVolts = calloc 1, 4" "memcpy vVolts, &volts, 4" >&3

# The colours of channel 1's colour set (palette indexes 1 to 15) and of the
# background (index 0), as the screen shows them.
colours() {
  local list="" v k
  for k in $(seq 0 15); do
    ask "dsySimPaletteColor $k"
    v=$(sed -n 's/.*value = \(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
    [ -n "$v" ] || fail "no colour of palette index $k"
    list="$list$(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 )) "
  done
  echo "$list"
}

# screenRows NAME: a screen picture; prints the number of pixels in the waveform
# window (columns 24-523, rows 42-446) showing channel 1's colours and not the
# background, and their mean row (-1 without any).
screenRows() {
  local png=$work/$1.png
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  /usr/bin/python3 - "$png" "$palette" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
cols = [tuple(map(int, c.split(","))) for c in sys.argv[2].split()]
background, trace = cols[0], set(cols[1:]) - {cols[0]}
n = total = 0
for y in range(42, 447):
    for x in range(24, 524):
        if im.getpixel((x, y)) in trace:
            n += 1
            total += y
print(n, (total // n) if n else -1)
PY
}

# traceShown: a screen picture shows at least 400 pixels of channel 1's colours.
traceShown() {
  local n row
  read -r n row < <(screenRows probe)
  [ "$n" -ge 400 ]
}
# The waveform colour sets of palette 0 (text 75 %, traces 80 %), as the palette
# settings would load them; the start-up grading leaves colour set 0 black.
ask "dsySetWaveformPalette 0, 75.0, 80.0"
sleep 1
palette=$(colours)

# Off: nothing of channel 1 on the screen.
sendSet 0x003C8070 0 4 vOff
sleep 2
read -r offCount offRow < <(screenRows off1)
[ "$offCount" -eq 0 ] || fail "channel 1 is off but $offCount pixels show its colour"

# On at position 0, 5 V a division (the test signal well inside the window): the
# trace around the graticule's centre row (242).
sendSet 0x0053405C 0 4 vVolts
sendSet 0x003C8070 0 4 vOn
waitUntil "channel 1 never reached the screen" traceShown
read -r onCount onRow < <(screenRows on0)
[ "$onCount" -ge 400 ] || fail "channel 1 is on but only $onCount pixels show its colour"
[ "$onRow" -ge 192 ] && [ "$onRow" -le 292 ] || fail "channel 1's trace is centred on row $onRow, not near 242"

# Position 2 divisions: the trace moves up (100 rows, less the part the top of the
# window clips).
sendSet 0x0055805C 0 4 vPos2
sleep 2
read -r upCount upRow < <(screenRows on2)
[ "$upCount" -ge 400 ] || fail "at position 2 only $upCount pixels show channel 1"
shift=$(( onRow - upRow ))
[ "$shift" -ge 40 ] && [ "$shift" -le 110 ] || fail "2 divisions up moved the trace $shift rows (from $onRow to $upRow)"
sendSet 0x0055805C 0 4 vPos0

# Off again: gone.
sendSet 0x003C8070 0 4 vOff
sleep 2
read -r offCount offRow < <(screenRows off2)
[ "$offCount" -eq 0 ] || fail "channel 1 is off again but $offCount pixels show its colour"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
