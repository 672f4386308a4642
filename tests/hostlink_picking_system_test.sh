#!/usr/bin/env bash
# Picking screen objects from the PC on a booted board: a Python client on the host
# link's TCP channels waits for the display to publish the handles of channels 1
# and 2 and the trigger level marker, then grabs and releases them with gobj and
# robj (outline, extent and knob fields, the picked waveform selected, a second
# grab only releasing, hit edges, an empty screen).
# Usage: hostlink_picking_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork hostlink_picking
client="/usr/bin/python3 $(dirname "$0")/hostlink_picking_client.py"

hostlinkPorts

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
$client "$port" >"$work/pc.out" 2>&1 || { cat "$work/pc.out"; fail "the picking PC"; }
for fact in "channel 2 handle picked" "channel 2 selected" "second gobj released" \
  "channel 1 handle picked and released" "empty screen 5" "trigger level picked at 510, not at 505"; do
  grep -qx "$fact" "$work/pc.out" || { cat "$work/pc.out"; fail "the PC did not report: $fact"; }
done
endBoard

cat "$work/pc.out"
echo "hostlink picking system test passed"
