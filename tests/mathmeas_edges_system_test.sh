#!/usr/bin/env bash
# The edge finder on the booted instrument: channel 1's input is a 300 mV sine of
# 100 samples a period (boardSignal, at the factory sample interval that
# acqMgr_mainSampleInterval reports), so that a record shows 5 periods in every 500
# samples. After acquisitions with it, stopped, mathmeasDbgFindEdge on slot 1
# (rising, level 0 V, hysteresis 50 mV), run forward from successive arm positions
# (each 10 samples after the crossing found before), reports quality 1 and trigger
# crossings 100 samples apart; each crossing and its arm crossing are where the
# record's codes (acqShowRecord) cross 0 and -50/300 of the sine's peak code,
# interpolated between the two samples around them. A window past the record's
# end stops at its last sample; a slope other than "+", "-" and "?" is refused
# with its usage line. No task stops.
# Usage: mathmeas_edges_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork mathmeas-edges

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"

readPeriodPs
answerMatches "boardSignal 0, 0, 300, 0, $periodPs, 0, 0, 0, 0" "value = 0 " || fail "boardSignal: $answer"

# Acquisitions with the new input, then none: the slot keeps the last record.
acquireAndStop "$work/record.txt"
grep -q "^record of channel 0 frame 0: [0-9]* points" "$work/record.txt" || fail "no record: $answer"

# Successive edges.
start=0
for k in 1 2 3 4 5 6; do
  ask "mathmeasDbgFindEdge 1, 0.0, 0.05, \"+\", $start, 4999"
  line=$(grep "^mathmeasDbgFindEdge: slot 1 " <<<"$answer" | tail -n 1)
  [ -n "$line" ] || fail "no edge from $start: $answer"
  read -r arm trig qual slope < <(sed -n \
    's/.*armCross \([^ ]*\) trigCross \([^ ]*\) quality \([0-9-]*\) slope \(.\).*/\1 \2 \3 \4/p' <<<"$line")
  [ "$qual" = 1 ] || fail "edge $k from $start: quality $qual ($line)"
  [ "$slope" = "+" ] || fail "edge $k from $start: slope $slope ($line)"
  echo "$start $arm $trig" >>"$work/edges.txt"
  start=$(/usr/bin/python3 -c "import sys, math; print(math.floor(float(sys.argv[1])) + 10)" "$trig")
done

/usr/bin/python3 - "$work/record.txt" "$work/edges.txt" <<'PY' || fail "the edges differ from the record's crossings"
import sys
codes = [int(x) for line in open(sys.argv[1]).read().split('\n')[1:]
         if line[:1].isdigit() or line[:1] == '-' for x in line.split()]
peak = max(abs(c) for c in codes)
lo = -peak * 50.0 / 300.0
def up(level, frm):
    """The first upward crossing of level after sample frm, interpolated."""
    for i in range(frm + 1, len(codes)):
        if codes[i - 1] < level <= codes[i]:
            return i - 1 + (level - codes[i - 1]) / (codes[i] - codes[i - 1])
    return None
bad = 0
previous = None
for line in open(sys.argv[2]):
    start, arm, trig = line.split()
    start, arm, trig = int(start), float(arm), float(trig)
    # Armed once the record went below lo: the next rise through lo, then 0.
    below = next(i for i in range(start, len(codes)) if codes[i] <= lo)
    want_arm = up(lo, below)
    want_trig = up(0, int(want_arm))
    ok = abs(trig - want_trig) < 0.01 and abs(arm - want_arm) < 0.5
    if previous is not None and abs(trig - previous - 100) > 0.5:
        ok = False
    print(f"from {start}: arm {arm} trig {trig}, the record's {want_arm:.3f} {want_trig:.3f}"
          + ("" if ok else "  <- differs"))
    bad += not ok
    previous = trig
sys.exit(1 if bad else 0)
PY

# A window past the record's end, from after its last arm crossing (the crossing
# of sample 5000 is past it), is the record's end.
ask "mathmeasDbgFindEdge 1, 0.0, 0.05, \"+\", 4998, 90000"
grep -q "^mathmeasDbgFindEdge: slot 1 .* quality 3[456] slope +" <<<"$answer" || fail "past the end: $answer"
ask "mathmeasDbgFindEdge 1, 0.0, 0.05, \"x\", 0, 4999"
grep -q "^usage: mathmeasDbgFindEdge" <<<"$answer" || fail "slope x: $answer"
noTaskStopped "after the edge searches"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
