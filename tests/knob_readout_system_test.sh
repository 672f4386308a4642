#!/usr/bin/env bash
# The knob readouts on the booted instrument: the test container on a private
# Xvfb hosts a button list, a value display on the upper knob and the two knob
# readouts through the client library and the services server
# (knob_readout_screen_client.py); the client asks this script for the kernel
# shell's values (files query and answer): the grid type's enumerator and the
# main trigger level.
# Usage: knob_readout_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY AXHOST
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 axhost=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork knob_readout
pcSystemSetup "$registry"
unset MVL_COM_TCP

level=0x017100DC   # trigMgr_UImainTriggerLevel (float, volts)

# shellValue NAME: what the shell reads from the instrument for NAME.
shellValue() {
  case $1 in
    dsyMgr_gratType)
      ask "dbmsShowParam 0x001601F0"
      grep -o "value enumerator 0x[0-9a-fA-F]*" <<<"$answer" | head -n 1 ;;
    level)
      ask "isdbGetParam $level, -1, -1, 0"
      sed -n 's/^ParamID = .*, value = \([-+0-9.e]*\)$/\1/p' <<<"$answer" | tail -n 1 ;;
    *) echo "unknown" ;;
  esac
}

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
[ -n "$(shellValue level)" ] || fail "the shell read no trigger level"

pcStart screen /usr/bin/python3 "$(dirname "$0")/knob_readout_screen_client.py" "$axhost" "$work" \
  "$(dirname "$0")/../firmware/paramdb/definition/mvlscope.dbdef"
start=$SECONDS
while ownAlive "$pcPid_screen"; do
  # The host and the services server it started are ended with the test.
  hostPid=$(sed -n 's/^axhost pid \([0-9]*\)$/\1/p' "$work/screen.out")
  [ -n "$hostPid" ] && pcAdopt "$hostPid"
  pcAdopt $(pcServerPids Ostrivel)
  if [ -f "$work/query" ]; then
    name=$(cat "$work/query")
    rm -f "$work/query"
    shellValue "$name" >"$work/answer.tmp"
    mv "$work/answer.tmp" "$work/answer"
  fi
  [ $((SECONDS - start)) -lt 280 ] || { cat "$work/screen.out"; fail "the screen client never ended"; }
  pause 0.2
done
wait "$pcPid_screen"
rc=$?
cat "$work/screen.out"
[ "$rc" = 0 ] || { cat "$work/axhost.out" 2>/dev/null; fail "the screen checks failed"; }
grep -q "^list: fourth of " "$work/screen.out" || fail "the fourth button was never picked"
grep -q "^upper readout: " "$work/screen.out" || fail "the upper readout never showed the level"
grep -q "^upper readout again: " "$work/screen.out" || fail "the upper readout never followed the typed level"
grep -q "^stepped: " "$work/screen.out" || fail "the knob never stepped the level"
noTaskStopped "after the knob steps"
pcEndAll
endBoard
echo "knob readout system test passed"
