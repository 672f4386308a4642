#!/usr/bin/env bash
# The trigger source's time skew on the booted instrument, as a remote user sees it
# in channel 1's record against the board's input (trigger_skew_client.py says what
# is compared): the record moves by the skew difference of the sources and of the
# source channel's gain ranges.
# Usage: trigger_source_skew_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork trigger-source-skew
gpibPort

sessionBoot
/usr/bin/python3 "$(dirname "$0")/trigger_skew_client.py" "$MVL_GPIB_PORT" >"$work/skew.out" 2>&1
status=$?
cat "$work/skew.out"
[ $status -eq 0 ] || fail "the record does not move by the sources' skews (see the FAIL lines)"
noTaskStopped "after the sequences"
sessionEnd
echo "trigger source skew system test passed"
