#!/usr/bin/env bash
# Firmware faults that are answered instead of stopping a task, provoked on the
# booted instrument: a client batch that is not a set request, an error id the
# error table lacks, a string or block whose get function fails (the PC's get over
# the host link), and the database handshake asked for in "tmgr". Each is answered
# (the client's completion and its "System error" event on the GPIB port, the PC's
# failure status, a log line), every task keeps running and the next batch applies.
# None of these can be sent from outside: firmware clients always set their batch
# type, the error-report parameter refuses ids the table lacks and no string or
# block get function fails on the instrument's own settings, so the shell plays the
# module at fault (a queue of its own, the reporter's entry point, a function table
# entry pointed at a get function that refuses the element asked for).
# Usage: internal_faults_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork internal-faults
pc="/usr/bin/python3 $(dirname "$0")/hostlink_client.py"
definition=$(dirname "$0")/../firmware/paramdb/definition/mvlscope.dbdef
functions=$(dirname "$0")/../firmware/constraints/cfunction_names.def

hostlinkPorts
linkPort=$port
gpibPort
sessionBoot
openClientQueue
sessionRun cleared 'w:*CLS' 'q:*ESR?'
sessionHas cleared "= 0" "the event status did not clear"

grat=0x001601F0   # dsyMgr_gratType
gratValue() { ask "dbmsShowParam $grat"; grep -o "value enumerator 0x[0-9a-fA-F]*" <<<"$answer"; }
setGrat() {   # setGrat ENUMERATOR: a valid batch through the client queue, applied
  printf '%s\n' "g = $1" "vg = calloc 1, 4" "memcpy vg, &g, 4" >&3
  sendSet $grat -1 4 vg
  [ "$(gratValue)" = "value enumerator ${1,,}" ] || fail "the batch after the fault was not applied: $answer"
}
systemErrors() {   # systemErrors NAME: the "System error" events the GPIB port reports
  sessionRun "$1" 'q::ALLEv?'
  grep -o '310,"System error"' "$work/$1.out" | wc -l
}

# ---- a batch that is not a set request ----
address=0x00158054   # gpibMgr_address, range 0 .. 30
ask "dbmsShowParam $address"
before=$(grep -o "value [0-9]* range" <<<"$answer")
[ -n "$before" ] && [ "$before" != "value 17 range" ] || fail "gpibMgr_address: $answer"
printf '%s\n' "q2 = 0" "m2 = 0" "a = 17" "va = calloc 1, 4" "memcpy va, &a, 4" \
  'tmgrCreateInputQueue TmgrPtr, 0x8000, 25, puts, "untyped batch complete", &q2, &m2, 1' >&3
untyped() { [ "$(grep -cx "untyped batch complete" "$out")" -ge "$1" ]; }
for n in 1 2; do
  # The message's type was never set.
  printf '%s\n' "tmgrQueueLockQueue q2, 0" "tmgrReqMessClearList m2, 0" \
    "tmgrReqMessAddRequest m2, $address, -1, 4, va" "tmgrQueueSendTransRequest q2" >&3
  waitUntil "the batch that is not a set request was not completed" untyped $n
done
ask "dbmsShowParam $address"
grep -q "$before" <<<"$answer" || fail "the refused batch changed gpibMgr_address: $answer"
[ "$(systemErrors untyped)" = 2 ] || { cat "$work/untyped.out"; fail "not one System error per refused batch"; }
waitPrinted "not a set request, refused" "the refusal was not logged"
[ "$(grep -c "not a set request, refused" "$out")" = 1 ] || fail "the refusal was logged more than once"
noTaskStopped "after the batches that are not set requests"
setGrat 0x00140004   # GRATgrid

# ---- an error id missing from the error table ----
# A queued error goes to the client of the next transaction that distributes errors:
# the temperature's first report through the immediate queue (5 s after the start)
# must be in, so that the next such transaction is this test's batch.
waitUntil "the temperature was not reported" eval '! answerMatches "dbmsShowParam 0x00080050" "value 0 range"'
ask "ErrRepAddError ErrorReporterPtr, 999"
setGrat 0x00138004   # GRATframe: its transaction distributes the error
waitPrinted "error id 999 is not in the error table" "the unknown error id was not logged with its number"
[ "$(systemErrors unknownId)" = 1 ] || { cat "$work/unknownId.out"; fail "the unknown id was not reported as one System error"; }
noTaskStopped "after the unknown error id"

# ---- the handshake asked for in "tmgr": a queue whose completion call-back waits for it ----
printf '%s\n' "q3 = 0" "m3 = 0" 'tmgrCreateInputQueue TmgrPtr, 0x8000, 25, acqWaitForDBComplete, 0, &q3, &m3, 1' \
  "g3 = 0x0013C004" "vg3 = calloc 1, 4" "memcpy vg3, &g3, 4" \
  "tmgrQueueLockQueue q3, 0" "tmgrReqMessAddRequest m3, $grat, -1, 4, vg3" \
  "tmgrReqMessSetRequestType m3, 0" "tmgrQueueSendTransRequest q3" >&3
waitPrinted 'acqWaitForDBComplete: refused in task "tmgr"' "the handshake in tmgr was not refused"
waitFor "dbmsShowParam $grat" "value enumerator 0x0013c004" "the batch whose call-back asked for the handshake was not applied"
setGrat 0x00140004
noTaskStopped "after the handshake asked for in tmgr"

# ---- the PC's gets of strings and blocks ----
# Every string and block element answers the PC's get and get-all with its value.
pairs=$(awk '$1 == "param" && ($4 == "string" || $4 == "block") {
    n = 0; for (i = 5; i <= NF; ++i) if ($i ~ /^elems=/) n = substr($i, 7) + 0
    if (n == 0) print $3 ":-1"; else for (k = 0; k < n; ++k) print $3 ":" k }' "$definition")
[ "$(wc -l <<<"$pairs")" -gt 70 ] || fail "no string and block parameters found in the definition"
$pc gets "$linkPort" $pairs >"$work/gets.out" 2>&1 || { cat "$work/gets.out"; fail "the PC's gets"; }
grep -v ": retv 0x0$" "$work/gets.out" && fail "a string or block get was not answered with its value"
[ "$(wc -l <"$work/gets.out")" = $((2 * $(wc -l <<<"$pairs"))) ] || fail "not every get was answered"

# A get function that fails: the entries of hwAccount_Scope_build_version's and
# calConst_blockConstant's functions pointed at the measurement string's, which
# refuses element -1.
entry() {   # entry NAME: the address of NAME's function table entry (8 bytes, from 1)
  local index
  index=$(grep '^CFUNCTION(' "$functions" | grep -nx "CFUNCTION($1)" | cut -d: -f1)
  [ -n "$index" ] || fail "no function $1"
  printf '0x%x' $((table + 8 * index))
}
ask "jumpTable = &dbmsCFunctionJumpTable"
table=$(grep -o "value = [0-9]*" <<<"$answer" | cut -d' ' -f3)
[ -n "$table" ] || fail "no function table: $answer"
refusing=$(entry measMgrUIStringGetPseudo)
failing=(hwAccountBuildVersion calConstBlockGetPseudo)
for f in "${failing[@]}"; do
  printf '%s\n' "saved_$f = calloc 1, 8" "memcpy saved_$f, $(entry "$f"), 8" "memcpy $(entry "$f"), $refusing, 8" >&3
done
failingPairs="0x01F28068:-1 0x00BE406C:-1"
$pc gets "$linkPort" $failingPairs >"$work/failing.out" 2>&1 || { cat "$work/failing.out"; fail "the PC's failing gets"; }
for f in "${failing[@]}"; do
  printf '%s\n' "memcpy $(entry "$f"), saved_$f, 8" >&3
done
for kind in get gall; do
  for p in 0x1f28068 0xbe406c; do
    grep -qx "$kind $p -1: ret 0x1003" "$work/failing.out" ||
      { cat "$work/failing.out"; fail "$kind of $p did not answer the failure 0x1003"; }
  done
done
noTaskStopped "after the failing gets"
$pc gets "$linkPort" $failingPairs >"$work/restored.out" 2>&1 || { cat "$work/restored.out"; fail "the PC's gets after"; }
[ "$(grep -c ": retv 0x0$" "$work/restored.out")" = 4 ] || { cat "$work/restored.out"; fail "the gets did not answer again"; }
# A block computed by its function (calConst_blockConstant, read above) is no
# half-built path: nothing says it is missing.
grep -q "not implemented" "$out" && fail "a block read through its function logged that it is not implemented"

# ---- the instrument still serves ----
setGrat 0x0013C004
sessionRun last 'q:*IDN?'
grep -q "^= MORVANTEL," "$work/last.out" || { cat "$work/last.out"; fail "*IDN? was not answered"; }
noTaskStopped "at the end"
sessionEnd
echo "internal faults system test passed"
