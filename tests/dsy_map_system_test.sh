#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks the display mapper area
# through the shell: the power-up run passes every display mapping function with
# the factory values (no failed assertion, "tmgr" running), the display net manager
# receives it, and sets sent through a client queue of "tmgr" commit one after the
# other, which each mapping run can do only once the display net manager has
# released the list it fetched.
# Usage: dsy_map_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-map-system
out=$work/boot.out

after() {   # after LINE: what the shell printed for the last LINE
  awk -v line="-> $1" '$0 == line { text = ""; inside = 1; next }
    inside && /^-> / { inside = 0 }
    inside { text = text $0 "\n" }
    END { printf "%s", text }' "$out"
}
line_of() {   # line_of TEXT: the number of the first line that is exactly TEXT
  grep -nxF -- "$1" "$out" | head -1 | cut -d: -f1
}

# dsyMgr_format 0x00124070 (DSYytFormat 0xE0004), dsyMgr_trigTState 0x0048C070
# (OFF 0x264004, ON 0x268004).
format="isdbGetParam 0x00124070, -1, -1, 0"
trigT="isdbGetParam 0x0048C070, -1, -1, 0"
syncs="dsySyncingDoneCount"

# await_syncs N: waits until the display executor has finished N deliveries. A
# client sends its next set only once "tmgr" has taken the last one (which the
# delivery shows): a queue locked again before that would be refilled under it.
await_syncs() {
  for _ in $(seq 1 100); do
    echo "$syncs" >&3
    sleep 0.2
    n=$(after "$syncs" | sed -nE 's/.*value = ([0-9]+) .*/\1/p' | tail -1)
    [ -n "$n" ] && [ "$n" -ge "$1" ] && return
    kill -0 $pid 2>/dev/null || fail "rtboard ended early"
  done
  fail "the display executor did not see $1 deliveries"
}

mkfifo "$work/input"
"$rtboard" $(boot) <"$work/input" >"$out" 2>&1 &
pid=$!
exec 3>"$work/input"
cat >&3 <<INPUT
i
$syncs
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
yt = 0xE0004
off = 0x264004
on = 0x268004
v1 = calloc 1, 8
memcpy v1, &yt, 4
v2 = calloc 1, 8
memcpy v2, &off, 4
v3 = calloc 1, 8
memcpy v3, &on, 4
INPUT
await_syncs 1
cat >&3 <<INPUT
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, 0x00124070, -1, 4, v1
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
await_syncs 2
cat >&3 <<INPUT
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, 0x0048C070, -1, 4, v2
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
await_syncs 3
cat >&3 <<INPUT
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, 0x0048C070, -1, 4, v3
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
await_syncs 4
cat >&3 <<INPUT
tmgrQueueLockQueue q, 0
$format
INPUT
# The power-up run and the two trigger-T sets each reach the display executor.
for _ in $(seq 1 100); do
  echo "$syncs" >&3
  sleep 0.2
  after "$syncs" | grep -qE "value = ([3-9]|[1-9][0-9]+) " && break
  kill -0 $pid 2>/dev/null || fail "rtboard ended early"
done
# A list never released would leave "tmgr" waiting in the third run.
after "$syncs" | grep -qE "value = ([3-9]|[1-9][0-9]+) " || fail "the display executor did not see three deliveries"
echo "$trigT" >&3
echo "i" >&3
echo "exit" >&3
exec 3>&-
wait $pid
status=$?
pid=""
[ $status -eq 0 ] || fail "rtboard ended with status $status"
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"

# Init after TmgrInit (which makes "Map_Dll"), the net manager bound before the
# area's hookup, every hookup before TmgrStartup.
for v in 'TmgrInit "C:/vxBoot"' dsyMapInit mathMapperInit dsyNetMgrInit dsyNetMgrHookup dsyMapHookup \
         dsyNetMgrStartup TmgrStartup; do
  [ -n "$(line_of "-> $v")" ] || fail "the script did not run $v"
done
[ "$(line_of '-> TmgrInit "C:/vxBoot"')" -lt "$(line_of '-> dsyMapInit')" ] || fail "dsyMapInit ran before TmgrInit"
[ "$(line_of '-> dsyNetMgrHookup')" -lt "$(line_of '-> dsyMapHookup')" ] &&
  [ "$(line_of '-> dsyMapHookup')" -lt "$(line_of '-> TmgrStartup')" ] ||
  fail "the display area's hookup is out of order"

answered "i" "aDsyNetMgr"
after "i" | grep -E "^tmgr " | grep -q SUSPEND && fail "tmgr is suspended"
after "$format" | grep -q "index = -1, value = 0xe0004$" || fail "dsyMgr_format is not DSYytFormat"
after "$trigT" | grep -q "index = -1, value = 0x268004$" || fail "dsyMgr_trigTState is not ON again"
echo "PASS"
