#!/usr/bin/env bash
# The histogram, file-system, hard-copy and calibration and diagnostics commands on
# a booted board, driven through PyVISA on a fresh data root: the histogram box and
# the data query refused while the histogram is off and answering counts while it
# is on; files written, read, listed,
# copied and deleted on the "C:" disk, the 3,000,000-byte limit and a name that
# would leave the disks; the shared image file name; an export nobody answers
# timing out and one the PC side answers through a client queue; the calibration
# query, the diagnostic item range, the gated results and the event log's limit;
# a query refused before answering leaves only its own error in the queue.
# Usage: hist_file_cal_cmds_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork hist_file_cal_cmds

# saveRecallWfm_source 0x00E6C0F0; hardcopyMgr_toggle 0x0171C170 (HARDCOPYready
# 0xC2C004, DONE 0xB8004).
source="isdbGetParam 0x00E6C0F0, -1, -1, 0"
toggle="isdbGetParam 0x0171C170, -1, -1, 0"
# The last event read by NAME's :EVMsg? (its last answer).
lastAnswer() { grep '^= ' "$work/$1.out" | tail -1 | sed 's/^= //'; }

sessionBoot
openClientQueue

# ---- histogram
ask "$source"; sourceBefore=$(grep -oE "value = 0x[0-9a-f]+" <<<"$answer")
sessionRun hist w:'*CLS' w:':HEADer OFF' w:':HIStogram:STATE OFF' \
  w:':HIStogram:BOX 1E-6,0.5,2E-6,-0.5' q:':HIStogram:BOX?' w:':HIStogram:DATa?' e:':EVMsg?' q:':EVMsg?'
box=$(sessionAnswer hist 1)
/usr/bin/python3 - "$box" <<'PY' || fail "the box did not read back four numbers X1 < X2, Y1 > Y2: $box"
import sys
x1, y1, x2, y2 = (float(v) for v in sys.argv[1].split(","))
sys.exit(0 if x1 < x2 and y1 > y2 and y1 > 0 > y2 else 1)
PY
sessionAnswer hist 2 | grep -q '^2244,"Source waveform is not active' || { cat "$work/hist.out"; fail "DATa? while off did not give 2244"; }
# The refused query answered nothing: the next message interrupted nothing.
[ "$(sessionAnswer hist 3)" = '0,"No events to report - queue empty"' ] || { cat "$work/hist.out"; fail "DATa? while off left more than its error"; }
ask "$source"
grep -qF -- "$sourceBefore" <<<"$answer" || fail "the data source changed: $answer (was $sourceBefore)"
# On: the query goes through the curve transfer, answers the histogram's counts,
# reports nothing and puts the source back.
sessionRun histOn w:':HIStogram:STATE ON' q:':HIStogram:DATa?' e:':EVMsg?' w:':HIStogram:STATE OFF'
sessionAnswer histOn 1 | grep -qE '^[0-9]+(,[0-9]+)*$' || { cut -c1-300 "$work/histOn.out"; fail "DATa? while on did not answer counts"; }
[ "$(sessionAnswer histOn 2)" = '0,"No events to report - queue empty"' ] || { cut -c1-300 "$work/histOn.out"; fail "DATa? while on reported an event"; }
ask "$source"
grep -qF -- "$sourceBefore" <<<"$answer" || fail "the data source after DATa? while on: $answer (was $sourceBefore)"

# ---- files
sessionRun files w:':FILESystem:WRITEFile "X.TXT",#15hello' q:':FILESystem:READFile "X.TXT"' \
  q:':FILESystem:DIR?' w:':FILESystem:COPy "X.TXT","Y.TXT"' q:':FILESystem:READFile "Y.TXT"' \
  w:':FILESystem:DELEte "X.TXT"' e:':EVMsg?'
written=$(find "$work/data" -name X.TXT -o -name Y.TXT | head -1)
cdisk=$(dirname "$written")
[ -d "$cdisk/MvlScope" ] || fail "the files are not on the C: disk's folder: $written"
[ "$(cat "$cdisk/Y.TXT")" = hello ] || fail "Y.TXT does not hold hello"
[ ! -e "$cdisk/X.TXT" ] || fail "DELEte did not remove X.TXT"
sessionHas files "= hello" "READFile did not answer exactly hello"
[ "$(sessionAnswer files 1)" = hello ] && [ "$(sessionAnswer files 3)" = hello ] || { cat "$work/files.out"; fail "READFile answers"; }
sessionAnswer files 2 | grep -qF '"X.TXT"' || { cat "$work/files.out"; fail "DIR? did not list X.TXT"; }
sessionHas files '= 0,"No events to report - queue empty"' "a file command raised an event"

head -c 3000000 /dev/zero | tr '\0' 'a' >"$cdisk/BIG.TXT"
{ cat "$cdisk/BIG.TXT"; printf b; } >"$cdisk/BIGGER.TXT"
sessionRun big q:':FILESystem:READFile "BIG.TXT"' w:':FILESystem:READFile "BIGGER.TXT"' e:':EVMsg?' \
  w:':FILESystem:READFile "C:\..\..\etc\hostname"' e:':EVMsg?'
[ "$(sessionAnswer big 1 | tr -d '\n' | wc -c)" = 3000000 ] || fail "the 3,000,000-byte file was not read whole"
sessionAnswer big 2 | grep -q '^2259,"File too big' || fail "one byte more: $(sessionAnswer big 2 | cut -c1-80)"
[ "$(sessionAnswer big 3 | cut -c1-4)" = '256,' ] || fail "a name off the disks: $(sessionAnswer big 3 | cut -c1-80)"

# ---- hard copy
sessionRun shot w:':HARDCopy:FILEName "shot"' q:':EXPort:FILEName?'
sessionHas shot '= "C:\MvlScope\Images\shot"' "the export name is not the hard copy's"

ask "tickGet"; t0=$(grep -oE "^value = [0-9]+" <<<"$answer" | grep -oE "[0-9]+")
MVL_SESSION_TIMEOUT_MS=90000 sessionRun timeout w:':EXPort STARt' e:':EVMsg?'
ask "tickGet"; t1=$(grep -oE "^value = [0-9]+" <<<"$answer" | grep -oE "[0-9]+")
grep -qE '^= 245,"Hardcopy/Export operation timed out' "$work/timeout.out" || { cat "$work/timeout.out"; fail "no 245"; }
[ $((t1 - t0)) -ge 1812 ] && [ $((t1 - t0)) -lt 2400 ] || fail "the export waited $((t1 - t0)) ticks"

ask "gpibPortTransactions"; sent=$(grep -oE "^value = [0-9]+" <<<"$answer" | grep -oE "[0-9]+")
MVL_SESSION_TIMEOUT_MS=90000 $sessionClient "$MVL_GPIB_PORT" w:':EXPort STARt' e:':EVMsg?' >"$work/answered.out" 2>&1 &
client=$!
ownPid $client
# The start request has been applied and the display has taken it; then the PC
# side's answer.
waitUntil "the export start was not sent" eval 'ask gpibPortTransactions; [ "$(grep -oE "^value = [0-9]+" <<<"$answer" | grep -oE "[0-9]+")" -gt "$sent" ]'
waitFor "$toggle" "value = 0xc2c004$" "the display did not take the export start"
ask "tickGet"; t0=$(grep -oE "^value = [0-9]+" <<<"$answer" | grep -oE "[0-9]+")
printf '%s\n' "done = 0xB8004" "vdone = calloc 1, 8" "memcpy vdone, &done, 4" >&3
sendSet 0x0171C170 -1 4 vdone
wait $client || { cat "$work/answered.out"; fail "the answered export's session failed"; }
ask "tickGet"; t1=$(grep -oE "^value = [0-9]+" <<<"$answer" | grep -oE "[0-9]+")
sessionHas answered '= 0,"No events to report - queue empty"' "the answered export did not succeed"
[ $((t1 - t0)) -lt 600 ] || fail "the answered export ended $((t1 - t0)) ticks after DONE"

# ---- calibration and diagnostics
MVL_SESSION_TIMEOUT_MS=120000 sessionRun cal q:'*CAL?' w:'*CLS' w:':DIAg:ITEM? 16' e:':EVMsg?' q:':EVMsg?' \
  q:':CALibrate:RESults:SPC?' w:':CALibrate:RESults:VOLtage?' e:':EVMsg?' q:':EVMsg?'
grep -qxE '= (0|1|2|3|-1)' <<<"$(sessionAnswer cal 1 | sed 's/^/= /')" || { cat "$work/cal.out"; fail "*CAL? answer"; }
# A calibration still warming up queues its own event: cleared before the item query.
sessionAnswer cal 2 | grep -q '^120,".*Item arg must be between 0 and 15' || { cat "$work/cal.out"; fail "ITEM? 16"; }
sessionAnswer cal 4 | grep -qxE '[A-Z]+' || { cat "$work/cal.out"; fail "RESults:SPC? did not answer a keyword"; }
sessionAnswer cal 5 | grep -q '^113,' || { cat "$work/cal.out"; fail "RESults:VOLtage? without access"; }
# Each failed query left its own error alone: no "Query INTERRUPTED" after it.
for n in 3 6; do
  [ "$(sessionAnswer cal $n)" = '0,"No events to report - queue empty"' ] || { cat "$work/cal.out"; fail "a failed query left more than its error"; }
done

sessionRun errlog w:':PASSWord MELVOK' q:':ERRlog:NUMENTries?' w:":ERRlog:ADD 1,2,\"$(printf 'x%.0s' $(seq 80))\"" \
  e:':EVMsg?' w:":ERRlog:ADD 1,2,\"$(printf 'y%.0s' $(seq 79))\"" q:':ERRlog:NUMENTries?' q:':SETCVR? 1.5'
n0=$(sessionAnswer errlog 1) n1=$(sessionAnswer errlog 3)
sessionAnswer errlog 2 | grep -q '^144,' || { cat "$work/errlog.out"; fail "an 80-character entry did not give 144"; }
[ "$n1" = $((n0 + 1)) ] || fail "79 characters did not add one entry ($n0 -> $n1)"
/usr/bin/python3 -c 'import sys; sys.exit(0 if abs(float(sys.argv[1]) - 1.5) < 0.1 else 1)' "$(sessionAnswer errlog 4)" || \
  fail "SETCVR? 1.5 answered $(sessionAnswer errlog 4)"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
sessionEnd
echo "histogram, file, hard-copy and calibration commands system test passed"
