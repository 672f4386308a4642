#!/usr/bin/env bash
# Vertical-limit markers on the booted instrument: with channel 1 on at 2 V a
# division and position 0 (set through a client queue of "tmgr"), the shell's
# dsyTestTraceVLimit 0, 50, -50 (limits +5 and -5 V, 2.5 divisions either side
# of the centre row) makes the screen that boardsimScreenPng writes (read back with
# python3-pil) show, in channel 1's text colour, a dashed line at screen column 39
# from the row of +5 V (117) to the row of -5 V (367), a 7-pixel cap across the
# top and bottom end, and the message "Probe dynamic range." beside the top; once
# 120 ticks passed (taskDelay 130) the next live frame puts it all out.
# Usage: vlimit_markers_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork vlimit-markers

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
quietScreen
printf '%s\n' "on = 0x00268004" "vOn = calloc 1, 4" "memcpy vOn, &on, 4" \
  "volts = 0x40000000" "vVolts = calloc 1, 4" "memcpy vVolts, &volts, 4" \
  "pos0 = 0" "vPos0 = calloc 1, 4" "memcpy vPos0, &pos0, 4" >&3

# Channel 1's text colour as "r,g,b".
ask "dsySimPaletteColor 225"
v=$(sed -n 's/.*value = \(-\{0,1\}[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
[ -n "$v" ] || fail "no colour of palette index 225"
colour="$(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 ))"

# marker NAME: a screen picture; prints the pixels of channel 1's text colour in
# column 39 between rows 117 and 367, in column 39 elsewhere in the graticule, the
# cap rows (columns 36-42, the line's own column aside) among rows 113-121 and 363-371, and the pixels
# in the message's box (columns 45-250, rows 115-140).
marker() {
  local png=$work/$1.png
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  measure "$png"
}
# measure PNG...: the counts above, one line per picture.
measure() {
  /usr/bin/python3 - "$colour" "$@" <<'PY'
import sys
from PIL import Image
c = tuple(map(int, sys.argv[1].split(",")))
for path in sys.argv[2:]:
    im = Image.open(path).convert("RGB")
    on = lambda x, y: im.getpixel((x, y)) == c
    line = sum(on(39, y) for y in range(117, 368))
    outside = sum(on(39, y) for y in list(range(42, 111)) + list(range(374, 443)))
    # The caps are XORed over the line: where they meet, column 39 may cancel.
    full = lambda rows: sum(all(on(x, y) for x in (36, 37, 38, 40, 41, 42)) for y in rows)
    msg = sum(on(x, y) for x in range(45, 251) for y in range(115, 141))
    print(line, outside, full(range(113, 122)), full(range(363, 372)), msg)
PY
}

# Channel 1 on, 2 V a division at position 0.
sendSet 0x0066405C 0 4 vVolts   # signalPathMgr_gainReq
gainIs2() { ask "dbmsShowParam 0x0053405C"; awk '$1 == "[0]" { n = 1; next } n { print $2; exit }' <<<"$answer" | grep -qx "2"; }
waitUntil "signalPathMgr_gain[0] never became 2 V a division" gainIs2
sendSet 0x0055805C 0 4 vPos0
sendSet 0x003C8070 0 4 vOn
traceDrawn() { answerMatches "dsyWfmSetsDrawn" "value = [1-9]"; }
waitUntil "the display drew no set" traceDrawn
# The marker belongs to a displayed trace: until the display has taken channel 1 on,
# the limits below would only be noted and shown, for their two seconds, once it has.
waitFor "dsyTraceIsOn 0, 0" "value = 1 = 0x1" "the display never took channel 1 on"
# Earlier limit changes of the boot (the real probe range) go out first.
ask "taskDelay 130"

# The marker shows for 120 ticks (two seconds) from the next live frame: the screens
# of three seconds are taken back to back and looked at afterwards, so a busy host
# that is slow to look still sees it.
ask "dsyTestTraceVLimit 0, 50, -50"
shots=()
until=$((${EPOCHREALTIME/./} + 3000000))
while [ ${EPOCHREALTIME/./} -lt $until ] && [ ${#shots[@]} -lt 100 ]; do
  shots+=("$work/shown${#shots[@]}.png")
  answerMatches "boardsimScreenPng \"${shots[-1]}\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
done
seen=$(measure "${shots[@]}")
# A dashed line (2 on, 2 off) over 250 rows, both caps, the message's text.
shown=$(awk '$1 >= 110 && $1 <= 150 && $2 == 0 && $3 >= 1 && $4 >= 1 && $5 >= 50' <<<"$seen" | head -n 1)
[ -n "$shown" ] || fail "the limit marker never showed as expected in ${#shots[@]} screens: $(sort -u <<<"$seen" | tr '\n' ';')"

# 120 ticks later the next live frame puts the marker out.
ask "taskDelay 130"
gone() {
  read -r line outside top bottom msg < <(marker gone)
  [ "$line" -eq 0 ] && [ "$top" -eq 0 ] && [ "$bottom" -eq 0 ] && [ "$msg" -eq 0 ]
}
waitUntil "the limit marker stayed after 120 ticks: $(marker gone)" gone

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
