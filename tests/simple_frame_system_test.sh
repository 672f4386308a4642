#!/usr/bin/env bash
# The group box and the tab widget beside the booted instrument, nothing bound:
# the test container on a private Xvfb hosts a group box titled "Trigger", a
# four-tab widget in it and the container's fixture control on the tab page;
# the capture, xdotool clicks and a key check what a user sees and what the
# host hears (simple_frame_screen_client.py).
# Usage: simple_frame_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY AXHOST
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 axhost=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork simple_frame
pcSystemSetup "$registry"
unset MVL_COM_TCP

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"

pcStart screen /usr/bin/python3 "$(dirname "$0")/simple_frame_screen_client.py" "$axhost" "$work"
start=$SECONDS
while ownAlive "$pcPid_screen"; do
  hostPid=$(sed -n 's/^axhost pid \([0-9]*\)$/\1/p' "$work/screen.out")
  [ -n "$hostPid" ] && pcAdopt "$hostPid"
  [ $((SECONDS - start)) -lt 250 ] || { cat "$work/screen.out"; fail "the screen client never ended"; }
  pause 0.2
done
wait "$pcPid_screen"
rc=$?
cat "$work/screen.out"
[ "$rc" = 0 ] || { cat "$work/axhost.out" 2>/dev/null; fail "the screen checks failed"; }
for line in "host event 101 ChangeValue 2" "host event 101 ChangeValue 1" "host event 102 Click"; do
  grep -qxF "$line" "$work/axhost.out" || fail "the host's log lacks: $line"
done
# Nothing bound: no services server was started for the widgets.
[ -z "$(pcServerPids Ostrivel)" ] || fail "a services server runs for unbound widgets"
noTaskStopped "beside the widgets"
pcEndAll
endBoard
echo "simple frame system test passed"
