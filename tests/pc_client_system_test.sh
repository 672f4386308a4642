#!/usr/bin/env bash
# The client library on a booted board: a program that uses only the library's
# classes (brv_client) connects to the local services server (no activation on
# another host), opens its session and advises its sink; it reads gpibMgr_address
# as the shell shows it and its set of 7 reaches the firmware. A set made on the
# shell reaches its two parameter objects of that id once each, in registration
# order, with the value in the data object. An instrument error raised through
# errorSys_reportError by this client reaches its own error target once and none
# of a second client's (the server's one object gives each client a session of
# its own); one raised on the shell for every client reaches both.
# The feature object reads the booted firmware's model. A connection to another
# host fails at once while the platform's activation on other hosts is off, and
# works through the activation listener when it is on for loopback.
# Usage: pc_client_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY CLIENT LISTENER
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 client=$6 listener=$7
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork pc_client
pcSystemSetup "$registry"
unset MVL_COM_TCP

address=0x158054      # gpibMgr_address, a long of 0 ... 30
reportError=0x1D5C054 # errorSys_reportError: raises the error of the identifier written
mine=28               # an error of the firmware's table for its requester (category 2)
shells=71             # one for the PC's every client (category 6: user id -1)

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
# pcWaitStart NAME PREFIX: waits until the program printed a line starting with PREFIX.
pcWaitStart() {
  local start=$SECONDS pidVar="pcPid_$1"
  until [ -n "$(pcLine "$1" "$2")" ]; do
    ownAlive "${!pidVar}" || { cat "$work/$1.out"; fail "$1 ended before \"$2\""; }
    [ $((SECONDS - start)) -lt 120 ] || { cat "$work/$1.out"; fail "$1 never said \"$2\""; }
    pause 0.1
  done
}
# lines NAME PREFIX: how many lines of the program start with PREFIX.
lines() { grep -c -- "^$2" "$work/$1.out" || :; }

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
openClientQueue
before=$(shown $address)
[[ $before =~ ^[0-9]+$ ]] || fail "dbmsShowParam printed no usable value: $before"

pcStart one "$client"
pcSend one connect
pcWaitStart one "connected "
line=$(pcLine one "connected ")
[[ $line =~ ^connected\ 1\ link\ 1\ session\ [1-9][0-9]*$ ]] || { cat "$work/one.out"; fail "no session: $line"; }
servers=$(pcServerPids Ostrivel)
pcAdopt $servers
[ "$(wc -w <<<"$servers")" = 1 ] || fail "not one Ostrivel process: $servers"
[ -z "$(pcServerPids comlistener)" ] || fail "the local connection went through activation on another host"

pcSend one "get $address"
pcWait one "get $address 0 $before"

pcSend one "set $address 7"
pcWait one "set $address 7 0"
waitUntil "the firmware never showed 7" eval '[ "$(shown $address)" = 7 ]'

pcSend one "watch $address"
pcWait one "watch $address 0 0"
value=$((before == 12 ? 9 : 12))
setOnBoard $address $value
pcWait one "notify b 0x11 $(printf '0x%x' $address) value $value"
notices=$(grep "^notify " "$work/one.out")
expected="notify a 0x11 0x158054 value $value
notify b 0x11 0x158054 value $value"
[ "$notices" = "$expected" ] || { cat "$work/one.out"; fail "the objects' notices were: $notices"; }

# Errors.
pcStart two "$client"
pcSend two connect
pcWaitStart two "connected "
pcSend one errors
pcSend two errors
pcWait one "errors -1"
pcWait two "errors -1"
pcSend one "set $reportError $mine"
pcWait one "set $reportError $mine 0"
waitUntil "the first client's target never got its error" eval '[ "$(lines one "error $mine ")" = 1 ]'
setOnBoard $reportError $shells
waitUntil "the first client's target never got the shell's error" eval '[ "$(lines one "error $shells ")" = 1 ]'
waitUntil "the second client's target never got the shell's error" eval '[ "$(lines two "error $shells ")" = 1 ]'
noTaskStopped "after the client's errors"
[ "$(lines one "error ")" = 2 ] || { cat "$work/one.out"; fail "the first client heard other errors"; }
# The first client's error came before the shell's on the same way: had it been
# the second client's too, it would be there by now.
[ "$(lines two "error ")" = 1 ] || { cat "$work/two.out"; fail "the second client heard the first client's error"; }
grep -q "^error $mine [0-9-]* 0x[0-9a-f]* text This channel cannot be activated" "$work/one.out" ||
  { cat "$work/one.out"; fail "the error's text did not come with it"; }

# The model, as the firmware has it.
ask "isdbGetParam 0x1078068, -1, -1, 0"
model=$(sed -n '/^ParamID = 0x1078068/{n;s/^ *\([A-Za-z0-9]*\).*/\1/p}' <<<"$answer" | head -n 1)
[ -n "$model" ] || fail "isdbGetParam printed no model: $answer"
small=0
[ "${model:0:4}" = Qrs5 ] && small=1
pcSend one model
pcWait one "model 1 $model small $small"

# Another host: nothing to reach while activation on other hosts is off ...
start=$SECONDS
pcSend one "remote 127.0.0.1 $address"
pcWait one "remote 127.0.0.1 connected 0 link 0 get -1 0"
[ $((SECONDS - start)) -lt 10 ] || fail "the connection to another host did not fail at once"
# ... and the instrument through the activation listener when it is on for loopback.
freePorts 1
pcStart listener env MVL_COM_TCP=127.0.0.1:$port MVL_COM_TCP_PEERS=127.0.0.1 "$listener"
pcWait listener "activation listener: listening at 127.0.0.1:$port"
pcStart three env MVL_COM_TCP=127.0.0.1:$port "$client"
pcSend three "remote 127.0.0.1 $address"
pcWait three "remote 127.0.0.1 connected 1 link 1 get 0 $value"

pcSend one end
pcSend two end
pcSend three end
pcWait one "done"
pcWait two "done"
pcWait three "done"
pcEndAll
cat "$work/one.out" "$work/two.out" "$work/three.out"
echo "pc client system test passed"
