#!/usr/bin/env bash
# The services server's end of the host link on a booted board: a program on the
# link library (osvlink_board_client) connects with "EmbeddedIP" 127.0.0.1, is up
# only after pwre, reads gpibMgr_address as the shell prints it, sets it to 7 and
# gets the change between ReadBegin and ReadEnd; the board is killed and started
# again and the next Connect brings the link back. Then the same over the link
# devices (connectSystem 0, no "EmbeddedIP"), where pwre waits for the script's end.
# Usage: services_link_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR CLIENT
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 client=$5
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork services_link

hostlinkPorts
mkdir -p "$work/registry" "$work/runtime"
export MVL_REGISTRY_DIR=$work/registry MVL_WIN32_RUNTIME=$work/runtime MVL_DATA_ROOT=$work/data

# clientSaid LINE: the client printed LINE (a whole line).
clientSaid() { grep -qxF -- "$1" "$pcOut"; }
# waitClient LINE: waits until the client printed LINE; fails when it ended first.
waitClient() {
  local start=$SECONDS
  until clientSaid "$1"; do
    ownAlive "$pc" || clientSaid "$1" || { cat "$pcOut"; fail "the client ended before \"$1\""; }
    [ $((SECONDS - start)) -lt 120 ] || { cat "$pcOut"; fail "the client never said \"$1\""; }
    pause 0.1
  done
}
# shownValue: the value dbmsShowParam prints for gpibMgr_address.
shownValue() {
  ask "dbmsShowParam 0x158054"
  sed -n 's/.* value \(-\{0,1\}[0-9][0-9]*\) range.*/\1/p' <<<"$answer" | head -n 1
}
# checkRead: the client's set was answered, and one read carried ReadBegin, the
# change to 7 and ReadEnd.
checkRead() {
  clientSaid "set S_OK" || { cat "$pcOut"; fail "$1: the set did not return S_OK"; }
  awk '/^call ReadBegin$/ { inRead = 1; seen = 0; next }
       inRead && /^call Changed 0x158054 -1 type 2 value 7$/ { seen = 1; next }
       inRead && /^call ReadEnd$/ { if (seen) ok = 1; inRead = 0 }
       END { exit !ok }' "$pcOut" || { cat "$pcOut"; fail "$1: no read carried the change to 7"; }
}

# TCP, with the real start-up script.
out=$work/tcp.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
before=$(shownValue)
[ -n "$before" ] && [ "$before" != 7 ] || fail "dbmsShowParam printed no value other than 7: $before"
pcOut=$work/pc-tcp.out
"$client" 127.0.0.1 restart >"$pcOut" 2>&1 &
pc=$!
ownPid $pc
waitClient "link up"
grep -qx "gall type 2 value $before" "$pcOut" || { cat "$pcOut"; fail "gall did not read $before as dbmsShowParam printed it"; }
waitClient "notified"
checkRead "TCP"
waitFor "dbmsShowParam 0x158054" "value 7 range" "the shell does not show 7"
noTaskStopped "after the PC's set"

# The board goes away and comes back; the PC's next Connect brings the link back.
waitClient "ready for kill"
ownKill KILL $pid
wait "$pid" 2>/dev/null
pid=""
waitClient "link down"
out=$work/tcp-again.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete after the restart"
again=$(shownValue)
waitClient "link up again"
wait "$pc" || { cat "$pcOut"; fail "the TCP client failed"; }
grep -qx "gall type 2 value $again" "$pcOut" || { cat "$pcOut"; fail "gall after the restart did not read $again"; }
endBoard

# The link devices: connectSystem 0 and a script that has not ended yet, on a data
# root of their own (the parameter there still holds its factory value, so that
# the set to 7 is a change).
sed -e 's/^connectSystem = 1$/connectSystem = 0/' -e '/^tsComp$/d' "$startup/startup.cmd" >"$work/devices.cmd"
grep -q "^connectSystem = 0$" "$work/devices.cmd" || fail "the script has no connectSystem line"
out=$work/devices.out
rm -f "$work/input"
mkfifo "$work/input"
export MVL_DATA_ROOT=$work/devdata
"$rtboard" --firmware "$firmware" --startup-dir "$startup" --script "$work/devices.cmd" \
  --data-root "$MVL_DATA_ROOT" <"$work/input" >"$out" 2>&1 &
pid=$!
ownPid $pid
exec 3>"$work/input"
pcOut=$work/pc-devices.out
"$client" none >"$pcOut" 2>&1 &
pc=$!
ownPid $pc
waitClient "waiting for pwre"
clientSaid "link up" && fail "the link was up before pwre"
ask "topScriptComplete"
grep -q "^value = 0 " <<<"$answer" || fail "the script ended before the devices' link was up"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
before=$(shownValue)
[ -n "$before" ] && [ "$before" != 7 ] || fail "dbmsShowParam printed no value other than 7: $before"
clientSaid "link up" && fail "the link was up before the script's end"
echo "tsComp" >&3
waitClient "link up"
waitClient "notified"
wait "$pc" || { cat "$pcOut"; fail "the devices' client failed"; }
grep -qx "gall type 2 value $before" "$pcOut" ||
  { cat "$pcOut"; fail "gall over the devices did not read $before as dbmsShowParam printed it"; }
checkRead "devices"
waitFor "dbmsShowParam 0x158054" "value 7 range" "the shell does not show 7 after the devices' set"
noTaskStopped "after the devices' set"
endBoard

cat "$work/pc-tcp.out" "$work/pc-devices.out"
echo "services link system test passed"
