#!/usr/bin/env bash
# The widget frame on the booted instrument: the test container on a private
# Xvfb hosts the fixture widget bound to gpibMgr_address through the client
# library and the services server; a click steps the value by one, which the
# kernel shell's dbmsShowParam shows, and the screen shows the widget and a
# scaled panel-like dialog (widget_frame_screen_client.py).
# Usage: widget_frame_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY AXHOST
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 axhost=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork widget_frame
pcSystemSetup "$registry"
unset MVL_COM_TCP

address=0x158054   # gpibMgr_address, a long of 0 ... 30

# shown ID: the value dbmsShowParam prints for the scalar ID.
shown() {
  ask "dbmsShowParam $1"
  sed -n 's/^ *value \([^ ]*\) range.*/\1/p' <<<"$answer" | head -n 1
}

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
before=$(shown $address)
[[ $before =~ ^[0-9]+$ ]] || fail "dbmsShowParam printed no usable value: $before"
# A fresh data root keeps the default, below the top of the range: one step up is one more.
[ "$before" -lt 30 ] || fail "the address is at the top of its range already: $before"

pcStart screen /usr/bin/python3 "$(dirname "$0")/widget_frame_screen_client.py" "$axhost" "$work" "$before"
start=$SECONDS
while ownAlive "$pcPid_screen"; do
  # The host and the services server it started are ended with the test.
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
grep -qx "clicked: 100 ChangeValue $((before + 1))" "$work/screen.out" || fail "no ChangeValue $((before + 1))"
waitUntil "the shell never showed $((before + 1))" eval '[ "$(shown $address)" = "$((before + 1))" ]'
noTaskStopped "after the widget's step"
pcEndAll
endBoard
echo "widget frame system test passed"
