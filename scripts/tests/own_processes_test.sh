#!/usr/bin/env bash
# ownPid/ownAlive/ownKill: a noted process is signalled and watched while it runs,
# and never once its pid names another process (shown by making the note say
# another start, as a reused pid would); a process noted after its end and a zombie
# are not alive; a command name with spaces and parentheses does not shift the
# fields read (the start time is checked against a reader of its own).
set -u
. "$(dirname "$0")/../own_processes.sh"
failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
# The start time (field 22 of the process's stat, after the command name).
startOf() {
  /usr/bin/python3 -c 'import sys; s = open("/proc/%s/stat" % sys.argv[1]).read(); print(s[s.rindex(")") + 2:].split()[19])' "$1"
}
work=$(mktemp -d)
pids=""
trap 'for p in $pids; do kill -9 $p 2>/dev/null; wait $p 2>/dev/null; done; rm -rf "$work"' EXIT

sleep 60 &
sleeper=$!
pids+=" $sleeper"
ownPid $sleeper
check "ownPid notes the process's start" [ "${ownStarts[$sleeper]}" = "$(startOf $sleeper)" ]
check "a noted process that runs is alive" ownAlive $sleeper

# The same pid with another start: a process that reused the number.
noted=${ownStarts[$sleeper]}
ownStarts[$sleeper]=$((noted + 1))
check "a pid whose noted process has ended is not alive" eval '! ownAlive $sleeper'
ownKill KILL $sleeper
sleep 0.2
check "ownKill spares the process that reused the pid" kill -0 $sleeper
ownStarts[$sleeper]=$noted
ownKill KILL $sleeper
wait $sleeper 2>/dev/null
check "ownKill ends the noted process" eval '! kill -0 $sleeper 2>/dev/null'
check "an ended process is not alive" eval '! ownAlive $sleeper'
check "ownKill of an ended process succeeds quietly" ownKill KILL $sleeper

# A process noted after it had ended is never signalled.
true &
gonePid=$!
wait $gonePid
ownPid $gonePid
check "a process noted after its end is gone" [ "${ownStarts[$gonePid]}" = gone ]
check "and is not alive" eval '! ownAlive $gonePid'

# A command name with a space and a closing parenthesis.
cp "$(command -v sleep)" "$work/a) b"
"$work/a) b" 60 &
odd=$!
pids+=" $odd"
ownPid $odd
check "a command name with ') ' reads the right start" [ "${ownStarts[$odd]}" = "$(startOf $odd)" ]
check "and its process is alive" ownAlive $odd

# A zombie: a child that ended and that its parent has not waited for.
/usr/bin/python3 -c 'import os, time
child = os.fork()
if child == 0:
    os._exit(0)
print(child, flush=True)
time.sleep(60)' >"$work/zombie" &
pids+=" $!"
for _ in $(seq 1 100); do [ -s "$work/zombie" ] && break; sleep 0.1; done
zombie=$(cat "$work/zombie")
for _ in $(seq 1 100); do [ "$(awk '{ print $3 }' /proc/$zombie/stat 2>/dev/null)" = Z ] && break; sleep 0.1; done
check "the child is a zombie" [ "$(awk '{ print $3 }' /proc/$zombie/stat 2>/dev/null)" = Z ]
check "a zombie is not alive" eval '! ownAlive $zombie'
check "an empty pid is not alive" eval '! ownAlive ""'

[ $failures = 0 ] || { echo "$failures failed"; exit 1; }
echo "own processes test passed"
