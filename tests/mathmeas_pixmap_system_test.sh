#!/usr/bin/env bash
# The pixmap path on the booted instrument: channel 1's input is a pulse of 2 V
# from a 0 V base, half of every period high, 100 samples a period (boardSignal,
# at the factory sample interval that acqMgr_mainSampleInterval reports). The
# base shows at the screen's centre row and the top, above the converter's
# range, lies off the screen. After acquisitions with it, stopped,
# mathmeasDbgPixmapSelfTest on slot 1 accumulates the record into a 32-bit
# pixmap, copies that picture into a 16-bit pixmap and counts the hits of a
# full-screen mask segment on the copy: the count is the number of the record's
# samples (acqShowRecord) whose 8-bit converter code, 25 a division about the
# middle code 128, lies on the 8 divisions of the screen; every sample of the
# record was placed once, the copy holds one acquisition and its maximum is the
# largest number of samples that one cell took. A slot outside the table is
# refused with the usage line. No task stops.
# Usage: mathmeas_pixmap_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork mathmeas-pixmap

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"

readPeriodPs
# Shape 1, a pulse: rising at 250 of every 1000 of the period, 500 long, no ramps.
answerMatches "boardSignal 0, 1, 2000, 0, $periodPs, 250, 500, 0, 0" "value = 0 " || fail "boardSignal: $answer"

acquireAndStop "$work/record.txt"
grep -q "^record of channel 0 frame 0: [0-9]* points, 0 of them pre-charge" "$work/record.txt" ||
  fail "no record without pre-charge: $answer"

ask "mathmeasDbgPixmapSelfTest 1"
line=$(grep "^mathmeasDbgPixmapSelfTest: slot 1 " <<<"$answer" | tail -n 1)
[ -n "$line" ] || fail "no self-test line: $answer"
echo "$line" >"$work/selftest.txt"

/usr/bin/python3 - "$work/record.txt" "$work/selftest.txt" <<'PY' || fail "the pixmap differs from the record"
import re, sys
words = [int(x) for line in open(sys.argv[1]).read().split('\n')[1:]
         if line[:1].isdigit() or line[:1] == '-' for x in line.split()]
codes = [((w + 65536 if w < 0 else w) // 256 + 128) % 256 for w in words]
line = open(sys.argv[2]).read()
m = re.search(r'points (\d+) placed (\d+) accumulated (\d+) copied max (\d+) hits (-?\d+)', line)
points, placed, accumulated, most, hits = map(int, m.groups())
# The screen: 4 divisions of 25 codes either side of the middle code.
on = [c for c in codes if 28 <= c <= 227]
low = sum(1 for c in codes if c < 160)
print(f"{len(codes)} samples, {len(on)} on the screen ({low} at the base); "
      f"self-test: points {points} placed {placed} accumulated {accumulated} max {most} hits {hits}")
ok = points == len(codes) and placed == len(codes) and accumulated == 1 and hits == len(on)
# Half of the samples sit at the base, the others above the screen.
ok = ok and abs(low - len(codes) / 2) <= len(codes) / 50 and len(on) == low
# The base's samples spread over a few rows of their columns.
per_column = len(codes) // 500
ok = ok and 1 <= most <= per_column
sys.exit(0 if ok else 1)
PY

ask "mathmeasDbgPixmapSelfTest 99"
grep -q "^usage: mathmeasDbgPixmapSelfTest slot" <<<"$answer" || fail "slot 99: $answer"
noTaskStopped "after the pixmap self-test"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
