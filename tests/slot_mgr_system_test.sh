#!/usr/bin/env bash
# The slot manager on a booted instrument: the start-up script creates the one
# "Slot_Control" after the waveform memory, publishes its queue, and it is still
# there 100 and 600 ticks later, serving the acquisitions, without having stopped
# or logged a cancellation, kill or deletion fault. The acquisition executor's
# first batch makes the slot of channel 1 (on from the factory), which the display
# executor then reads (each read's consistent set comes and goes), and no slot has
# logged.
# Usage: slot_mgr_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork slot-mgr-system
out=$work/slot-mgr.out

startBoard
cat >&3 <<'INPUT'
taskNameToId "Slot_Control"
taskNameToId "Slot"
slotMgr_env_mq
i
INPUT
# The power-up transaction runs after the script: the acquisition executor's first
# batch, which Slot_Control serves, may come after the shell's first lines. The two
# later listings count from the slot it made.
waitFor 'taskNameToId "Slot"' "^value = [1-9]" "no slot of channel 1 after the acquisition executor's first batch"
printf '%s\n' "taskDelay 100" i >&3
ask acqEngineStartCount
before=$(sed -n 's/.*value = \([0-9]*\).*/\1/p' <<<"$answer" | head -n 1)
printf '%s\n' "taskDelay 600" i >&3
ask acqEngineStartCount
later=$(sed -n 's/.*value = \([0-9]*\).*/\1/p' <<<"$answer" | head -n 1)
endBoard

grep -q "wfmMemInit: ERROR" "$out" && fail "the waveform memory did not start"
answered "slotMgrStart" "value = 0"
# The start-up line comes after the waveform memory and before the store's startup.
order=$(grep -n -e "^-> wfmMemInit" -e "^-> registerMemPartitionSizes" -e "^-> slotMgrStart" -e "^-> TmgrStartup" "$out" | cut -d' ' -f2 | tr '\n' ' ')
[ "$order" = "wfmMemInit registerMemPartitionSizes slotMgrStart TmgrStartup " ] || fail "start-up order: $order"

tid=$(value 'taskNameToId "Slot_Control"')
case "$tid" in
  "value = -1 "*|"") fail "no Slot_Control task: $tid" ;;
esac
queue=$(value "slotMgr_env_mq")
case "$queue" in
  "value = 0 "*|"") fail "slotMgr_env_mq is not published: $queue" ;;
esac

# Each listing shows exactly one Slot_Control, waiting on its queue or serving the
# acquisition executor's writes (it grants every acquisition, so it may be busy at
# any time); it keeps serving: acquisitions go on between the two later listings.
listings=$(awk '$1 == "Slot_Control" { print $5 }' "$out" | tr '\n' ' ')
[ "$(echo $listings | wc -w)" = 3 ] || fail "Slot_Control in the listings: '$listings'"
for state in $listings; do
  case "$state" in PEND|READY) ;; *) fail "Slot_Control in the listings: '$listings'" ;; esac
done
[ -n "$before" ] && [ -n "$later" ] && [ "$later" -gt "$before" ] ||
  fail "no acquisition between the later listings (acqEngineStartCount $before -> $later)"

for text in "Slot_Control:" "Error during" "process not created" " Slot -1 " "Assertion failed" \
    "Slot:" "ReadSlot:" "WriteSlot:" "WriteSlotDone:" "UpdateTimestampSlot:" "DeleteSlot:" "KillSlot:" \
    "WriteSlotGrant:" "consistentSet:" "SlotKilled:" "Slo_Delete:" "Slot_Delete" "DeleteSlot:"; do
  grep -qF -- "$text" "$out" && fail "logged: $text"
done
echo PASS
