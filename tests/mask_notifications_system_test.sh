#!/usr/bin/env bash
# A failing mask test on a booted board, driven by a controller through PyVISA: a
# user mask over the whole screen on channel 1, a report and a waveform file on
# failure in a folder of the data root's C: disk and a service request, threshold
# 1. The test leaves one report and one waveform file of one date-time name (the
# board's own date), the report in its lines and counts, the waveform file a
# reference file the instrument recalls, and event 2601 in the remote queue.
# Acquisitions run again after its end leave its result FAILED. The shell's
# switch of the failure notifications prints its usage. After the test, autofit
# moves channel 1 by whole rows out of a mask above 0 V and then leaves it.
# Usage: mask_notifications_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork mask_notifications
gpibPort

sessionBoot
folder=$work/data/c/MaskFails
mkdir -p "$folder"

wfms=20
sessionRun setup w:':HEADer OFF;:VERBose ON;*CLS' w:':MASK:STANdard USERMask' \
  w:':MASK:SEG1:POINTS -1E6,-1E6,-1E6,1E6,1E6,1E6,1E6,-1E6' w:':MASK:SOUrce CH1' \
  w:':MASK:DISplay ON;:MASK:HIGHLIGHTHits ON;:MASK:COUNt:STATE ON' \
  w:':MASK:TESt:LOG:FAILure ON;:MASK:TESt:SAVEWFM ON' w:':MASK:TESt:SAVEWFM:FILEName "C:/MaskFails/"' \
  w:':MASK:TESt:SRQ:FAILure ON;:MASK:TESt:THReshold 1' w:":MASK:TESt:WAVEform $wfms" \
  w:':MASK:TESt:STATE ON' q:'*OPC?'

# testEnded: the test has come to its end (completion switches it off).
testEnded() {
  $sessionClient "$MVL_GPIB_PORT" 'w::HEADer OFF' 'q::MASK:TESt:STATUS?' >"$work/status.out" 2>&1 &&
    grep -qxE '= (FAILED|PASSED)' "$work/status.out"
}
waitUntil "the mask test did not end: $(cat "$work/status.out" 2>/dev/null)" testEnded
grep -qx '= FAILED' "$work/status.out" || fail "the whole-screen mask did not fail the test: $(cat "$work/status.out")"

sessionRun after w:':HEADer OFF' e:':EVMsg?' q:':MASK:COUNt:VIOLATIONS?' q:':DATE?'
grep -q '^= 2601,' "$work/after.out" || fail "no event 2601 in the event queue: $(cat "$work/after.out")"

# One report and one waveform file, of one name: year, month, day, _, time.
mapfile -t files < <(ls "$folder")
[ "${#files[@]}" -eq 2 ] || fail "not two files in the save folder: ${files[*]}"
report=${files[0]} saved=${files[1]}
[[ $report =~ ^([0-9]{5,6}_[0-9]{6})\.txt$ ]] || fail "the report's name is not a date-time name: $report"
base=${BASH_REMATCH[1]}
[ "$saved" = "$base.wfm" ] || fail "the waveform file is not $base.wfm: $saved"
[ -s "$folder/$saved" ] || fail "the waveform file is empty"
# The name's date is the board's: two-digit year, month, day without its zero.
date=$(sessionAnswer after 3)
expected=$(/usr/bin/python3 -c 'import sys; y, m, d = sys.argv[1].strip("\"").split("-"); print("%s%s%d" % (y[2:], m, int(d)))' "$date")
[ "${base%_*}" = "$expected" ] || fail "the name $base is not of the board's date $date"

# The report: CR LF lines, the failure's source and counts.
/usr/bin/python3 - "$folder/$report" "$wfms" <<'PY' || fail "the report does not read right: $(cat -A "$folder/$report")"
import sys
text = open(sys.argv[1], "rb").read().decode("latin-1")
assert text.endswith("\r\n"), "no CR LF at the end"
lines = text.split("\r\n")[:-1]
assert all("\n" not in l and "\r" not in l for l in lines), "a line without its CR LF"
assert lines[0].startswith("Mask test failed on "), lines[0]
assert lines[3] == "Waveforms tested: 1 out of %s" % sys.argv[2], lines[3]
assert lines[4] == "Source     Status       Total Hits       Failed Wfms", lines[4]
status = lines[5].split()
assert status[-2:-1] != [] and status[-1] == "1", lines[5]
assert "Failed" in status, lines[5]
assert int(status[-2]) > 0, lines[5]
assert "Seg1" in lines[8], lines[8]
PY

# The waveform file is a reference file the instrument takes back.
sessionRun recall w:':HEADer OFF;*CLS' w:":RECAll:WAVEform \"C:/MaskFails/$saved\",REF1" q:'*OPC?' e:':EVMsg?'
grep -q '^= 0,' "$work/recall.out" || fail "the saved waveform was not recalled: $(cat "$work/recall.out")"

# Acquisitions run again after the end (counting still on): the hit counts start
# again from their reset, the ended test keeps its result.
sessionRun hits w:':HEADer OFF' q:':MASK:COUNt:HITS?'
hits=$(sessionAnswer hits 1)
sessionRun rerun w:':HEADer OFF' w:':ACQuire:STATE RUN' q:'*OPC?'
hitsRestarted() {
  $sessionClient "$MVL_GPIB_PORT" 'w::HEADer OFF' 'q::MASK:COUNt:HITS?' >"$work/hits.out" 2>&1 &&
    [ -n "$(sessionAnswer hits 1)" ] && [ "$(sessionAnswer hits 1)" != "$hits" ]
}
waitUntil "the hit counts did not start again (still $hits)" hitsRestarted
sessionRun ended w:':HEADer OFF' q:':MASK:TESt:STATUS?' q:':MASK:TESt:STATE?'
grep -qx '= FAILED' "$work/ended.out" || fail "running acquisitions again changed the failed test's result: $(cat "$work/ended.out")"

# Autofit: a mask over everything above 0 V, which the trace touches. The
# application that touches it moves channel 1 down by the rows of the best shift:
# a whole number of rows (0.02 div each), at most the reach of 20 % of a division
# (10 of its 50 rows). Counting off: a run would start the test again (its end
# stopped the acquisitions).
sessionRun fit w:':HEADer OFF' w:':MASK:SEG1:POINTS -1E6,0,-1E6,1E6,1E6,1E6,1E6,0' \
  w:':MASK:COUNt:STATE OFF;:MASK:AUTOAdjust:HDELTA 0;:MASK:AUTOAdjust:VDELTA 20;:MASK:AUTOAdjust ON' \
  w:':ACQuire:STATE RUN' q:'*OPC?'
positionMoved() {
  $sessionClient "$MVL_GPIB_PORT" 'w::HEADer OFF' 'q::CH1:POSition?' >"$work/pos.out" 2>&1 &&
    /usr/bin/python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < 0 else 1)' "$(sessionAnswer pos 1)"
}
waitUntil "autofit did not move channel 1" positionMoved
sessionRun fitoff w:':HEADer OFF;:MASK:AUTOAdjust OFF' q:'*OPC?' e:':EVMsg?'
/usr/bin/python3 - "$(sessionAnswer pos 1)" <<'PY' || fail "autofit's move is not whole rows within its reach: $(cat "$work/pos.out")"
import sys
rows = -float(sys.argv[1]) * 50
assert 1 - 1e-3 <= rows and abs(rows - round(rows)) < 1e-3, "not whole rows down: %g" % rows
PY
grep -q '^= 0,' "$work/fitoff.out" || fail "autofit left an error event: $(cat "$work/fitoff.out")"

# The shell's switch: 0 prints the usage.
echo "maskTest_setNotificationsOnFailure 0" >&3
waitPrinted "   NOTIF OFF"$'\t\t'"0xffffffff" "the shell switch printed no usage"
for line in "USAGE: maskTest_setNotificationsOnFailure ( long )" "   ring bell"$'\t\t'"0x1000000" \
  "   send SRQ"$'\t\t\t'"0x10000" "   save time stamp  0x1000" "   hardcopy "$'\t\t'"0x1"; do
  grep -qxF -- "$line" "$out" || fail "the usage has no line: $line"
done
sessionEnd
echo "mask notifications system test passed"
