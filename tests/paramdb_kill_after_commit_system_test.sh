#!/usr/bin/env bash
# A set survives a power failure once its batch has completed: the instrument boots
# with the real start-up script, a client batch sets the persistent-only GPIB
# address (gpibMgr_address, 0x158054) to a new value, and once "tmgr" reports the
# batch complete the board is killed (SIGKILL) after a random delay. Every boot reads
# the committed value and finds the one set before the last kill; after every kill
# at least one current-value file is valid.
# Usage: paramdb_kill_after_commit_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR CHECKER
# Settings (environment):
#   MVL_KILL_ROUNDS        kills per chain (4)
#   MVL_KILL_CHAINS        chains of boots run at once, each on a data root of its own
#                          and with a seed of its own (1)
#   MVL_KILL_SEED          seed of the first chain; chain k takes SEED + k (random)
#   MVL_KILL_MAX_DELAY_MS  the kill comes 0 .. this many ms after the completion (7000:
#                          past the save task's save of the quiet values, 4-6 s after)
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 checker=$5
rounds=${MVL_KILL_ROUNDS:-4}
chains=${MVL_KILL_CHAINS:-1}
seed0=${MVL_KILL_SEED:-$(( (RANDOM << 15 | RANDOM) % 1000000 ))}
maxDelay=${MVL_KILL_MAX_DELAY_MS:-7000}
for n in "$rounds" "$chains" "$seed0" "$maxDelay"; do
  [[ $n =~ ^[0-9]+$ ]] || { echo "FAIL: settings must be whole numbers: $n"; exit 1; }
done
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork paramdb-kill-after-commit
top=$work
echo "$chains chain(s) of $rounds kills, seeds from $seed0, kills up to $maxDelay ms after a completed batch"

# The board's committed GPIB address, read through the shell.
committedAddress() {
  ask "isdbGetParam 0x158054, -1, -1, 0"
  sed -n 's/^ParamID = 0x158054, index = -1, value = \([0-9]*\)$/\1/p' <<<"$answer" | tail -n 1
}

# A chain: boots on its own data root, each but the last killed after a completed set.
chain() {
  local seed=$((seed0 + $1)) committed=1 value delay="" read round
  RANDOM=$seed
  work=$top/chain$1
  mkdir -p "$work"
  trap 'ownKill KILL $pid' EXIT
  for round in $(seq 1 $((rounds + 1))); do
    failWhere="seed $seed, boot $round${delay:+, the last kill $delay ms after the completion}"
    out=$work/boot$round.out
    startBoard
    # Until the power-up transaction commits, readers see the factory values.
    waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
    read=$(committedAddress)
    [ "$read" = "$committed" ] || fail "committed GPIB address $read; the last completed set was $committed"
    if [ "$round" -gt "$rounds" ]; then
      endBoard
      break
    fi
    value=$(( (committed + 1 + RANDOM % 30) % 31 ))   # 0 .. 30, never the committed one
    openClientQueue
    printf '%s\n' "p = calloc 1, 4" "memset p, $value, 1" >&3
    sendSet 0x158054 -1 4 p
    delay=$(( (RANDOM << 15 | RANDOM) % (maxDelay + 1) ))
    pause "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    ownKill KILL $pid
    wait $pid 2>/dev/null
    pid=""
    exec 3>&-
    committed=$value
    "$checker" "$startup/MvlScope.DBF" "$work/data/nvram/Qrs5100.CVN" "$work/data/nvram/Qrs5100.CVO" \
      >"$work/check.out" 2>&1
    grep -q " valid$" "$work/check.out" || { cat "$work/check.out"; fail "no valid current-value file after the kill"; }
  done
  echo "seed $seed: $rounds kills, each set found after the next boot"
}

start=$SECONDS
chainPids=()
for k in $(seq 0 $((chains - 1))); do
  chain "$k" &
  chainPids+=($!)
done
status=0
for p in "${chainPids[@]}"; do
  wait "$p" || status=1
done
[ $status = 0 ] || { echo "FAIL: a chain failed (its seed is named above)"; exit 1; }
echo "paramdb kill-after-commit system test passed: $((rounds * chains)) kills in $((SECONDS - start)) s"
