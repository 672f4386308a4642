#!/usr/bin/env bash
# The trace engine on the booted board, driven from the shell as a developer at the
# console would: dsyTracePut draws raw samples (a string's bytes, two a sample) with
# the default set-up record into the update plane; the engine is programmed for 500
# columns of pseudo one-times pairs, ends its trace and hands semWfm back; an engine
# that sticks is forced inactive by the loader's check and the load repeated once;
# the update plane, shown at the next vertical interval, carries the trace in the
# colour of identifier 1 on the rows its codes give, in the screen picture a person
# can look at. The diagnostic traces dsyCWAppend and dsyCWReplace copy into or clear
# the update plane first and draw over what that left.
# Usage: dsy_trace_engine_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-trace-engine

out=$work/board.out
startBoard
# The device initialisation's register values last only until the display's first
# trace: the script's own answer shows that it ran.
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
answered "raxInitializeDevices 0" "value = 0 = 0x0"
waitFor "i" "dsySyncPalet" "the display driver did not start"
waitFor 'raxDbgRead "Dsy/PTASTWfmActive"' "\{0 = 0x0\}" "the plane engine stays busy after the clears"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the start-up's palette update was not loaded"
# The display settings draw a graticule and channel 1's trace and marker: off.
quietScreen
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the settings' palette update was not loaded"

# The shell draws and shows the update plane once the display has nothing to draw
# (acquisitions stopped, channel 1 off reached the executor): its passes then neither
# prepare nor swap the planes under the test.
stopAcquisitions
waitFor "dsyExecIdle" "value = 1 = 0x1" "the display executor never had nothing to draw"
waitFor "sem_count semWfm" "value = 1 = 0x1" "the display hardware stays busy"

# 250 samples "A " (0x2041) then 250 "A!" (0x2141): with the default scale (code / 64
# above engine row 256, engine row r on plane row 405 - r) plane rows 20 and 16.
samples=$(printf 'A %.0s' $(seq 250); printf 'A!%.0s' $(seq 250))
# number LINE: the value the shell answers to LINE.
number() { ask "$1"; sed -n 's/.*value = \(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1; }
drawn=$(number "dsySimTraceCount")
forced=$(number "dsyTeardownForced")
[ -n "$drawn" ] && [ -n "$forced" ] || fail "no trace or tear-down count: $answer"
answerMatches "dsyTracePut \"$samples\"" "value = 0 = 0x0" || fail "dsyTracePut: $answer"
answerMatches 'raxDbgRead "Dsy/TRRecSizeLwr"' "\{999 = 0x3e7\}" || fail "not 1000 words of pairs: $answer"
answerMatches 'raxDbgRead "Dsy/TRTraceCtrl"' "\{0 = 0x0( = INACTIVE)?\}" || fail "the engine stays active: $answer"
answerMatches "sem_count semWfm" "value = 1 = 0x1" || fail "semWfm not handed back: $answer"
answerMatches "dsySimTraceCount" "value = $((drawn + 1)) = " || fail "one trace drawn: $answer"

# A stuck engine: forced inactive once, the load repeated and drawn.
ask "dsySimTraceStick 1"
answerMatches "dsyTracePut \"$samples\"" "value = 0 = 0x0" || fail "dsyTracePut on a stuck engine: $answer"
answerMatches "dsyTeardownForced" "value = $((forced + 1)) = " || fail "the stuck engine was not forced inactive: $answer"
answerMatches "dsySimTraceCount" "value = $((drawn + 2)) = " || fail "the repeated load was not drawn: $answer"
answerMatches "sem_count semWfm" "value = 1 = 0x1" || fail "semWfm not handed back after the forced stop: $answer"

# showUpdatePlane: the update plane shown (DSSelAtVTI UPDATE, swap at the next
# vertical interval).
showUpdatePlane() {
  ask 'raxDbgWrite "Dsy/DSSelAtVTI", 3'
  ask 'raxDbgWrite "Dsy/DSSwAtVTI", 1'
  waitFor 'raxDbgRead "Dsy/DSSwAtVTI"' "\{0 = 0x0" "the planes were not swapped"
}
trace=$(number "dsySimPaletteColor 31")
[ -n "$trace" ] || fail "no colour of index 31: $answer"
# traceRows WHAT SHAPE: the screen picture holds the colour of identifier 1 only on the
# rows of SHAPE in each column of the waveform area: "step" rows 20 (columns below
# 250) and 16 (above) joined at column 250, "flat8" row 8 (screen rows: plane row + 42).
traceRows() {
  local png=$work/screen-$1.png verdict
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  verdict=$(/usr/bin/python3 - "$png" "$trace" "$2" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
v = int(sys.argv[2])
colour = ((v >> 16) & 255, (v >> 8) & 255, v & 255)
wrong = []
for x in range(24, 524):
    rows = [y for y in range(42, 447) if im.getpixel((x, y)) == colour]
    column = x - 24
    if sys.argv[3] == "step":
        want = [62] if column < 250 else list(range(58, 63)) if column == 250 else [58]
    else:
        want = [50]
    if rows != want:
        wrong.append("column %d: rows %s" % (column, rows[:8]))
print("ok" if not wrong else "; ".join(wrong[:5]))
PY
)
  [ "$verdict" = ok ] || fail "$1: trace in the screen picture: $verdict"
}
showUpdatePlane
traceRows dsyTracePut step

# The diagnostic traces: dsyCWAppend starts a plain copy into the update plane that
# brings no static plane along (DSCpySel NONE), dsyCWReplace a clear of it (DSClrSel
# UPDATE); each then draws its samples like dsyTracePut once the plane operation has
# ended, so the shown plane holds that one trace and nothing drawn before it.
# 500 samples "A#" (0x2341): plane row 8.
flat=$(printf 'A#%.0s' $(seq 500))
answerMatches "dsyCWAppend \"$flat\"" "value = 0 = 0x0" || fail "dsyCWAppend: $answer"
answerMatches 'raxDbgRead "Dsy/DSCpySel"' "\{5 = 0x5( = NONE)?\}" || fail "dsyCWAppend copied static planes: $answer"
answerMatches "dsySimTraceCount" "value = $((drawn + 3)) = " || fail "dsyCWAppend drew no trace: $answer"
answerMatches "sem_count semWfm" "value = 1 = 0x1" || fail "semWfm not handed back after dsyCWAppend: $answer"
showUpdatePlane
traceRows dsyCWAppend flat8
answerMatches "dsyCWReplace \"$samples\"" "value = 0 = 0x0" || fail "dsyCWReplace: $answer"
answerMatches 'raxDbgRead "Dsy/DSClrSel"' "\{5 = 0x5( = UPDATE)?\}" || fail "dsyCWReplace cleared another plane: $answer"
answerMatches "dsySimTraceCount" "value = $((drawn + 4)) = " || fail "dsyCWReplace drew no trace: $answer"
answerMatches "sem_count semWfm" "value = 1 = 0x1" || fail "semWfm not handed back after dsyCWReplace: $answer"
showUpdatePlane
traceRows dsyCWReplace step
endBoard
echo PASS
