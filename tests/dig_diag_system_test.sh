#!/usr/bin/env bash
# Boots rtboard with the real start-up script and drives the DSP debugger and the
# digitizer diagnostics through its shell: the remembered demux of the short forms,
# the stubbed-out propagation-delay entry, an execution profile written onto the
# boot disk under the data root, memory modify taking its values from the next
# input lines, and counts typed at the shell kept inside what they index.
# Usage: dig_diag_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dig-diag-system
out=$work/boot.out

startBoard
waitFor "wfmMemInitialized" "value = 1 " "the waveform memory was not initialised"
# Nothing else talks to the DSP ports meanwhile: acquisitions stopped.
stopAcquisitions

# The short forms: out of range refused, demux mask 4 is the third demux.
ask "dx 257"
grep -qF "demux value is out of range" <<<"$answer" || fail "dx 257 was not refused: $answer"
grep -q "^value = -1 " <<<"$answer" || fail "dx 257 did not answer -1: $answer"
ask "dspRegSet 4, 0x2800, 0xabcdef"
ask "dx 4"
grep -q "^value = 0 " <<<"$answer" || fail "dx 4 was refused: $answer"
ask "dxRegs"
grep -qF "R2=abcdef" <<<"$answer" || fail "dxRegs did not show the third demux's R2: $answer"

# The propagation-delay entry is stubbed out and passes.
ask "p = calloc 1, 8"
ask "t = calloc 1, 256"
ask "digAtoDPropDelayDiag p, t"
grep -qF "digAtoDPropDelayDiag will not be implemented - stubbed out" <<<"$answer" || fail "no stub line: $answer"
grep -q "^value = 80 " <<<"$answer" || fail "the stub did not pass: $answer"
ask "puts t"
grep -qxF "digAtoDPropDelayDiag will not be implemented - stubbed out" <<<"$answer" || fail "no result text: $answer"

# A profile of the first demux's program counter for one second: both files on the
# boot disk, under the data root, one line per program word.
askSeconds=120
ask "dspProfile 1, 60"
grep -qF "# Profiling for 60 ticks" <<<"$answer" || fail "no profile heading: $answer"
grep -qF "# Run gnuplot with 'load \"profile\"' to plot data" <<<"$answer" || fail "the profile failed: $answer"
data=$(find "$work/data" -iname profile.data | head -n 1)
script=$(find "$work/data" -iname profile -type f | head -n 1)
[ -n "$data" ] && [ -n "$script" ] || fail "the profile files are not under the data root"
rows=$(grep -cE '^[0-9]+	#0x[0-9a-f]+' "$data")
[ "$rows" -eq 16384 ] || fail "profile.data has $rows rows"
ticks=$(awk -F'\t' '{ n += $1 } END { print n }' "$data")
[ "$ticks" -eq 60 ] || fail "profile.data counts $ticks ticks"
grep -qF 'set title " AcqMem Execution Profile for demux 0 for 60 ticks"' "$script" || fail "no plot title"
grep -qF 'plot "profile.data" with lines' "$script" || fail "no plot line"

# Memory modify: the lines after the command are its input, up to one that is no
# hex value; an empty line leaves a word.
printf '%s\n' "dspm 1, 0x300000" "1234" "" "5678" "." >&3
ask "dspReadShort 1, 0x300000"
grep -q "^value = 4660 " <<<"$answer" || fail "dspm did not write 0x1234: $answer"
ask "dspReadShort 1, 0x300002"
grep -q "^value = 0 " <<<"$answer" || fail "the empty line changed a word: $answer"
ask "dspReadShort 1, 0x300004"
grep -q "^value = 22136 " <<<"$answer" || fail "dspm did not write 0x5678: $answer"

# Counts and offsets typed at the shell stay inside what they index.
ask "readWordInCluster 6400, 0"
grep -q "^value = -1 " <<<"$answer" || fail "the map buffer was read beyond its end: $answer"
ask "dumpDemux 1, 4096, 8"
grep -qF "offset out of range" <<<"$answer" || fail "dumpDemux read beyond its block: $answer"
ask "xyDisassembleYuk2 50, 99995"
[ "$(grep -cE '^(X|Y)=' <<<"$answer")" -eq 5 ] || fail "the capture was read beyond its end: $answer"
ask "checkMissingCodes 1000000"
grep -q "^value = 70 " <<<"$answer" || fail "no missing codes found among the 256: $answer"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "digitizer diagnostics system test passed"
