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

line_of() {   # line_of TEXT: the number of the first line that is exactly TEXT
  grep -nxF -- "$1" "$out" | head -1 | cut -d: -f1
}

# dsyMgr_format 0x00124070 (DSYytFormat 0xE0004), dsyMgr_trigTState 0x0048C070
# (OFF 0x264004, ON 0x268004).
format="isdbGetParam 0x00124070, -1, -1, 0"
trigT="isdbGetParam 0x0048C070, -1, -1, 0"
syncs="dsySyncingDoneCount"

startBoard
openClientQueue
cat >&3 <<INPUT
i
$syncs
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
sendSet 0x00124070 -1 4 v1
waitFor "$format" "index = -1, value = 0xe0004$" "dsyMgr_format did not become DSYytFormat"
sendSet 0x0048C070 -1 4 v2
waitFor "$trigT" "index = -1, value = 0x264004$" "dsyMgr_trigTState did not become OFF"
# This run can only stamp the display list once the net manager released it.
sendSet 0x0048C070 -1 4 v3
waitFor "$trigT" "index = -1, value = 0x268004$" "dsyMgr_trigTState did not become ON again"
# The power-up run and the two trigger-T sets each reach the display executor.
waitFor "$syncs" "value = ([3-9]|[1-9][0-9]+) " "the display executor did not see three deliveries"
echo "i" >&3
endBoard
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
