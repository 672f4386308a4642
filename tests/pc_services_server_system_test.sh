#!/usr/bin/env bash
# The services server program on a booted board, driven by client programs with
# advised sinks (COM starts Ostrivel with -Embedding; its one object serves every
# client, each in sessions of its own): a knob assignment reaches every session
# under the parameter and the knob, and so does the parameter's next change; while one client's event is in
# progress another client's top-level call is put off (rejected without a
# message filter, served after the delivery with one that retries); the end of
# the session (SIGTERM) sends 'stdn' before the program ends; Shutdown sends
# 'stdn', the link then reads as down and is opened again a retry period later.
# The idle server, with the link up and with it down, uses under 5 % of a core.
# Usage: pc_services_server_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY CLIENT
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 client=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork pc_osv
pcSystemSetup "$registry"

address=0x158054   # gpibMgr_address, a long
shown() {
  ask "dbmsShowParam $1"
  sed -n 's/^ *value \([^ ]*\) range.*/\1/p' <<<"$answer" | head -n 1
}
# count NAME LINE: how often the program printed LINE.
count() { grep -cxF -- "$2" "$work/$1.out" 2>/dev/null || :; }
# waitCount NAME LINE N: waits until the program printed LINE N times (two
# minutes at most; its output shown on a failure).
waitCount() {
  local start=$SECONDS
  until [ "$(count "$1" "$2")" -ge "$3" ]; do
    [ $((SECONDS - start)) -lt 120 ] || { cat "$work/$1.out"; fail "$1 did not say \"$2\" $3 times"; }
    pause 0.1
  done
}
# ticks PID: the process's user and system time so far, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# idleCpu WHAT PID: over 4 s the process uses under 5 % of a core.
idleCpu() {
  local hz before after used
  hz=$(getconf CLK_TCK)
  before=$(ticks "$2")
  pause 4
  after=$(ticks "$2")
  used=$((after - before))
  [ $((used * 100)) -lt $((hz * 4 * 5)) ] || fail "$1: the idle server used $used ticks of $((hz * 4)) in 4 s"
}
tmgrState() { ask "i"; awk '$1 == "tmgr" { print $NF }' <<<"$answer"; }
tmgrSuspended() { [ "$(tmgrState)" = SUSPEND ]; }
# gone PID: the process has ended (its parent, the client COM started it for,
# may not have reaped it yet).
gone() { ! ownAlive "$1"; }
# client NAME [SINKS]: a client program on the server's object, sessions with
# advised sinks (one or two), its link up. The object numbers the sessions of
# all its clients in the order they open, from 1.
nextSession=1
client() {
  pcStart "$1" "$client"
  pcSend "$1" "create ISDBParams.ISDBParams"
  pcWait "$1" "created"
  local k
  for k in $(seq "${2:-1}"); do
    pcSend "$1" "open $k"
    pcWait "$1" "session $nextSession"
    nextSession=$((nextSession + 1))
    pcSend "$1" "advise $k"
    pcWait "$1" "advised $k"
  done
  pcSend "$1" connected
  pcWait "$1" "connected 1"
}

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
value=$(shown $address)
[ -n "$value" ] || fail "dbmsShowParam printed no value"

client a 2
server=$(pcServerPids Ostrivel)
pcAdopt $server
[ "$(wc -w <<<"$server")" = 1 ] || fail "not one Ostrivel process: $server"
client b
[ "$(pcServerPids Ostrivel)" = "$server" ] || fail "the second client was not served by $server"
idleCpu "link up" "$server"

# Knob 1 takes gpibMgr_address: every session, a's two and b's, hears of it
# under the parameter, then under the knob's identifier, the data object naming
# each.
pcSend a "redirect 1 $address -1 0 -1"
pcWait a "redirect 1 hr 0x0"
assigned="notify 0x158054 -1 0x8000 data 0x158054 -1 sink 1
notify 0x158054 -1 0x8000 data 0x158054 -1 sink 2
notify 0x1 -1 0x8000 data 0x1 -1 sink 1
notify 0x1 -1 0x8000 data 0x1 -1 sink 2"
[ "$(grep '^notify ' "$work/a.out")" = "$assigned" ] || { cat "$work/a.out"; fail "a heard other events"; }
assignedB="notify 0x158054 -1 0x8000 data 0x158054 -1 sink 1
notify 0x1 -1 0x8000 data 0x1 -1 sink 1"
pcWait b "notify 0x1 -1 0x8000 data 0x1 -1 sink 1"
[ "$(grep '^notify ' "$work/b.out")" = "$assignedB" ] || { cat "$work/b.out"; fail "b did not hear the assignment once under each"; }
pcSend a "getredirect 1"
pcWait a "slot 1 hr 0x0 0x158054 -1 0x158054 -1"
pcSend a "get 1 5"
pcWait a "get 1 vt 3 $value retries 0"
# The parameter's next change (the read above made it known) reaches every
# session twice: under its identifier, then under knob 1 with index -1, the
# data object naming the parameter both times.
other=$((value == 7 ? 5 : 7))
pcSend a "syncset $address -1 $other"
pcWait a "syncset $address hr 0x0"
pcWait a "notify 0x1 -1 0x11 data 0x158054 -1 sink 2"
changed="notify 0x158054 -1 0x11 data 0x158054 -1 sink 1
notify 0x158054 -1 0x11 data 0x158054 -1 sink 2
notify 0x1 -1 0x11 data 0x158054 -1 sink 1
notify 0x1 -1 0x11 data 0x158054 -1 sink 2"
[ "$(grep '^notify .* 0x11 ' "$work/a.out")" = "$changed" ] || { cat "$work/a.out"; fail "the change did not reach both sessions twice"; }
value=$other
[ "$(shown $address)" = "$value" ] || fail "the board does not show $value"
# The slots are the object's, so b reads knob 1 as a set it, and b heard the change twice.
pcSend b "getredirect 1"
pcWait b "slot 1 hr 0x0 0x158054 -1 0x158054 -1"
pcWait b "notify 0x1 -1 0x11 data 0x158054 -1 sink 1"
changedB="notify 0x158054 -1 0x11 data 0x158054 -1 sink 1
notify 0x1 -1 0x11 data 0x158054 -1 sink 1"
[ "$(grep '^notify .* 0x11 ' "$work/b.out")" = "$changedB" ] || { cat "$work/b.out"; fail "the change did not reach b's session twice"; }

# While a's sink holds its event, b's call is put off: without a message filter
# it fails at once.
pcSend a "hold 500"
pcWait a "hold 500"
pcSend a "redirect 2 $address -1 0 -1"
pcWait a "holding"
pcSend b "get $address -1"
pcWait b "get $address hr 0x80010001"
pcWait a "redirect 2 hr 0x0"
# Knobs 1 and 2 now both stand for the parameter: three events, each to both sinks.
[ "$(count a holding)" = 6 ] && [ "$(count a released)" = 6 ] || { cat "$work/a.out"; fail "a did not hold six events"; }

# With a filter that retries, b's call is served once the delivery is over.
pcSend b filter
pcWait b "filter on"
pcSend a "redirect 3 $address -1 0 -1"
waitCount a holding 7
pcSend b "get $address -1"
asked=$SECONDS
until grep -q "^get $address vt " "$work/b.out"; do
  [ $((SECONDS - asked)) -lt 60 ] || { cat "$work/b.out"; fail "b's retried call was not served"; }
  pause 0.1
done
[ "$(count a released)" = 14 ] || { cat "$work/a.out"; fail "b was served before a's four events were delivered"; }
got=$(grep -m 1 "^get $address vt " "$work/b.out")
[[ $got =~ ^get\ $address\ vt\ 3\ $value\ retries\ [1-9][0-9]*$ ]] || { cat "$work/b.out"; fail "the retried call said: $got"; }
pcWait a "redirect 3 hr 0x0"
pcSend a "hold 0"
pcWait a "hold 0"
noTaskStopped "after the knob events"

# The end of the session: 'stdn' reaches the instrument (its transaction manager
# stops) and the program ends.
ownKill TERM $server
waitUntil "Ostrivel did not end on SIGTERM" gone "$server"
waitUntil "the end of the session sent no stdn" tmgrSuspended

# Shutdown, from a new server: 'stdn' is answered, the link reads as down, and
# idle processing opens it again a retry period later.
pcEndAll
nextSession=1
client c
server=$(pcServerPids Ostrivel)
pcAdopt $server
[ "$(wc -w <<<"$server")" = 1 ] || fail "not one new Ostrivel process: $server"
pcSend c shutdown
pcWait c "shutdown hr 0x0 retval 1"
pcSend c "waitdown 5000"
pcWait c "waitdown 0"
down=$SECONDS
idleCpu "link down" "$server"
pcSend c isconnected
pcWait c "isconnected 0"
pcSend c connected
waitCount c "connected 1" 2
[ $((SECONDS - down)) -ge 10 ] || fail "the link was opened again $((SECONDS - down)) s after the shutdown"

pcEndAll
cat "$work/a.out" "$work/b.out" "$work/c.out"
echo "pc services server system test passed"
