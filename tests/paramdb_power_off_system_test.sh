#!/usr/bin/env bash
# A short run keeps its settings when the board stops in an orderly way (shell
# "exit", end of the shell's input, SIGTERM, SIGINT, the end of a --no-shell run): the
# transaction manager saves the values and the start counts as complete. A start
# killed within its guard time makes the next start take the factory set-up, while
# the persistent-only values stay.
# Usage: paramdb_power_off_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork paramdb-power-off

# gpibMgr_address: persistent only, 1 from the factory, 0 to 30.
# measMgr_statisticWeighting: a set-up value no constraint writes, 100 from the factory (2 to 1000).
persistent=0x158054
setup=0x0079C054
persistentIs() { grep -q "^       value $1 range 0 .. 30 units" "$out"; }
setupIs() { grep -q "^       value $1 range 2 .. 1000 units" "$out"; }

# Starts rtboard reading its shell input from a pipe (file descriptor 3). A
# background start ignores SIGINT; the board is started with it at its default,
# as from a terminal where Ctrl-C sends it.
start() {
  out=$work/$1.out
  rm -f "$work/input"
  mkfifo "$work/input"
  started=$SECONDS
  /usr/bin/python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$rtboard" $(boot) <"$work/input" >"$out" 2>&1 &
  pid=$!
  ownPid $pid
  exec 3>"$work/input"
}
wait_for() {   # pattern: waits until rtboard printed it (up to 120 s)
  for _ in $(seq 1 1200); do
    grep -q "$1" "$out" && return 0
    ownAlive $pid || fail "rtboard ended early, waiting for: $1"
    pause 0.1
  done
  fail "rtboard did not print: $1"
}
# Waits for rtboard to end by itself; fails unless it ends with status 0.
wait_end() {
  for _ in $(seq 1 1200); do
    ownAlive $pid || break
    pause 0.1
  done
  ownAlive $pid && fail "rtboard did not end: $1"
  wait $pid
  local status=$?
  pid=""
  exec 3>&-
  [ $status -eq 0 ] || fail "rtboard ended with status $status: $1"
}
# One batch through a GPIB-like client queue. Its completion call-back (puts) prints
# the marker once "tmgr" has completed the batch, the commit and the save of the
# persistent-only value included.
set_values() {
  cat >&3 <<INPUT
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, puts, "batch$1complete", &q, &m, 1
p = calloc 1, 8
memset p, $1, 1
s = calloc 1, 8
memset s, $2, 1
tmgrReqMessAddRequest m, $persistent, -1, 4, p
tmgrReqMessAddRequest m, $setup, -1, 4, s
tmgrReqMessSetRequestType m, 0
tmgrQueueLockQueue q, 0
tmgrQueueSendTransRequest q
INPUT
  wait_for "^\(-> \)\?batch$1complete$"   # the call-back's line, not the echo of the line naming it
  echo "dbmsShowParam $persistent" >&3
  echo "dbmsShowParam $setup" >&3
  wait_for "^       value $2 range 2 .. 1000 units"
  persistentIs "$1" || fail "the persistent value did not commit"
}
# A whole run whose shell input ends after reading both committed values.
read_run() {
  out=$work/$1.out
  bootAfterPowerup "dbmsShowParam $persistent" "dbmsShowParam $setup"
}
no_failed_powerup() {
  grep -q "Last powerup failed" "$out" && fail "$1 made the next start a failed power-up"
  grep -q "values reset to factory" "$out" && fail "$1 lost the current values"
  return 0
}

# A run ended with "exit" 2 s after the start.
start exit-run
set_values 7 5
while [ $((SECONDS - started)) -lt 2 ]; do pause 0.1; done
echo exit >&3
wait_end "shell exit"

# The next start recalls both values and knows the last start completed. Its shell
# input ends, which stops it in an orderly way too.
read_run after-exit
persistentIs 7 || fail "the persistent value is not back after exit"
setupIs 5 || fail "the set-up value is not back after exit"
no_failed_powerup "exit"

# A run killed 2 s after the start.
start killed-run
set_values 9 6
while [ $((SECONDS - started)) -lt 2 ]; do pause 0.1; done
ownKill KILL $pid
wait $pid 2>/dev/null
pid=""
exec 3>&-

read_run after-kill
grep -q "TmgrTaskInit: Last powerup failed, going to default setup" "$out" ||
  fail "the killed start did not count as a failed power-up"
setupIs 100 || fail "the set-up value is not the factory one after the failed start"
persistentIs 9 || fail "the persistent value did not survive the factory set-up"

# The run above ended with its input. SIGTERM stops the board in an orderly way.
start sigterm-run
# The committed values are the factory ones until "tmgr" committed its power-up.
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"
echo "dbmsShowParam $persistent" >&3
wait_for "^       value 9 range 0 .. 30 units"
no_failed_powerup "the end of the shell's input"
ownKill TERM $pid
wait_end "SIGTERM"

# A --no-shell run: the script, then the orderly stop.
out=$work/no-shell.out
timeout 120 "$rtboard" $(boot) --no-shell >"$out" 2>&1 || fail "rtboard ended with status $?"
no_failed_powerup "SIGTERM"

read_run after-no-shell
no_failed_powerup "the end of a --no-shell run"
persistentIs 9 || fail "the persistent value is lost after the orderly stops"
setupIs 100 || fail "the set-up value changed over the orderly stops"

# Ctrl-C (SIGINT) 2 s after the start stops the board as "exit" and SIGTERM do: status
# 0, and the next start has both values and finds the start complete.
start sigint-run
set_values 12 8
while [ $((SECONDS - started)) -lt 2 ]; do pause 0.1; done
ownKill INT $pid
wait_end "SIGINT"
grep -q "Assertion failed" "$out" && fail "an assertion failed on the way out of SIGINT"
read_run after-sigint
no_failed_powerup "SIGINT"
persistentIs 12 || fail "the persistent value set before SIGINT is not back"
setupIs 8 || fail "the set-up value set before SIGINT is not back"

echo "paramdb power-off system test passed"
