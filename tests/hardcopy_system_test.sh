#!/usr/bin/env bash
# Boots rtboard with the real start-up script and drives the hardcopy toggle
# through a client queue of "tmgr": the display answers an export start with
# HARDCOPYready; once the display has finished a hardcopy
# (DONE committed), a client's READY keeps DONE, so the display's trace map never
# sees READY arrive in the DONE state (where it stops the mapping run), and "tmgr"
# goes on taking transactions.
# Usage: hardcopy_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork hardcopy-system
out=$work/boot.out

# hardcopyMgr_toggle 0x0171C170 (HARDCOPYexportStart 0x1714004, DONE 0xB8004,
# HARDCOPYready 0xC2C004); dsyMgr_trigTState 0x0048C070 (OFF 0x264004, ON 0x268004).
toggle="isdbGetParam 0x0171C170, -1, -1, 0"
trigT="isdbGetParam 0x0048C070, -1, -1, 0"

startBoard
openClientQueue
cat >&3 <<INPUT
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
sendSet 0x0171C170 -1 4 v1
# The display answers the start with HARDCOPYready on its immediate queue.
waitFor "$toggle" "index = -1, value = 0xc2c004$" "the display did not answer HARDCOPYexportStart with HARDCOPYready"
sendSet 0x0171C170 -1 4 v2
waitFor "$toggle" "index = -1, value = 0xb8004$" "the toggle did not take DONE"
sendSet 0x0171C170 -1 4 v3
# The next batch commits only after the READY one has been applied and mapped.
sendSet 0x0048C070 -1 4 v4
waitFor "$trigT" "index = -1, value = 0x264004$" "tmgr took no transaction after the READY"
echo "$toggle" >&3
echo "i" >&3
endBoard
after "$toggle" | grep -qE "index = -1, value = 0xb8004$" || fail "READY replaced DONE"
grep -q "going ready in done state" "$out" && fail "the trace map saw READY in the DONE state"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
after "i" | grep -E "^tmgr " | grep -q SUSPEND && fail "tmgr is suspended"
echo "PASS"
