#!/usr/bin/env bash
# The settings soak on the booted instrument (settings_soak.py: random valid sets,
# queries, *RST, Run/Stop, alone and in compound messages, with the instrument's
# checks every few messages), then the board booted again on the soak's data root
# as a user would, its shell's task list showing no task suspended.
# Usage: settings_soak_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
# Settings (environment):
#   MVL_SOAK_SECONDS  how long the soak sends (60; scripts/stress_tests.sh: 600)
#   MVL_SOAK_SEED     the soak's seed (random; a failure names it)
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
seconds=${MVL_SOAK_SECONDS:-60}
seed=${MVL_SOAK_SEED:-$(( (RANDOM << 15 | RANDOM) % 1000000 ))}
for n in "$seconds" "$seed"; do
  [[ $n =~ ^[0-9]+$ ]] || { echo "FAIL: settings must be whole numbers: $n"; exit 1; }
done
. "$(dirname "$0")/../system_test_lib.sh"
systemTestWork settings-soak
failWhere="seed $seed"

# A failure's file of the last messages is kept beside the test folder, which goes.
/usr/bin/python3 "$(dirname "$0")/settings_soak.py" --seed "$seed" --seconds "$seconds" \
  --rtboard "$rtboard" --firmware "$firmware" --startup-dir "$startup" \
  --work "$work/soak" --data-root "$work/data" --failure-file "$tmp/soak-failure-$seed.txt" ||
  { cat "$work/soak/board.out" 2>/dev/null | tail -n 200; fail "the soak found a fault (replay: $tmp/soak-failure-$seed.txt)"; }
rm -f "$tmp/soak-failure-$seed.txt"

# The same data root booted again, the task list asked through a pipe.
out=$work/again.out
printf 'i\n' | "$rtboard" $(boot) >"$out" 2>&1 || fail "rtboard on the soak's data root ended with status $?"
grep -q "^ *NAME " "$out" || fail "no task list after booting the soak's data root"
stopped=$(awk '$1 != "NAME" && $NF ~ /^(SUSPEND|[A-Z]+\+S)$/' "$out")
[ -z "$stopped" ] || fail "booted on the soak's data root, a task is stopped:"$'\n'"$stopped"
echo "PASS: seed $seed, $seconds s"
