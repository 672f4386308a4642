# Signalling and watching the processes a script started, by pid, safely.
# A pid names a process only until that process has ended and been reaped: a busy
# host (a stress run starts thousands of processes and threads a minute, and the
# pid range can be as small as 32768) hands the number to a new process within a
# minute, and a kill of it then ends some other program. So a script notes when
# each process of its own started (ownPid) and signals or watches it only while
# that same process runs. Sourced; uses bash builtins only (no process started),
# since the wait loops call ownAlive many times a second.

declare -gA ownStarts=()

# procStat PID: sets procState (R, S, Z, ...) and procStarted (clock ticks after
# boot) of process PID; status 1 when there is none.
procStat() {
  local stat
  procState="" procStarted=""
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  # The command name in parentheses may hold spaces: the fields start after it.
  stat=${stat##*) }
  local -a fields
  read -r -a fields <<<"$stat"
  procState=${fields[0]} procStarted=${fields[19]}
}

# ownPid PID...: notes processes of the script's own, right after starting them.
ownPid() {
  local p
  for p; do
    [ -n "$p" ] || continue
    if procStat "$p"; then ownStarts[$p]=$procStarted; else ownStarts[$p]=gone; fi
  done
}

# ownAlive PID: the process still runs; for a noted pid, the process ownPid noted
# (for another, any process of that pid, as kill -0 says).
ownAlive() {
  [ -n "${1:-}" ] && procStat "$1" && [ "$procState" != Z ] || return 1
  [ -z "${ownStarts[$1]+noted}" ] || [ "${ownStarts[$1]}" = "$procStarted" ]
}

# ownKill SIGNAL PID...: sends SIGNAL (KILL, TERM, ...) to each process that still
# runs; never to a pid whose noted process has ended. Status 0.
ownKill() {
  local signal=$1 p
  shift
  for p; do
    ownAlive "$p" && kill -s "$signal" "$p" 2>/dev/null
  done
  return 0
}
