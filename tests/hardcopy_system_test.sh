#!/usr/bin/env bash
# Boots rtboard with the real start-up script and drives the hardcopy toggle
# through a client queue of "tmgr": once the display has finished a hardcopy
# (DONE committed), a client's READY keeps DONE, so the display's trace map never
# sees READY arrive in the DONE state (where it stops the mapping run), and "tmgr"
# goes on taking transactions.
# Usage: hardcopy_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork hardcopy-system
out=$work/boot.out

after() {   # after LINE: what the shell printed for the last LINE
  awk -v line="-> $1" '$0 == line { text = ""; inside = 1; next }
    inside && /^-> / { inside = 0 }
    inside { text = text $0 "\n" }
    END { printf "%s", text }' "$out"
}

# hardcopyMgr_toggle 0x0171C170 (HARDCOPYexportStart 0x1714004, DONE 0xB8004,
# HARDCOPYready 0xC2C004); dsyMgr_trigTState 0x0048C070 (OFF 0x264004, ON 0x268004).
toggle="isdbGetParam 0x0171C170, -1, -1, 0"
trigT="isdbGetParam 0x0048C070, -1, -1, 0"

mkfifo "$work/input"
"$rtboard" $(boot) <"$work/input" >"$out" 2>&1 &
pid=$!
exec 3>"$work/input"

# waitFor LINE REGEX MESSAGE: asks LINE until its answer matches (a minute, for a
# loaded host and the sanitizer build), else fails.
waitFor() {
  for _ in $(seq 1 300); do
    echo "$1" >&3
    sleep 0.2
    after "$1" | grep -qE "$2" && return 0
    kill -0 $pid 2>/dev/null || fail "rtboard ended early"
  done
  fail "$3"
}
# send VALUE_VARIABLE PARAMETER: one set through the client queue. The lock waits
# for the queue's previous batch to complete once "tmgr" has taken it.
send() {
  cat >&3 <<INPUT
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, $2, -1, 4, $1
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
}

cat >&3 <<INPUT
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
start = 0x1714004
done = 0xB8004
ready = 0xC2C004
off = 0x264004
v1 = calloc 1, 8
memcpy v1, &start, 4
v2 = calloc 1, 8
memcpy v2, &done, 4
v3 = calloc 1, 8
memcpy v3, &ready, 4
v4 = calloc 1, 8
memcpy v4, &off, 4
INPUT
send v1 0x0171C170
waitFor "$toggle" "index = -1, value = 0x1714004$" "the toggle did not take HARDCOPYexportStart"
send v2 0x0171C170
waitFor "$toggle" "index = -1, value = 0xb8004$" "the toggle did not take DONE"
send v3 0x0171C170
# The next batch commits only after the READY one has been applied and mapped.
send v4 0x0048C070
waitFor "$trigT" "index = -1, value = 0x264004$" "tmgr took no transaction after the READY"
echo "$toggle" >&3
echo "i" >&3
echo "exit" >&3
exec 3>&-
wait $pid
status=$?
pid=""
[ $status -eq 0 ] || fail "rtboard ended with status $status"
after "$toggle" | grep -qE "index = -1, value = 0xb8004$" || fail "READY replaced DONE"
grep -q "going ready in done state" "$out" && fail "the trace map saw READY in the DONE state"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
after "i" | grep -E "^tmgr " | grep -q SUSPEND && fail "tmgr is suspended"
echo "PASS"
