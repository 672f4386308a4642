#!/usr/bin/env bash
# The host link to the PC on a booted board: a Python client plays the PC over the
# three TCP channels (requests before pwra go unanswered, pwra gets pwre, a get and
# a set of gpibMgr_address with its change on the event channel, a reconnecting PC,
# stdn), the value is still there after a restart, and with connectSystem 0 the
# link devices serve, nothing listens on TCP and pwre waits for the script's end.
# Usage: hostlink_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork hostlink
client="/usr/bin/python3 $(dirname "$0")/hostlink_client.py"

hostlinkPorts

# First boot: the real start-up script.
out=$work/first.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
ask "dbmsShowParam 0x158054"
$client tcp "$port" first >"$work/pc1.out" 2>&1 || { cat "$work/pc1.out"; fail "first PC"; }
shown=$(awk '/^value /{print $2; exit}' "$work/pc1.out")
grep -q "gpibMgr_address.*value $shown range\|value $shown range" <<<"$answer" ||
  fail "the get answered $shown, not what dbmsShowParam printed"
grep -qx "unanswered before pwra" "$work/pc1.out" || fail "a request before pwra was answered"
# A log line: the log task prints it when it runs.
waitPrinted "Proxy::startup:Error:got unexpected message." "the early request was not logged"
grep -qx "set status 0" "$work/pc1.out" || fail "the set did not answer 0"
grep -qx "notified 7" "$work/pc1.out" || fail "no xchg 1 / xnot with 7"
grep -qx "pwre again" "$work/pc1.out" || fail "a second pwra got no pwre"
waitFor "dbmsShowParam 0x158054" "value 7 range" "the shell does not show 7"
# A PC that connects again is served without a restart; it shuts the instrument down.
$client tcp "$port" again >"$work/pc2.out" 2>&1 || { cat "$work/pc2.out"; fail "second PC"; }
grep -qx "value 7" "$work/pc2.out" || fail "the second PC did not read 7"
grep -qx "stdn status 0" "$work/pc2.out" || fail "stdn did not answer 0"
endBoard

# Second boot: the value is back.
out=$work/second.out
bootAfterPowerup "dbmsShowParam 0x158054"
grep -q "value 7 range 0 .. 30" "$out" || fail "the value set by the PC is not back after the restart"

# Third boot: the link devices, and a script that has not ended yet.
sed -e 's/^connectSystem = 1$/connectSystem = 0/' -e '/^tsComp$/d' "$startup/startup.cmd" >"$work/devices.cmd"
grep -q "^connectSystem = 0$" "$work/devices.cmd" || fail "the script has no connectSystem line"
out=$work/third.out
rm -f "$work/input"
mkfifo "$work/input"
"$rtboard" --firmware "$firmware" --startup-dir "$startup" --script "$work/devices.cmd" \
  --data-root "$work/data" <"$work/input" >"$out" 2>&1 &
pid=$!
ownPid $pid
exec 3>"$work/input"
$client devices "$work/data/dbios" "$port" >"$work/pc3.out" 2>&1 &
pc=$!
ownPid $pc
for _ in $(seq 1 600); do
  grep -qx "no pwre yet" "$work/pc3.out" && break
  ownAlive $pc || break
  pause 0.1
done
grep -qx "no TCP" "$work/pc3.out" || { cat "$work/pc3.out"; fail "TCP listened with connectSystem 0"; }
grep -qx "no pwre yet" "$work/pc3.out" || { cat "$work/pc3.out"; fail "pwre came before the script ended"; }
echo "tsComp" >&3
wait $pc || { cat "$work/pc3.out"; fail "the devices' PC"; }
grep -qx "pwre over the devices" "$work/pc3.out" || fail "no pwre over the devices"
endBoard

echo "hostlink system test passed"
