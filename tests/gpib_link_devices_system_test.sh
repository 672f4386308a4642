#!/usr/bin/env bash
# The virtual GPIB channel through the PC platform's link devices on a booted
# board: a PC program opens "\\.\DBIO005" and "\\.\DBIO006", sends "*IDN?" as a
# data frame with END and reads the answer from the response frames; a second PC
# on the board's pipes themselves (the channel's Python client) asks the same
# and must get the same answer.
# Usage: gpib_link_devices_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR CLIENT
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 client=$5
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork gpib_link_devices
mkdir -p "$work/registry" "$work/runtime"
export MVL_REGISTRY_DIR=$work/registry MVL_WIN32_RUNTIME=$work/runtime MVL_DATA_ROOT=$work/data

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "i" "^gpibIoTask " "no gpibIoTask"

"$client" '*IDN?' >"$work/pc.out" 2>&1 &
pc=$!
ownPid $pc
wait $pc || { cat "$work/pc.out"; fail "the link devices' client failed"; }
grep -q '^answer .' "$work/pc.out" || { cat "$work/pc.out"; fail "no answer to *IDN?"; }
cat "$work/pc.out"

# The reference: the same query on the board's pipes, as the next PC.
/usr/bin/python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
import gpib_status_client as g
print("answer " + g.Channel(sys.argv[2]).query("*IDN?"))
' "$(dirname "$0")" "$work/data/dbios" >"$work/ref.out" 2>&1 || { cat "$work/ref.out"; fail "the pipes' client failed"; }
diff "$work/ref.out" "$work/pc.out" || fail "the link devices' answer differs from the pipes'"

endBoard
echo "gpib link devices system test passed"
