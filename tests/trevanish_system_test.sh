#!/usr/bin/env bash
# Segmented acquisition on the booted instrument: the power-up mapping passes the
# segmented-frame and fast-raster layers, and a frame count of 200000 sent from the
# shell through a client queue of "tmgr" reads back capped, and reaches the
# acquisition block as committed.
# Usage: trevanish_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trevanish-system
count="isdbGetParam 0x00B180D4, -1, -1, 0"   # trevanish_count
last() {   # last LINE: what the shell printed for the last LINE
  awk -v line="-> $1" '$0 == line { text = ""; inside = 1; next }
    inside && /^-> / { inside = 0 }
    inside { text = text $0 "\n" }
    END { printf "%s", text }' "$out"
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
countValue() { last "$count" | sed -n 's/^ParamID = .*, value = \([0-9-]*\)$/\1/p' | tail -1; }

out=$work/board.out
mkfifo "$work/input"
"$rtboard" $(boot) <"$work/input" >"$out" 2>&1 &
pid=$!
exec 3>"$work/input"
waitFor "$count" ", value = 1$" || fail "the frame count does not read its factory value after boot"
waitFor "showTrevanishReceived" "fast raster [1-9]" || fail "the power-up mapping did not reach the fast-raster receiver"
last "showTrevanishReceived" | grep -q "frame count 1 (" || fail "the power-up frame count did not reach the block"

cat >&3 <<INPUT
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
frames = 200000
n = calloc 1, 4
memcpy n, &frames, 4
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, 0x00B180D4, -1, 4, n
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
for _ in $(seq 1 100); do
  echo "$count" >&3
  sleep 0.2
  v=$(countValue)
  [ -n "$v" ] && [ "$v" != 1 ] && break
  kill -0 $pid 2>/dev/null || fail "rtboard ended early"
done
[ -n "$v" ] && [ "$v" != 1 ] || fail "the frame count did not change"
[ "$v" -le 100000 ] && [ "$v" -ge 1 ] || fail "a count of 200000 reads back as $v"
waitFor "showTrevanishReceived" "frame count $v (" || fail "the committed count $v did not reach the block"

echo "exit" >&3
exec 3>&-
wait $pid
status=$?
pid=""
[ $status -eq 0 ] || fail "rtboard ended with status $status"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS (a count of 200000 reads back as $v)"
