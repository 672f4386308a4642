#!/usr/bin/env bash
# Signal path compensation on the booted instrument: calMgr_calibrate := CALrun
# through a client queue of "tmgr" becomes the calibration command, whose consumer
# starts "SPC task"; it ends with the internal status CALpass, calMgr_calibrate
# back at CALidle (the task's DONE recalls the user's set-up and idles the
# request), the channel banks' files on the boot disk and "SPC passed" in the event
# log. A skew-adjustment command reaching the same word is logged and ignored.
# Usage: spc_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork spc-system
out=$work/board.out

internal="dbmsShowParam 0x00074070"      # calMgr_internalCalStatus
calibrate="dbmsShowParam 0x00068070"     # calMgr_calibrate
pass=0x00034004 idle=0x00c88004 calRun=0x00C8C004

# waitLong SECONDS MESSAGE COMMAND...: waitUntil with a longer limit, for a whole
# compensation.
waitLong() {
  local limit=$1 message=$2 start=$SECONDS
  shift 2
  until "$@"; do
    ownAlive $pid || fail "rtboard ended early ($message)"
    [ $((SECONDS - start)) -lt "$limit" ] || fail "$message"
    pause 0.2
  done
}

startBoard
waitUntil "no power-up transaction" answerMatches "tmgrPowerupComplete" "value = 1 "

# The command word as the mapper delivers a skew adjustment: logged, no task.
ask "spcRunCommand 0x401"
waitPrinted "Calibration command 0x401 unknown: ignored"
waitFor "calIsUnderway" "value = 0 " "a skew adjustment started a calibration"

# Hold the compensation at its first channel measurement so that its task can be
# seen: debug switch 8 (the breakpoint) for all threads in channel cal part 1.
ask "vertCalBreakpoint = 0"
ask "spcDbgControl 8, 0xF, 0x8"

openClientQueue
cat >&3 <<INPUT
calRunValue = $calRun
calRunBytes = calloc 1, 4
memcpy calRunBytes, &calRunValue, 4
INPUT
# "tmgr" completes the request's batch only once the compensation is over, so the
# batch is sent here without waiting for it (sendSet would).
clientBatches=$((clientBatches + 1))
cat >&3 <<INPUT
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, 0x00068070, -1, 4, calRunBytes
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT

waitFor "calIsUnderway" "value = 1 " "the compensation did not start"
waitPrinted "CAL BREAK" "the compensation never reached its first channel measurement"
waitFor "i" "SPC task" "no \"SPC task\" in the task list"
# Let it go: the switch off, then every thread waiting at the break released.
ask "spcDbgControl 8, 0, 0"
for n in 1 2 3 4; do ask "vertDbgCalResume"; done
waitLong 300 "the compensation's batch was not completed" clientBatchesComplete

waitUntil "the compensation did not end" answerMatches "calIsUnderway" "value = 0 "
waitFor "$internal" "$pass" "calMgr_internalCalStatus is not CALpass"
waitFor "$calibrate" "$idle" "calMgr_calibrate did not go back to CALidle"
# The boot disk C:\vxBoot is the data root's folder c_vxboot; the channel banks
# 10, 11, 13 and 14 are files of their data size (152 16-bit, 2 32-bit values and
# 51, 50, 52, 51 floats) and 8 bytes of tag and checksum.
for pair in 10:524 11:520 13:528 14:524; do
  bank=${pair%:*} size=${pair#*:}
  file=$(find "$work/data" -ipath "*/c_vxboot/calcons/$bank" | head -n 1)
  [ -n "$file" ] || { ls -R "$work/data" | head -40; fail "no file of bank $bank on the boot disk"; }
  [ "$(stat -c %s "$file")" = "$size" ] || fail "bank $bank's file is not $size bytes"
done
# The event log keeps its entries (nothing printed): its reader walks them.
eventLogHas "SPC passed" || fail "the event log has no \"SPC passed\""

endBoard

grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "signal path compensation system test passed"
