#!/usr/bin/env bash
# The repair console on the booted instrument, its console on a pseudo-terminal
# (repair_console_system_test.py): the menus, the register area with a DAC data bit
# stuck through the board's back door and freed again, the event log, the phase
# calibration and the NVRAM test from the test monitor, and the persistent values
# and the event log after a restart.
# Usage: repair_console_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork repair_console
gpibPort
/usr/bin/python3 "$(dirname "$0")/repair_console_system_test.py" "$rtboard" "$firmware" "$startup" "$work" \
  "$MVL_GPIB_PORT" || fail "the repair console system test failed"
