#!/usr/bin/env bash
# The autoset's hold on the acquisitions (acqMgr_lockAcquisitions, set through a
# client queue of "tmgr" as the Autoset task sets it) against the set-up commands a
# remote user may send while an autoset runs. *RST and *RCL recall a set-up (the
# factory's first): the acquisitions stay locked, so nothing but the holder acquires
# (the count stands still) and a calibration acquisition of channel 1's sine
# reads it whole. A set-up saved while locked does not lock the acquisitions
# when it is recalled after the hold was released.
# Usage: autoset_lock_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork autoset_lock
sessionBoot

dbmsTrue=0x8b4004 dbmsFalse=0x8b0004
lockValue() {   # $v := acqMgr_lockAcquisitions
  ask "isdbGetParam 0x009B0070, -1, -1, 0"
  v=$(sed -n 's/.*value = \(0x[0-9a-f]*\)$/\1/p' <<<"$answer" | head -n 1)
  [ -n "$v" ] || fail "no value for the acquisition lock: $answer"
}
# The count of acquisitions stands still for a second.
standsStill() {
  local first second
  first=$(sessionAcqCount)
  pause 1
  second=$(sessionAcqCount)
  [ "$first" = "$second" ] || fail "$1: the acquisitions went on ($first, then $second)"
}
# A calibration acquisition of channel 1 (the autoset's minimum/maximum one) ends
# well and sees the sine on both sides of its offset.
swingRead() {
  ask "testAcqPeakToPeak 0"
  read -r lo hi status < <(sed -n 's/^Chan(0) min = \([-0-9.e+]*\), max=\([-0-9.e+]*\),  status=\([0-9]*\)$/\1 \2 \3/p' <<<"$answer")
  [ "${status:-}" = 0 ] || fail "$1: the calibration acquisition gave: $answer"
  awk -v lo="$lo" -v hi="$hi" 'BEGIN { exit !(lo < 0 && hi > 0) }' ||
    fail "$1: the calibration acquisition read $lo to $hi V, not the sine's swing"
}

# 1 V peak, 1 kHz, on channel 1.
ask "boardSignal 0, 0, 1000, 0, 1000000000, 0, 0, 0, 0"
openClientQueue
printf '%s\n' "lockOn = $dbmsTrue" "lockOnBytes = calloc 1, 4" "memcpy lockOnBytes, &lockOn, 4" \
  "lockOff = $dbmsFalse" "lockOffBytes = calloc 1, 4" "memcpy lockOffBytes, &lockOff, 4" >&3
sessionRun setup w:':SELect:CH1 ON;:CH1:SCAle 1;:CH1:POSition 0;:CH1:OFFSet 0' q:'*OPC?'
sessionAcqWait 1 "the acquisitions do not run before the lock"

sendSet 0x009B0070 -1 4 lockOnBytes
lockValue
[ "$v" = "$dbmsTrue" ] || fail "the lock reads $v once set"
standsStill "locked"

for command in '*RST' ':FACtory' '*RCL 0'; do
  failWhere="after $command"
  sessionRun reset w:"$command" w:':SELect:CH1 ON;:CH1:SCAle 1;:CH1:POSition 0;:CH1:OFFSet 0' q:'*OPC?'
  lockValue
  [ "$v" = "$dbmsTrue" ] || fail "the set-up recall unlocked the acquisitions ($v)"
  standsStill "locked"
  swingRead "locked"
  printed "stays empty" && fail "a calibration transfer found its data port empty"
done

# A set-up saved while locked, recalled once the hold is released.
failWhere="the set-up saved while locked"
sessionRun save w:'*SAV 3' q:'*OPC?'
sendSet 0x009B0070 -1 4 lockOffBytes
sessionAcqWait 2 "the acquisitions do not run once the lock is released"
sessionRun recall w:'*RCL 3' q:'*OPC?'
lockValue
[ "$v" = "$dbmsFalse" ] || fail "the recalled set-up locked the acquisitions ($v)"
sessionAcqWait 2 "the acquisitions do not run after the recall"
failWhere=""

sessionWhole "after the recalls"
sessionEnd
echo "PASS (locked through *RST, :FACtory and *RCL; a set-up saved locked recalls unlocked)"
