#!/usr/bin/env bash
# The value display on the booted instrument: the test container on a private
# Xvfb hosts a value display bound to the main trigger level through the client
# library and the services server (value_display_screen_client.py). Typing 0.5
# and Enter, one click on the increment arrow (a coarse step of 20 mV at the
# default 100 mV/div) and 0.8 through the key pad each set the level, which the
# kernel shell reads back from the instrument.
# Usage: value_display_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY AXHOST
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 axhost=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork value_display
pcSystemSetup "$registry"
unset MVL_COM_TCP

level=0x017100DC   # trigMgr_UImainTriggerLevel (float, volts)

# shownLevel: the level as the shell reads it from the instrument.
shownLevel() {
  ask "isdbGetParam $level, -1, -1, 0"
  sed -n 's/^ParamID = .*, value = \([-+0-9.e]*\)$/\1/p' <<<"$answer" | tail -n 1
}
# near A B: the two numbers agree to a microvolt.
near() { python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) < 1e-6 else 1)" 2>/dev/null; }

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
[ -n "$(shownLevel)" ] || fail "the shell read no trigger level"

pcStart screen /usr/bin/python3 "$(dirname "$0")/value_display_screen_client.py" "$axhost" "$work"
start=$SECONDS
while ownAlive "$pcPid_screen"; do
  hostPid=$(sed -n 's/^axhost pid \([0-9]*\)$/\1/p' "$work/screen.out")
  [ -n "$hostPid" ] && pcAdopt "$hostPid"
  pcAdopt $(pcServerPids Ostrivel)
  # Each level the client waits for, once the instrument holds it.
  for want in $(sed -n 's/^await \(.*\)$/\1/p' "$work/screen.out"); do
    [ -e "$work/ack-$want" ] && continue
    got=$(shownLevel)
    near "$got" "$want" && { echo "instrument level $got"; touch "$work/ack-$want"; }
  done
  [ $((SECONDS - start)) -lt 280 ] || { cat "$work/screen.out"; fail "the screen client never ended"; }
  pause 0.2
done
wait "$pcPid_screen"
rc=$?
cat "$work/screen.out"
[ "$rc" = 0 ] || { cat "$work/axhost.out" 2>/dev/null; fail "the screen checks failed"; }
for want in 0.5 0.52 0.8; do
  [ -e "$work/ack-$want" ] || fail "the instrument never held $want"
done
near "$(shownLevel)" 0.8 || fail "the level did not stay at 0.8"
noTaskStopped "after the value display's changes"
pcEndAll
endBoard
echo "value display system test passed"
