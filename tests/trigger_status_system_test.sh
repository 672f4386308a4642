#!/usr/bin/env bash
# Boots rtboard with the real start-up script and drives the trigger status side from
# the shell: the auxiliary output's gate frozen and thawed, the short auto-trigger
# timer's bytes, an unknown status type, the period of channel 1 measured after the
# board's back door set it, and acquisitions that keep completing with the auto
# trigger on while channel 1 never triggers, and stop while it is off.
# Usage: trigger_status_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-status-system
out=$work/board.out

num() {
  ask "$1"
  sed -n 's/^value = \([-+0-9.eE]*\).*/\1/p' <<<"$answer" | head -n 1
}
reads() {
  ask "raxDbgRead \"$1\""
  sed -n 's/.*: {\([0-9]*\) .*/\1/p' <<<"$answer" | head -n 1
}
expectRead() {
  local v
  v=$(reads "$1")
  [ "$v" = "$2" ] || fail "$1 reads '$v', not $2 ($answer)"
}
advanced() { [ "$(num "$1")" -ge $(($2 + $3)) ]; }

startBoard
waitFor "getAcqTransactionId" "value = "

expectRead "IIC/AuxGate" 1
ask "freezeAuxTrigOut"
expectRead "IIC/AuxGate" 0
ask "thawAuxTrigOut"
expectRead "IIC/AuxGate" 1

# 1 ms is 31250 units of 32 ns: 0x12, 0x7A, 0, 0, 0.
ask "setGtlIIshortAutoTimer 1e-3"
expectRead "GTL/SHAUTOCNTR[0]" 18
expectRead "GTL/SHAUTOCNTR[1]" 122
expectRead "GTL/SHAUTOCNTR[2]" 0

[ "$(num "readTrigStatus 10")" = 0 ] || fail "readTrigStatus 10: $answer"

# Channel 1 at 2.5 us: the delta counter gives it back within a 3.2 ns clock.
ask "triggerStatusSimSetPeriod 0, 2.5e-6"
ask "useDoPeriod 0x448004"
period=$(sed -n 's/^useDoPeriod:  period is \([-+0-9.eE]*\).*/\1/p' <<<"$answer" | head -n 1)
[ -n "$period" ] || fail "useDoPeriod printed no period ($answer)"
awk -v p="$period" 'BEGIN { d = p - 2.5e-6; exit !(d < 3.2e-9 && d > -3.2e-9) }' ||
  fail "useDoPeriod measured $period, not 2.5e-6"
grep -q "useDoPeriod:  freq is" <<<"$answer" || fail "useDoPeriod printed no frequency ($answer)"

# Channel 1 never triggers, auto trigger on: acquisitions keep completing.
ask "triggerStatusSimSilence 0, 1"
ask "setAutoTrigger 0x268004"
expectRead "GTL/AUTOTRIGEN" 1
frames=$(num demuxAcqSimFramesAcquired)
waitUntil "no acquisitions completed with the auto trigger on" advanced demuxAcqSimFramesAcquired "$frames" 3

# Auto trigger off: the armed frame waits for a trigger that never comes (a frame
# already completing may still land); on again, the frames complete on the auto timer.
ask "setAutoTrigger 0"
expectRead "GTL/AUTOTRIGEN" 0
pause 0.3
frames=$(num demuxAcqSimFramesAcquired)
pause 0.5
[ "$(num demuxAcqSimFramesAcquired)" = "$frames" ] || fail "acquisitions completed with the auto trigger off"
ask "setAutoTrigger 0x268004"
expectRead "GTL/AUTOTRIGEN" 1
waitUntil "no acquisitions completed with the auto trigger on again" advanced demuxAcqSimFramesAcquired "$frames" 3
ask "triggerStatusSimReset"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "trigger status system test passed"
