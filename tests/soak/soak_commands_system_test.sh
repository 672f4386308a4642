#!/usr/bin/env bash
# The soak's commands are valid: every set and query the settings soak makes from
# the command tables and the definition (one of each row, with seeded arguments)
# is sent alone to the booted instrument, and none is refused as a command error
# (100-199) or answered with an event the instrument does not define; afterwards
# every task is still running.
# Usage: soak_commands_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
seed=${MVL_SOAK_SEED:-$(( (RANDOM << 15 | RANDOM) % 1000000 ))}
. "$(dirname "$0")/../system_test_lib.sh"
systemTestWork soak-commands
failWhere="seed $seed"
/usr/bin/python3 "$(dirname "$0")/settings_soak.py" --check-tables --seed "$seed" \
  --rtboard "$rtboard" --firmware "$firmware" --startup-dir "$startup" \
  --work "$work/soak" --failure-file "$work/failure.txt" ||
  { tail -n 200 "$work/soak/board.out" 2>/dev/null; fail "a command the soak makes was refused"; }
echo "PASS: seed $seed"
