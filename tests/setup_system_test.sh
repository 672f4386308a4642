#!/usr/bin/env bash
# Set-ups saved on the booted instrument: a save to each of the eleven slots sent
# from the shell through a client queue of "tmgr" makes the slot "User" (slot 3's
# label; every slot's state) and writes its file, slots 0 to 8 on the NVRAM disk
# beside the current values and a full event log, 9 and 10 on the boot disk; after
# an orderly stop and a new boot on the same data root every slot is still "User".
# Usage: setup_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork setup-system
# The label of slot 3 (setupMgr_setupLabels element 2) and the state of slot k
# (setupMgr_status element k; SETUPuser 0x2b0004, SETUPfactory 0x2a8004).
label3="isdbGetParam 0x00490068, 2, 2, 0"
state() { echo "isdbGetParam 0x00508070, $1, $1, 0"; }
# The slot codes, slot 0 to slot 10, and their files.
codes=(0x00A38004 0x00280004 0x00288004 0x0028C004 0x00290004 0x00294004 0x00298004
       0x0029C004 0x002A0004 0x002A4004 0x00284004)

# First boot: setupMgr_save (0x00504070) = each slot's code through a client queue.
out=$work/first.out
startBoard
echo "$label3" >&3
echo "$(state 3)" >&3
# A full event log takes its largest room on the NVRAM disk (75 entries).
for k in $(seq 1 75); do echo "EveLogAddEntry EventLoggerPtr, 1, $k, \"filler entry $k\"" >&3; done
openClientQueue
printf '%s\n' "slot = 0" "value = calloc 1, 8" >&3
for k in "${!codes[@]}"; do
  printf '%s\n' "slot = ${codes[$k]}" "memcpy value, &slot, 4" >&3
  sendSet 0x00504070 -1 4 value
  waitFor "$(state "$k")" "value = 0x2b0004" "the save did not make slot $k's state SETUPuser"
done
waitFor "$label3" "^  User$" "the save did not label slot 3 \"User\""
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "^  Factory$" "$out" || fail "slot 3 was not labelled \"Factory\" from the factory"
grep -q "cannot write" "$out" && fail "a slot file could not be written"
[ "$(stat -c %s "$work/data/nvram/EVENTLOG.DAT")" = $((7 + 88 * 75)) ] || fail "the event log is not full"
# Every slot file is whole, in its place: the same size as the others, none lost for room.
size=$(stat -c %s "$work/data/nvram/Qrs1.DBS" 2>/dev/null) || fail "no file of slot 1 on the NVRAM disk"
[ "$size" -gt 256 ] || fail "slot 1's file holds $size bytes"
for k in "${!codes[@]}"; do
  folder=nvram
  [ "$k" -ge 9 ] && folder=c_vxboot
  [ "$(stat -c %s "$work/data/$folder/Qrs$k.DBS" 2>/dev/null)" = "$size" ] ||
    fail "the file of slot $k is missing from $folder or not $size bytes"
done
[ -s "$work/data/nvram/Qrs5100.CVN" ] || fail "the current values are not on the NVRAM disk"

# Second boot on the same data root.
out=$work/second.out
states=()
for k in "${!codes[@]}"; do states+=("$(state "$k")"); done
bootAfterPowerup "$label3" "${states[@]}"
grep -q "Assertion failed" "$out" && fail "an assertion failed after the restart"
after "$label3" | grep -q "^  User$" || fail "slot 3's label is not \"User\" after the restart"
for k in "${!codes[@]}"; do
  after "$(state "$k")" | grep -q "value = 0x2b0004" || fail "slot $k's state is not SETUPuser after the restart"
done
echo "set-up system test passed"
