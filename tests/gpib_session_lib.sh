# Booted sessions on the GPIB port for the remote-command system tests: the board
# booted with the real start-up script on the test's own data root and its own
# GPIB port, driven by PyVISA programs (gpib_session_client.py) as a remote user
# would, and restarted the way the instrument is switched off and on again: the
# shell's "exit" (which saves the settings) and a boot on the same data root.
# Sourced after system_test_lib.sh, once systemTestWork has made $work:
#
#   sessionBoot                                  # boots, waits for the port and the tables
#   sessionRun first w:':ACQuire:STOPAfter SEQuence' q:':ACQuire:STOPAfter?'
#   sessionHas first '= :ACQUIRE:STOPAFTER SEQUENCE' "the stop condition did not read back"
#   sessionWhole "after the writes"              # answers, acquires, no task stopped
#   sessionRestart                               # exit (saves), boot again
#   sessionEnd                                   # exit, status 0
#
# Each session keeps its client's output in $work/NAME.out, one "= ANSWER" line per
# query; the board's output of the current boot is $out ($work/bootN.out).

sessionClient="/usr/bin/python3 $(dirname "${BASH_SOURCE[0]}")/gpib_session_client.py"
sessionBoots=0

# sessionBoot: boots the board (shell input on descriptor 3) with MVL_GPIB_PORT set,
# and returns once the port answers a query and the probe monitor has built every
# channel's tables for what is attached. Until then a channel can be on the empty
# table its accessory's identification publishes: a volts-per-division set is kept
# as the requested click only, and the gain follows when the table comes, so an
# acquisition started meanwhile would still run at the old gain.
sessionBoot() {
  [ -n "${MVL_GPIB_PORT:-}" ] || gpibPort
  sessionBoots=$((sessionBoots + 1))
  out=$work/boot$sessionBoots.out
  startBoard
  waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
  waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
  sessionWaitAnswers "the GPIB port does not answer"
  waitUntil "the probe monitor did not finish the boot's channel tables" bootChannelTablesBuilt
}

# sessionAnswers: a session's query is answered (the port is on line and served).
sessionAnswers() { $sessionClient "$MVL_GPIB_PORT" 'q:*IDN?' >"$work/ready.out" 2>&1; }

# sessionWaitAnswers MESSAGE: waits (a minute, as waitUntil) until a session's query
# is answered, else fails with MESSAGE, what the client got last (a refused
# connection or a time-out) and the shell's task list (where the port's tasks wait).
sessionWaitAnswers() {
  local start=$SECONDS
  until sessionAnswers; do
    ownAlive $pid || fail "rtboard ended early ($1)"
    if [ $((SECONDS - start)) -ge 60 ]; then
      ask "i"
      fail "$1; the client printed: $(<"$work/ready.out")"$'\n'"$answer"
    fi
    pause 0.2
  done
}

# sessionRun NAME STEP...: one session of the client's steps (gpib_session_client.py),
# its output in $work/NAME.out; fails when the client does.
sessionRun() {
  local name=$1
  shift
  $sessionClient "$MVL_GPIB_PORT" "$@" >"$work/$name.out" 2>&1 ||
    { cat "$work/$name.out"; fail "session $name failed"; }
}

# sessionAnswer NAME N: the N-th answer (from 1) of session NAME, without "= ".
sessionAnswer() { grep '^= ' "$work/$1.out" | sed -n "$2p" | sed 's/^= //'; }

# sessionHas NAME LINE MESSAGE: session NAME printed LINE (a whole line), else fails.
sessionHas() { grep -qxF -- "$2" "$work/$1.out" || { cat "$work/$1.out"; fail "$3"; }; }

# sessionEnd: the shell's "exit" (the transaction manager saves on the way out);
# fails unless the board ends with status 0.
sessionEnd() {
  endBoard
  grep -q "Assertion failed\|assert failed" "$out" && fail "an assertion failed"
  return 0
}

# sessionRestart: sessionEnd, then sessionBoot on the same data root and port.
sessionRestart() {
  sessionEnd
  sessionBoot
}

# sessionAcqCount: the acquisitions counted since the settings last changed.
sessionAcqCount() {
  sessionRun acqcount 'q::ACQuire:NUMACq?'
  sessionAnswer acqcount 1 | awk '{ print $2 }'
}

# sessionAcqWait N WHAT: waits until N more acquisitions have completed (within
# $sessionAcqSeconds, a minute unless a test with long records sets more), else
# asks where the acquisition stands and fails with WHAT.
#
# The count starts again from 0 with the first acquisition (or preview) of new
# settings, which on a loaded host can come after the first reading here: that
# reading is then still the old settings' count, and a long record would need as
# many acquisitions again to pass it. So the acquisitions are counted from the
# lowest reading so far.
sessionAcqWait() {
  local first low count start=$SECONDS
  first=$(sessionAcqCount)
  low=$first
  until count=$(sessionAcqCount); [ "$count" -ge $((low + $1)) ]; do
    [ "$count" -lt "$low" ] && low=$count
    ownAlive $pid || fail "rtboard ended early ($2)"
    if [ $((SECONDS - start)) -ge "${sessionAcqSeconds:-60}" ]; then
      acqStallReport
      fail "$2 (counts: first $first, lowest $low, last $count)"
    fi
    pause 0.2
  done
}

# sessionWhole WHAT: the instrument works: *IDN? answers within ten seconds, the
# shell answers its task list, an acquisition completes (sessionAcqWait) and no task
# is stopped; else fails with WHAT. Ask it once the settings are in (after *OPC?).
sessionWhole() {
  MVL_SESSION_TIMEOUT_MS=10000 sessionRun idn 'q:*IDN?'
  grep -q '^= [^,]*,[^,]*,' "$work/idn.out" || { cat "$work/idn.out"; fail "$1: *IDN? gave no identification"; }
  askSeconds=10 ask "i"
  grep -q "tmgr" <<<"$answer" || fail "$1: the shell's task list is not answered"
  sessionAcqWait 1 "$1: the acquisitions do not advance"
  noTaskStopped "$1"
}

# acqStallReport: asks where the acquisition stands (the engine's state and counts,
# each process's state and what it waits for, the task list), so that a failure's
# copy of the board's output shows it.
acqStallReport() {
  local line
  for line in "acqEngStat 0" "sdtShow" "i"; do
    askSeconds=20 ask "$line"
  done
}
