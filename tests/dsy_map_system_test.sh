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
send v1 0x00124070
waitFor "$format" "index = -1, value = 0xe0004$" "dsyMgr_format did not become DSYytFormat"
send v2 0x0048C070
waitFor "$trigT" "index = -1, value = 0x264004$" "dsyMgr_trigTState did not become OFF"
# This run can only stamp the display list once the net manager released it.
send v3 0x0048C070
waitFor "$trigT" "index = -1, value = 0x268004$" "dsyMgr_trigTState did not become ON again"
# The power-up run and the two trigger-T sets each reach the display executor.
waitFor "$syncs" "value = ([3-9]|[1-9][0-9]+) " "the display executor did not see three deliveries"
echo "i" >&3
echo "exit" >&3
exec 3>&-
wait $pid
status=$?
pid=""
[ $status -eq 0 ] || fail "rtboard ended with status $status"
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"

# Init after TmgrInit (which makes "Map_Dll"), the net manager bound (its hookup
# phase) before the area's hookup, every hookup before TmgrStartup.
for v in 'TmgrInit "C:/vxBoot"' dsyMapInit mathMapperInit send_signal_systemInit send_signal_systemHookup \
         dsyMapHookup send_signal_systemStartup TmgrStartup; do
  [ -n "$(line_of "-> $v")" ] || fail "the script did not run $v"
done
[ "$(line_of '-> TmgrInit "C:/vxBoot"')" -lt "$(line_of '-> dsyMapInit')" ] || fail "dsyMapInit ran before TmgrInit"
[ "$(line_of '-> send_signal_systemHookup')" -lt "$(line_of '-> dsyMapHookup')" ] &&
  [ "$(line_of '-> dsyMapHookup')" -lt "$(line_of '-> TmgrStartup')" ] ||
  fail "the display area's hookup is out of order"

answered "i" "aDsyNetMgr"
after "i" | grep -E "^tmgr " | grep -q SUSPEND && fail "tmgr is suspended"
echo "PASS"
