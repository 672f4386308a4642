#!/usr/bin/env bash
# What a remote controller sees on the GPIB port of a booted board with a fresh
# data root, byte for byte over a plain socket: empty and indefinite blocks with
# their terminators, the empty password refused, and the error classes of a curve
# command without data, an unknown keyword and a header that starts with a digit.
# Usage: remote_door_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork remote_door
gpibPort

sessionBoot
/usr/bin/python3 "$(dirname "$0")/remote_door_client.py" "$MVL_GPIB_PORT" >"$work/door.out" 2>&1 ||
  { cat "$work/door.out"; fail "the controller's table did not hold"; }
cat "$work/door.out"
noTaskStopped "a task stopped during the session"
sessionEnd
echo "remote door system test passed"
