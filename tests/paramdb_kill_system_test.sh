#!/usr/bin/env bash
# Power failures at any moment: boots killed with SIGKILL at a random moment (during
# the start-up script, the power-up transaction, a batch and its save, or later),
# each followed by a boot that reads the persistent value. The value is always the
# last one whose batch completed (or the one set in the killed run, if its batch
# got that far), a kill never leaves both current-value files damaged, and after
# the next start both are valid.
# Usage: paramdb_kill_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR CHECKER [ROUNDS] [SEED]
# ROUNDS defaults to MVL_KILL_BOOT_ROUNDS, else 12 (scripts/stress_tests.sh runs 30).
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 checker=$5
rounds=${6:-${MVL_KILL_BOOT_ROUNDS:-12}}
seed=${7:-4711}
RANDOM=$seed
echo "seed $seed, $rounds rounds"
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork paramdb-kill
files() { echo "$work/data/nvram/Qrs5100.CVN" "$work/data/nvram/Qrs5100.CVO"; }

# gpibMgr_address (0x158054): persistent only, 1 from the factory, 0 to 30.
committed=1
round=0
failWhere="round $round"
# The time from launch to a completed batch, measured in a first run that is not
# killed; the kills spread over it and a second more.
window_ms=0

# Starts rtboard with a batch that sets the value; its completion call-back (puts)
# prints the marker once "tmgr" completed the batch, its save included.
launch() {
  out=$work/run$round.out
  rm -f "$work/input"
  mkfifo "$work/input"
  "$rtboard" $(boot) <"$work/input" >"$out" 2>&1 &
  pid=$!
  ownPid $pid
  exec 3>"$work/input"
  cat >&3 <<INPUT
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, puts, "batch$1complete", &q, &m, 1
p = calloc 1, 8
memset p, $1, 1
tmgrReqMessAddRequest m, 0x158054, -1, 4, p
tmgrReqMessSetRequestType m, 0
tmgrQueueLockQueue q, 0
tmgrQueueSendTransRequest q
INPUT
}
# The completion call-back's line: the shell also echoes the line that names the
# marker (in quotes) as soon as it reads it, long before the batch is applied.
completed() { grep -qE "^(-> )?batch$1complete\$" "$out"; }
kill_board() {
  ownKill KILL $pid
  wait $pid 2>/dev/null
  pid=""
  exec 3>&-
}
now_ms() { date +%s%3N; }

# The first run: how long a start and a batch take on this machine.
launch 2
t0=$(now_ms)
for _ in $(seq 1 1200); do
  completed 2 && break
  ownAlive $pid || fail "rtboard ended early"
  pause 0.05
done
completed 2 || fail "the batch did not complete"
window_ms=$(( $(now_ms) - t0 + 1000 ))
kill_board
committed=2
echo "kills within ${window_ms} ms of the launch"

for round in $(seq 1 "$rounds"); do
  failWhere="round $round"
  value=$(( round % 28 + 3 ))   # 3 .. 30, never the value before
  delay=$(( (RANDOM * 32768 + RANDOM) % window_ms ))
  launch $value
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill_board
  seen=no
  completed $value && seen=yes
  "$checker" "$startup/MvlScope.DBF" $(files) >"$work/check.out" 2>&1
  grep -q " valid$" "$work/check.out" || { cat "$work/check.out"; fail "a kill after $delay ms left no valid current-value file"; }

  out=$work/read$round.out
  bootAfterPowerup "dbmsShowParam 0x158054"
  read=$(sed -n 's/^       value \([0-9]*\) range 0 .. 30 units.*$/\1/p' "$out" | tail -n 1)
  [ -n "$read" ] || fail "no value read after the kill"
  if [ "$seen" = yes ]; then
    [ "$read" = "$value" ] || fail "read $read after a kill at $delay ms; the batch setting $value had completed"
  else
    [ "$read" = "$value" ] || [ "$read" = "$committed" ] ||
      fail "read $read after a kill at $delay ms; expected $committed or $value"
  fi
  "$checker" "$startup/MvlScope.DBF" $(files) >"$work/check.out" 2>&1 ||
    { cat "$work/check.out"; fail "a current-value file is damaged after the start that followed the kill"; }
  echo "round $round: killed after $delay ms, batch completed: $seen, read $read"
  committed=$read
done

echo "paramdb kill system test passed"
