#!/usr/bin/env bash
# The enumeration buttons on the booted instrument: the test container on a
# private Xvfb hosts a toggle on dsyMgr_dateTimeState, three select buttons and
# an enumeration control on dsyMgr_gratType through the client library and the
# services server (enum_buttons_screen_client.py); the client asks this script
# for the kernel shell's value after each click (files query and answer).
# Usage: enum_buttons_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY AXHOST
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 axhost=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork enum_buttons
pcSystemSetup "$registry"
unset MVL_COM_TCP

# enumOf NAME: the enumerator the shell shows for the scalar parameter NAME.
enumOf() {
  local id
  case $1 in
    dsyMgr_dateTimeState) id=0x00118070 ;;
    dsyMgr_gratType) id=0x001601F0 ;;
    *) echo "unknown"; return ;;
  esac
  ask "dbmsShowParam $id"
  grep -o "value enumerator 0x[0-9a-fA-F]*" <<<"$answer" | head -n 1
}

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
[ "$(enumOf dsyMgr_dateTimeState)" = "value enumerator 0x00268004" ] || fail "the clock display is not ON: $answer"

pcStart screen /usr/bin/python3 "$(dirname "$0")/enum_buttons_screen_client.py" "$axhost" "$work" \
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
    enumOf "$name" >"$work/answer.tmp"
    mv "$work/answer.tmp" "$work/answer"
  fi
  [ $((SECONDS - start)) -lt 270 ] || { cat "$work/screen.out"; fail "the screen client never ended"; }
  pause 0.2
done
wait "$pcPid_screen"
rc=$?
cat "$work/screen.out"
[ "$rc" = 0 ] || { cat "$work/axhost.out" 2>/dev/null; fail "the screen checks failed"; }
grep -qx "toggle: Off released" "$work/screen.out" || fail "the toggle never came back to Off"
grep -q "^picked: GRATcrossHair " "$work/screen.out" || fail "the third select button was never picked"
[ "$(enumOf dsyMgr_gratType)" = "value enumerator 0x00134004" ] || fail "the grid type is not GRATcrossHair: $answer"
noTaskStopped "after the clicks"
pcEndAll
endBoard
echo "enumeration buttons system test passed"
