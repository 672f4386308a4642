#!/usr/bin/env bash
# The activation counts of the booted instrument follow what a client switches:
# math 1 = "CH2", measurement 3 (rise on MATH1), measurement 5 (gain with both
# sources on channel 3) and channel 2 switched on and off through a client queue
# of "tmgr". After each step every row's count and activation state in the dump
# of dumpCurrentandCkptResource equals what python3 counts from the switches alone:
# a row is held once by its own display and once by every active user reading it
# (a measurement once per source), and a user is active while its row is held.
# Usage: resource_counts_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork resource-counts-system

out=$work/board.out
startBoard
waitFor "tmgrPowerupComplete" "value = 1 " "the power-up transaction did not complete"
openClientQueue
# A count the verification has to correct is logged.
ask "wfmMgrResourceVerifyLog = 1"

# Math 1's expression "CH2" (a string record: the count, then the characters).
printf '%s\n' "w = 0x0032484300000003" "s = calloc 1, 132" "memcpy s, &w, 8" >&3
sendSet 0x01658068 0 132 s
put() { printf '%s\n' "v$1 = $2" "p$1 = calloc 1, 4" "memcpy p$1, &v$1, 4" >&3; }
put On 0x00268004
put Off 0x00264004
put Ch2 0x0044C004
put Ch3 0x00450004
put Math1 0x00484004
put Rise 0x0025C084
put Gain 0x006F0084
put None 0x006D4084
sendSet 0x0042C070 3 4 pMath1   # measMgr_source1[3] = WFMmath1
sendSet 0x00778270 3 4 pRise    # measMgr_type[3] = MEASrise
sendSet 0x00778270 5 4 pGain    # measMgr_type[5] = MEASgain
sendSet 0x0042C070 5 4 pCh3     # measMgr_source1[5] = WFMch3
sendSet 0x00430070 5 4 pCh3     # measMgr_source2[5] = WFMch3

# What the test switched: waveform displays (CH1..4, MATH1..4, REF1..4) and
# measurement displays 1-8; channel 1 is on from the factory.
wfm=(1 0 0 0 0 0 0 0 0 0 0 0)
meas=(0 0 0 0 0 0 0 0 0)

# expected: "LABEL count state" per row, counted from the switches alone.
expected() {
  python3 - "${wfm[*]}" "${meas[*]}" <<'PY'
import sys
wfm = [int(v) for v in sys.argv[1].split()]
meas = [int(v) for v in sys.argv[2].split()]
labels = [f"CH{i}" for i in range(1, 5)] + [f"Math{i}" for i in range(1, 5)] + \
         [f"Ref{i}" for i in range(1, 5)] + [f"Meas{i}" for i in range(1, 9)] + ["Hist1"]
own = wfm + meas[1:] + [0]
# users: row of the user -> rows it reads, once per source
reads = {4: [1], 11 + 3: [4], 11 + 5: [2, 2]}
active = [o == 1 for o in own]
changed = True
while changed:
    changed = False
    for user, rows in reads.items():
        if active[user]:
            for r in rows:
                if not active[r]:
                    active[r] = changed = True
for row, label in enumerate(labels):
    count = own[row] + sum(rows.count(row) for user, rows in reads.items() if active[user])
    print(label, count, 1 if count else 0)
PY
}
# reported: the same from the working table of the dump.
reported() {
  ask "dumpCurrentandCkptResource"
  awk '/\tNew State/ { fresh = 1 } /\tCheck Point State/ { fresh = 0 }
    fresh { for (i = 1; i <= NF; ++i) if ($i ~ /^(CH|Math|Ref|Meas|Hist)[1-8]$/) break
      if (i <= NF && !seen[$i]++) print $i, $(NF - 1), $NF }' <<<"$answer"
}
check() {
  local want got
  want=$(expected) got=$(reported)
  [ "$want" = "$got" ] || fail "after $1: the instrument reports
$got
counted from the switches
$want"
}

check "power-up"
sendSet 0x003C8070 4 4 pOn; wfm[4]=1; check "math 1 on"
sendSet 0x00998070 3 4 pOn; meas[3]=1; check "measurement 3 on (reads math 1)"
sendSet 0x00998070 5 4 pOn; meas[5]=1; check "measurement 5 on (both sources on channel 3)"
sendSet 0x003C8070 1 4 pOn; wfm[1]=1; check "channel 2 on"
sendSet 0x003C8070 4 4 pOff; wfm[4]=0; check "math 1 off (measurement 3 still reads it)"
sendSet 0x00998070 3 4 pOff; meas[3]=0; check "measurement 3 off"
sendSet 0x00998070 5 4 pOff; meas[5]=0; check "measurement 5 off"
sendSet 0x003C8070 1 4 pOff; wfm[1]=0; check "channel 2 off"
sendSet 0x003C8070 4 4 pOn; wfm[4]=1; check "math 1 on again"
sendSet 0x003C8070 4 4 pOff; wfm[4]=0; check "math 1 off again"

noTaskStopped "after the switching"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "Resource Account Correction" "$out" && fail "the counts needed correcting"
echo "resource counts system test passed"
