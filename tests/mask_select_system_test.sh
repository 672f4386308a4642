#!/usr/bin/env bash
# Boots rtboard with the real start-up script and selects a standard mask through a
# client queue of "tmgr": the selection commits and its segments load (OC1: four,
# six and four vertices). The user mask then goes to a file on the instrument's
# disk and comes back through the command-file task: the recall command returns
# to DONE with status 0.
# Usage: mask_select_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork mask-select-system
out=$work/boot.out

# mask_selection 0x0179C2F0 (MASKOC1 0x7FC084), mask_numOfPtsInSegment 0x01788050,
# mask_fileName 0x017D00E8, mask_save 0x01794070, mask_recall 0x01790070 (START
# 0x2B4004, DONE 0xB8004), mask_recallError 0x01BBC050.
selection="isdbGetParam 0x0179C2F0, -1, -1, 0"
seg2="isdbGetParam 0x01788050, 1, 1, 0"
recall="isdbGetParam 0x01790070, -1, -1, 0"
status="isdbGetParam 0x01BBC050, -1, -1, 0"
save="isdbGetParam 0x01794070, -1, -1, 0"

startBoard
openClientQueue
cat >&3 <<'INPUT'
oc1 = 0x7FC084
v1 = calloc 1, 8
memcpy v1, &oc1, 4
start = 0x2B4004
v2 = calloc 1, 8
memcpy v2, &start, 4
name = calloc 1, 132
sprintf name, "%c%c%c%c%s", 12, 0, 0, 0, "C:\\USER.MSK"
INPUT
sendSet 0x0179C2F0 -1 4 v1
waitFor "$selection" "value = 0x7fc084$" "mask_selection did not become MASKOC1"
waitFor "$seg2" "value = 6$" "the second segment of OC1 did not load six vertices"

sendSet 0x017D00E8 -1 132 name
sendSet 0x01794070 -1 4 v2
# mask_save reads DONE before the save too: the file tells that it ran.
saved=""
for _ in $(seq 1 300); do
  saved=$(find "$work/data" -type f -iname "USER.MSK")
  [ -n "$saved" ] && grep -q ":MASK:AUTOSET:STANDARD" "$saved" && break
  pause 0.2
done
[ -n "$saved" ] || fail "no USER.MSK on the instrument's disk"
waitFor "$save" "value = 0xb8004$" "the save did not complete"
grep -q ":MASK:AUTOSET:STANDARD" "$saved" || fail "the file lacks its last command"

# The recall's status reads 0 before the run too: a status of 1 first shows that
# the completion really arrived.
cat >&3 <<'INPUT'
st1 = 1
v3 = calloc 1, 8
memcpy v3, &st1, 2
INPUT
sendSet 0x01BBC050 -1 2 v3
waitFor "$status" "value = 1$" "mask_recallError did not take 1"
sendSet 0x01790070 -1 4 v2
waitFor "$status" "value = 0$" "the recall's status did not come back as 0"
waitFor "$recall" "value = 0xb8004$" "the recall did not come back to DONE"
echo "$status" >&3

# A file with a header the mask recall commands lack stops at it: status 113 and
# the parser's failure line with the file's text; a missing file gives 256.
printf ':MASK:USER:AMP 1;:MASK:USER:NOSUCH 2\n' > "$(dirname "$saved")/BAD.MSK"
cat >&3 <<'INPUT'
bad = calloc 1, 132
sprintf bad, "%c%c%c%c%s", 10, 0, 0, 0, "C:\\BAD.MSK"
gone = calloc 1, 132
sprintf gone, "%c%c%c%c%s", 11, 0, 0, 0, "C:\\GONE.MSK"
INPUT
sendSet 0x017D00E8 -1 132 bad
sendSet 0x01790070 -1 4 v2
waitFor "$status" "value = 113$" "a bad header did not give status 113"
waitFor "$recall" "value = 0xb8004$" "the bad file's recall did not come back to DONE"
grep -a -q "GPIB Parser Error! 113, Undefined header; .*:MASK:USER:NOSUCH" "$out" ||
  fail "no parser failure line for the bad file"
sendSet 0x017D00E8 -1 132 gone
sendSet 0x01790070 -1 4 v2
waitFor "$status" "value = 256$" "a missing file did not give status 256"
waitFor "$recall" "value = 0xb8004$" "the missing file's recall did not come back to DONE"
echo "i" >&3
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
after "i" | grep -E "^tmgr " | grep -q SUSPEND && fail "tmgr is suspended"
echo "PASS"
