#!/usr/bin/env bash
# The services server's change events on a booted board: two client programs
# (osv_fanout_client), each on an object of its own in the one server process,
# open a session and advise their sinks. A set made on the instrument through its
# shell reaches the client subscribed to gpibMgr_address as one ISDBChangeNotify
# whose data object, read back from the server, names the parameter, the scalar
# index, the value set, the changed value and text (0x11) and this computer; the
# other client, which has the parameter cached but no subscription, gets nothing
# until it subscribes too. A change of a parameter the second client subscribes
# to marks the point by which its object had dealt with the first set (an object
# delivers its changes in the order they came).
# Usage: pc_fanout_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY CLIENT
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 client=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork pc_fanout
pcSystemSetup "$registry"

address=0x158054   # gpibMgr_address, a long of 0 ... 30
delay=0x126c0d4    # utilityMgr_screenSaverDelay, a long of 60 ... 86400 in steps of 60
host=$(hostname)
[ -n "$host" ] || fail "this computer has no name"

# shown ID: the value dbmsShowParam prints for the scalar ID.
shown() {
  ask "dbmsShowParam $1"
  sed -n 's/^ *value \([^ ]*\) range.*/\1/p' <<<"$answer" | head -n 1
}
# setOnBoard ID VALUE: a set of the long through the shell's client queue.
sets=0
setOnBoard() {
  sets=$((sets + 1))
  local bytes="setBytes$sets"
  printf '%s\n' "v$bytes = $2" "$bytes = calloc 1, 4" "memcpy $bytes, &v$bytes, 4" >&3
  sendSet "$1" -1 4 "$bytes"
}
# notified ID VALUE: the line of an event of the scalar ID with the new VALUE.
notified() { echo "notify $1 -1 0x11 host $host data $1 -1 0x11 I4 $2 host $host"; }
# events NAME ID: how many events of ID the client printed.
events() { grep -c "^notify $2 " "$work/$1.out" || :; }

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
openClientQueue
before=$(shown $address)
[[ $before =~ ^[0-9]+$ ]] || fail "dbmsShowParam printed no usable value: $before"
values=()
for v in 9 12 15; do [ "$v" != "$before" ] && values+=("$v"); done
first=${values[0]} second=${values[1]}
delayBefore=$(shown $delay)
[[ $delayBefore =~ ^[0-9]+$ ]] || fail "dbmsShowParam printed no usable delay: $delayBefore"
newDelay=$((delayBefore == 120 ? 180 : 120))

# The second client reads the parameter (so that its object caches it and would
# see the change) but subscribes only to the delay.
pcStart two "$client" create isdbparams.isdbparams open advise connected get $address -1 subscribe $delay \
  wait more subscribe $address wait end
pcWait two "connected 1"
servers=$(pcServerPids Ostrivel)
pcAdopt $servers
[ "$(wc -w <<<"$servers")" = 1 ] || fail "not one Ostrivel process: $servers"
pcStart one "$client" create isdbparams.isdbparams open advise connected subscribe $address wait end
pcWait one "waiting for end"
pcWait two "waiting for more"
for c in one two; do pcSaid $c "advise S_OK" || { cat "$work/$c.out"; fail "$c could not advise its sink"; }; done
pcSaid two "get $address I4 $before" || { cat "$work/two.out"; fail "the second client did not read $before"; }
pcSaid one "subscribe $address S_OK" || { cat "$work/one.out"; fail "the first client did not subscribe"; }
pcSaid two "subscribe $delay S_OK" || { cat "$work/two.out"; fail "the second client did not subscribe"; }
[ "$(pcServerPids Ostrivel)" = "$servers" ] || fail "the first client was not served by $servers"

setOnBoard $address "$first"
pcWait one "$(notified $address "$first")"
setOnBoard $delay "$newDelay"
pcWait two "$(notified $delay "$newDelay")"
[ "$(events two $address)" = 0 ] || { cat "$work/two.out"; fail "the client without a subscription got the change"; }

# Subscribed, the second client gets the next change as well.
pcSend two more
pcWait two "subscribe $address S_OK"
setOnBoard $address "$second"
pcWait one "$(notified $address "$second")"
pcWait two "$(notified $address "$second")"
noTaskStopped "after the PC's events"
[ "$(events one $address)" = 2 ] || { cat "$work/one.out"; fail "the first client did not get one event per set"; }
[ "$(events two $address)" = 1 ] || { cat "$work/two.out"; fail "the second client did not get one event"; }
[ "$(shown $address)" = "$second" ] || fail "the board does not show $second"

pcSend one end
pcSend two end
pcWait one "done"
pcWait two "done"
pcEndAll
cat "$work/one.out" "$work/two.out"
echo "pc fanout system test passed"
