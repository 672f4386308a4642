#!/usr/bin/env bash
# Run/Stop on the booted instrument: a front-panel Run/Stop request sent from the
# shell through a client queue of "tmgr" stops the acquisition, a second one runs
# it again; the acquisition count reads "0"; each change reaches the acquisition
# block, whose transaction identifier moves on.
# Usage: acquisition_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acquisition-system
runStop="isdbGetParam 0x00938070, -1, -1, 0"     # acqMgr_runStop
count="isdbGetParam 0x01560168, -1, -1, 0"       # acqMgr_UIacqCount
acqRun=0x660004 acqStop=0x664004
last() {   # last LINE: what the shell printed for the last LINE
  awk -v line="-> $1" '$0 == line { text = ""; inside = 1; next }
    inside && /^-> / { inside = 0 }
    inside { text = text $0 "\n" }
    END { printf "%s", text }' "$out"
}
transactionId() {   # the acquisition block's transaction identifier, asked afresh
  echo "getAcqTransactionId" >&3
  sleep 0.3
  last "getAcqTransactionId" | sed -n 's/.*value = \([0-9-]*\).*/\1/p'
}
waitFor() {   # waitFor LINE TEXT: asks LINE until its answer holds TEXT
  for _ in $(seq 1 100); do
    echo "$1" >&3
    sleep 0.2
    last "$1" | grep -q -- "$2" && return 0
    kill -0 $pid 2>/dev/null || fail "rtboard ended early"
  done
  return 1
}
pressRunStop() {   # acqMgr_FPrunStop = ON through the client queue
  cat >&3 <<INPUT
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, 0x00060070, -1, 4, on
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
}

out=$work/board.out
mkfifo "$work/input"
"$rtboard" $(boot) <"$work/input" >"$out" 2>&1 &
pid=$!
exec 3>"$work/input"
waitFor "$runStop" "value = $acqRun" || fail "not running after boot"
waitFor "$count" "value =" || fail "no acquisition count"
last "$count" | grep -A1 "value =$" | grep -qx "  0" || fail "the acquisition count does not read 0"

cat >&3 <<INPUT
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
flag = 0x00268004
on = calloc 1, 4
memcpy on, &flag, 4
INPUT
first=$(transactionId)
[ -n "$first" ] || fail "no transaction identifier of the acquisition block"

pressRunStop
waitFor "$runStop" "value = $acqStop" || fail "Run/Stop did not stop the acquisition"
stopped=$(transactionId)
[ "$stopped" != "$first" ] || fail "the stop did not reach the acquisition block ($first)"

pressRunStop
waitFor "$runStop" "value = $acqRun" || fail "a second Run/Stop did not run the acquisition"
running=$(transactionId)
[ "$running" != "$stopped" ] || fail "the run did not reach the acquisition block ($stopped)"

echo "exit" >&3
exec 3>&-
wait $pid
status=$?
pid=""
[ $status -eq 0 ] || fail "rtboard ended with status $status"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "acquisition system test passed ($first -> $stopped -> $running)"
