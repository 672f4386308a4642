#!/usr/bin/env bash
# The drop-down widgets on the booted instrument: the test container on a
# private Xvfb hosts an enumeration drop-down bound to dsyMgr_gratType through
# the client library and the services server; a click on the list's third row
# and then space, Down and Enter set the graticule, which the kernel shell's
# dbmsShowParam shows as the third and then the fourth offered enumerator; a
# simple drop-down filled by its host picks "B" (drop_down_widgets_screen_client.py).
# Usage: drop_down_widgets_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY AXHOST
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 axhost=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork drop_down_widgets
pcSystemSetup "$registry"
unset MVL_COM_TCP

grat=0x001601F0   # dsyMgr_gratType
# The enumerator the shell shows for the graticule.
gratValue() { ask "dbmsShowParam $grat"; grep -o "value enumerator 0x[0-9a-fA-F]*" <<<"$answer" | head -n 1; }

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
ask "dbmsShowParam $grat"
echo "$answer"
before=$(gratValue)
[ -n "$before" ] || fail "dbmsShowParam showed no enumerator: $answer"

pcStart screen /usr/bin/python3 "$(dirname "$0")/drop_down_widgets_screen_client.py" "$axhost" "$work"
start=$SECONDS
while ownAlive "$pcPid_screen"; do
  hostPid=$(sed -n 's/^axhost pid \([0-9]*\)$/\1/p' "$work/screen.out")
  [ -n "$hostPid" ] && pcAdopt "$hostPid"
  pcAdopt $(pcServerPids Ostrivel)
  [ $((SECONDS - start)) -lt 250 ] || { cat "$work/screen.out"; fail "the screen client never ended"; }
  pause 0.2
done
wait "$pcPid_screen"
rc=$?
cat "$work/screen.out"
[ "$rc" = 0 ] || { cat "$work/axhost.out" 2>/dev/null; fail "the screen checks failed"; }
grep -q "^picked: 2 " "$work/screen.out" || fail "no pick of the third row"
grep -q "^keyed: 3 " "$work/screen.out" || fail "no pick from the keyboard"
grep -qx "simple: SelChange 1" "$work/screen.out" || fail "no SelChange 1"
# The container logs the event of dispatch id 1 (ChangeEnumIndex) as ChangeValue.
grep -q "host event 100 ChangeValue 2" "$work/axhost.out" || fail "the log shows no ChangeEnumIndex(2)"
grep -q "host event 101 ChangeValue 1" "$work/axhost.out" || fail "the log shows no SelChange(1)"
# The shell shows the fourth enumerator now: another than at the start unless the start was the fourth.
start=$(sed -n 's/^start: \(-\{0,1\}[0-9]*\)$/\1/p' "$work/screen.out")
[ -n "$start" ] || fail "the client printed no start position"
if [ "$start" != 3 ]; then
  waitUntil "the shell still shows the graticule of the start ($before)" eval '[ "$(gratValue)" != "$before" ]'
fi
echo "shell: $before -> $(gratValue)"
noTaskStopped "after the drop-down's picks"
pcEndAll
endBoard
echo "drop-down widgets system test passed"
