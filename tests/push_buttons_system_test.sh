#!/usr/bin/env bash
# The four push-button widgets beside the booted instrument, nothing bound: the
# test container on a private Xvfb hosts a simple button, a push-push button, a
# latching bar button with ID 7 and the operator buttons; xdotool presses and
# the capture check what a user sees and what the host hears
# (push_buttons_screen_client.py).
# Usage: push_buttons_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY AXHOST
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 axhost=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork push_buttons
pcSystemSetup "$registry"
unset MVL_COM_TCP

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"

pcStart screen /usr/bin/python3 "$(dirname "$0")/push_buttons_screen_client.py" "$axhost" "$work"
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
for line in "host event 100 Click" "host event 102 ChangeValue 0" "host message LunvarrowPressMessage 0 7" \
            "host event 103 ChangeValue 2"; do
  grep -qxF "$line" "$work/axhost.out" || fail "the host's log lacks: $line"
done
[ "$(grep -cxF "host event 100 Click" "$work/axhost.out")" = 1 ] || fail "the simple button clicked more than once"
# Nothing bound: no services server was started for the widgets.
[ -z "$(pcServerPids Ostrivel)" ] || fail "a services server runs for unbound widgets"
noTaskStopped "beside the widgets"
pcEndAll
endBoard
echo "push buttons system test passed"
