#!/usr/bin/env bash
# The display driver on the booted board: the start-up script's dsyInit ran after
# the device initialisation (power-on values in place, interrupt unmasked, planes
# cleared, the palette task running once), the vertical interval is counted at the
# display rate, the screen picture shows the cleared planes through the palette RAM,
# and the driver's memory access, CRCs, screen copy and plane engine work from the
# shell as a user at the console would drive them.
# Usage: display_controller_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork display-controller

out=$work/board.out
startBoard
# Channel 1 (on from the factory) off: the waveform planes hold no trace.
openClientQueue
printf '%s\n' "chOff = 0x00264004" "vChOff = calloc 1, 4" "memcpy vChOff, &chOff, 4" >&3
sendSet 0x003C8070 0 4 vChOff
sleep 2
# (The trace registers leave their power-on values as soon as channel 1 is drawn.)
answerMatches 'raxDbgRead "Dsy/DSWfmPosCol"' "\{24 = 0x18\}" || fail "DSWfmPosCol: $answer"
answerMatches 'raxDbgRead "Dsy/DSWfmPosRow"' "\{42 = 0x2a\}" || fail "DSWfmPosRow: $answer"
# dsyInitISRs acknowledged everything and masked nothing.
answerMatches 'raxDbgRead "Dsy/PTAIMIntrMask_R"' "\{[0-9]+ = 0x([0-9a-f]*00|0)\}" || fail "sources masked: $answer"
# The trace set-up writes TRWfmSel too: read back once the display has nothing to
# draw (acquisitions stopped, channel 1 off reached the executor).
stopAcquisitions
waitFor "dsyExecIdle" "value = 1 = 0x1" "the display executor never had nothing to draw"
ask 'raxDbgWrite "Dsy/TRWfmSel", 9'
answerMatches 'raxDbgRead "Dsy/TRWfmSel"' "\{9 = 0x9( = ACTIVE)?\}" || fail "the shadowed TRWfmSel: $answer"

# One palette task at kernel priority 120 (the list shows twelve characters of a
# name), also after a second start.
paletteTasks() { ask "i"; tasks=$(grep -cE "^dsySyncPalet .* 120 " <<<"$answer"); }
paletteTasks
[ "$tasks" = 1 ] || fail "dsySyncPaletteLoad is not listed once at priority 120: $answer"
answerMatches "dsyInit" "value = 0 = 0x0" || fail "a second dsyInit: $answer"
paletteTasks
[ "$tasks" = 1 ] || fail "a second dsyInit spawned another palette task: $answer"
waitFor 'raxDbgRead "Dsy/PTASTWfmActive"' "\{0 = 0x0\}" "the plane engine stays busy after the clears"
# The traces drawn meanwhile take semWfm too: free once a frame's swap is over.
waitFor "sem_count semWfm" "value = 1 = 0x1" "semWfm is not free after the start"

# The vertical interval at the display rate: one per tick of the board's clock. The
# count between the two dumps is held against the ticks the board's clock read around
# them (a loaded host stretches the shell's wait, and the interrupt level may serve an
# interval late, never lose it): within a sixth of them.
# The lines go in one write, so that no round trip of the test adds ticks.
mark=$(wc -l <"$out")
printf '%s\n' "tickGet" "dsyDumpIntrStats" "taskDelay 60" "dsyDumpIntrStats" "tickGet" >&3
waitUntil "the two statistics dumps were not printed" \
  bash -c "[ \$(tail -n +$mark '$out' | grep -c '8       VTI: ') -ge 2 ] &&
    [ \$(tail -n +$mark '$out' | grep -cx -- '-> tickGet') -ge 2 ] &&
    tail -n +$mark '$out' | awk '/^-> tickGet\$/ { n++ } n == 2 && /^value = / { found = 1 } END { exit !found }'"
ticks=$(tail -n +"$mark" "$out" | awk '/^-> tickGet$/ { want = 1; next }
  want && /^value = / { t[++n] = $3; want = 0 } END { if (n == 2) print t[2] - t[1] }')
vti=$(tail -n +"$mark" "$out" | sed -n 's/.*8       VTI: [0-9]*\t(\([0-9]*\)).*/\1/p' | sed -n 2p)
[ -n "$ticks" ] && [ "$ticks" -ge 60 ] || fail "the board's clock did not advance 60 ticks over the wait: '$ticks'"
[ -n "$vti" ] && [ $((6 * vti)) -ge $((5 * ticks)) ] && [ $((6 * vti)) -le $((7 * ticks)) ] ||
  fail "VTI count over $ticks ticks: '$vti'"

# The screen picture: the shown plane cleared to 116 in the waveform window, text
# colour 0 everywhere else.
colour() {   # colour INDEX: the palette RAM's colour as "R G B"
  ask "dsySimPaletteColor $1"
  local v
  v=$(sed -n 's/.*value = \(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
  [ -n "$v" ] || fail "no colour of palette index $1"
  echo "$(( (v >> 16) & 255 )) $(( (v >> 8) & 255 )) $(( v & 255 ))"
}
# The palette task's first load (and any update since) is in the palette RAM.
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
active=$(colour 116)
text0=$(colour 224)
[ "$active" != "$text0" ] || fail "the palette does not tell the plane ($active) from text colour 0"
png=$work/screen.png
answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
answerMatches "boardsimScreenPng \"$work/no-such-folder/screen.png\"" "value = -1 = " ||
  fail "an unwritable path did not give -1: $answer"
verdict=$(/usr/bin/python3 - "$png" "$active" "$text0" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1])
active = tuple(map(int, sys.argv[2].split()))
text0 = tuple(map(int, sys.argv[3].split()))
if im.size != (640, 480):
    print("size %dx%d" % im.size); sys.exit()
im = im.convert("RGB")
bad = 0
for y in range(480):
    for x in range(640):
        inside = 24 <= x < 524 and 42 <= y < 447
        if im.getpixel((x, y)) != (active if inside else text0):
            bad += 1
print("ok" if bad == 0 else "%d pixels differ" % bad)
PY
)
[ "$verdict" = ok ] || fail "screen picture: $verdict"

# The controller's CRC of the shown plane (all 116) is CRC-16/ARC, as the driver's
# software CRC computes it.
expected=$(/usr/bin/python3 -c '
crc = 0
for _ in range(500 * 405):
    crc ^= 116
    for _ in range(8):
        crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
print(crc)')
answerMatches "dsyPAHwCRC 3" "value = $expected = " || fail "engine CRC of the shown plane: $answer (expected $expected)"
answerMatches 'dsyCRCmem "123456789", 9' "value = 47933 = 0xbb3d" || fail "dsyCRCmem: $answer"

# Screen copy of the whole text plane, read back by 250000 single reads.
answerMatches "dsyHCSetArea 6" "value = 308321 = " || fail "dsyHCSetArea: $answer"
mark=$(wc -l <"$out")
ask "buffer = malloc 250000"
answerMatches "dsyHCRead buffer, 250000" "value = 250000 = " || fail "dsyHCRead: $answer"
waitUntil "three positions were not logged" \
  bash -c "[ \$(tail -n +$mark '$out' | grep -c 'Position is (') -eq 3 ]"

# Roll: column 500 starts the upper window at 0; the engine is free afterwards.
ask "dsyULRoll 500, 750, 200"
answerMatches 'raxDbgRead "Dsy/DSUprWinStrtCol"' "\{0 = 0x0\}" || fail "upper window start: $answer"
answerMatches 'raxDbgRead "Dsy/DSLwrWinStrtCol"' "\{250 = 0xfa\}" || fail "lower window start: $answer"
# An abort while nothing runs leaves the lock as it was.
ask "dsyDisAbortWfm"
answerMatches "sem_count semWfm" "value = 1 = 0x1" || fail "semWfm after the roll and an idle abort: $answer"
answerMatches "dsyDITest" "value = 0 = 0x0" || fail "dsyDITest: $answer"
endBoard
echo PASS
