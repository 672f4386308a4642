# Shared start of the system tests, sourced once a test has set rtboard, firmware,
# startup and tmp: a work folder, failing with what the board printed, the options
# of a boot with the real start-up script, and reading answers from the shell.
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/own_processes.sh"

# systemTestWork NAME: a fresh folder $work under $tmp, removed at exit together
# with a board still running as $pid; $out is the board's output file.
systemTestWork() {
  mkdir -p "$tmp"
  work=$(mktemp -d "$tmp/$1.XXXXXX")
  pause 0   # opened here, so that subshells share it
  pid=""
  out=""
  trap 'ownKill KILL $pid; rm -rf "$work"' EXIT
}

# fail MESSAGE: says what failed (after $failWhere, when set) and what the board
# printed, and ends the test.
fail() {
  echo "FAIL${failWhere:+ ($failWhere)}: $*"
  [ -n "$out" ] && [ -f "$out" ] && { echo "--- rtboard printed ($out):"; cat "$out"; }
  exit 1
}

# The options of a boot with the real start-up script and the data root in $work.
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }

# startBoard: boots the board with its shell input on descriptor 3 and its output
# in $out (set $out first).
startBoard() {
  rm -f "$work/input"
  mkfifo "$work/input"
  "$rtboard" $(boot) <"$work/input" >"$out" 2>&1 &
  pid=$!
  ownPid $pid
  exec 3>"$work/input"
}

# endBoard: ends the shell with "exit", waits for the board and fails unless it
# ended with status 0.
endBoard() {
  echo "exit" >&3
  exec 3>&-
  wait $pid
  local status=$?
  pid=""
  [ $status -eq 0 ] || fail "rtboard ended with status $status"
}

# after LINE: what the shell printed for the last LINE.
after() {
  awk -v line="-> $1" '$0 == line { text = ""; inside = 1; next }
    inside && /^-> / { inside = 0 }
    inside { text = text $0 "\n" }
    END { printf "%s", text }' "$out"
}

# pause SECONDS: sleeps without starting a process (a read that times out on a pipe
# of its own that nobody writes to): the wait loops here run many times a second, and
# a process started each time cost more than the board under test on a busy host.
pause() {
  if [ -z "${pauseFd:-}" ]; then
    local fifo="${work:-${TMPDIR:-/tmp}}/.pause.$BASHPID"
    mkfifo "$fifo" && exec {pauseFd}<>"$fifo"
    rm -f "$fifo"
  fi
  read -r -t "$1" -u "$pauseFd" _ || :
}

# ask LINE: sends LINE to the shell and sets $answer to its whole answer. A comment
# line of its own follows LINE; once the shell echoed it, LINE has been answered
# (an earlier answer, or one still being printed, is never taken for it). Waits a
# minute at most, or $askSeconds when a test sets it (a long calibration).
# The board's output is read on from the end of the last answer (from its start for
# a new board or output file), a line at a time and with no process started.
ask() {
  local mark="# answered $BASHPID.${EPOCHREALTIME/./}" start=$SECONDS line="" rest="" text="" inside=0
  printf '%s\n%s\n' "$1" "$mark" >&3
  while :; do
    line=""
    # (The board's output file appears once its process has started.)
    if [ "${askReaderOf:-}" != "$pid:$out" ] && [ -e "$out" ]; then
      [ -n "${askReader:-}" ] && exec {askReader}<&-
      exec {askReader}<"$out"
      askReaderOf="$pid:$out"
    fi
    if [ "${askReaderOf:-}" = "$pid:$out" ] && IFS= read -r line <&"$askReader"; then
      line=$rest$line
      rest=""
      [ "$line" = "-> $mark" ] && break
      if [ "$line" = "-> $1" ]; then
        text=""
        inside=1
      elif [ $inside = 1 ]; then
        text+=$line$'\n'
      fi
      continue
    fi
    rest+=$line   # the start of a line still being written
    ownAlive $pid || fail "rtboard ended early (asking: $1)"
    [ $((SECONDS - start)) -lt ${askSeconds:-60} ] || fail "no answer to: $1"
    pause 0.05
  done
  while [[ $text == *$'\n' ]]; do text=${text%$'\n'}; done
  answer=$text
}

# waitUntil MESSAGE COMMAND...: runs COMMAND until it succeeds (a minute, for a loaded
# host and the sanitizer build), else fails with MESSAGE.
waitUntil() {
  local message=$1 start=$SECONDS
  shift
  until "$@"; do
    ownAlive $pid || fail "rtboard ended early ($message)"
    [ $((SECONDS - start)) -lt 60 ] || fail "$message"
    pause 0.2
  done
}

# shellNumber LINE: asks LINE and sets $number to the decimal value of its answer
# ("value = N = 0x..."), else fails.
shellNumber() {
  ask "$1"
  number=$(grep -oE 'value = -?[0-9]+' <<<"$answer" | head -n 1 | grep -oE -- '-?[0-9]+$')
  [ -n "$number" ] || fail "no value in the answer to: $1"
}

# answerMatches LINE REGEX: asks LINE; its answer matches the extended REGEX.
answerMatches() {
  ask "$1"
  grep -qE -- "$2" <<<"$answer"
}

# waitFor LINE REGEX [MESSAGE]: asks LINE until its answer matches the extended
# REGEX, else fails.
waitFor() {
  waitUntil "${3:-no \"$2\" in the answer to: $1}" answerMatches "$1" "$2"
}

# printed TEXT: the board has printed TEXT (a fixed string) somewhere.
printed() { grep -qF -- "$1" "$out"; }

# waitPrinted TEXT [MESSAGE]: waits until the board printed TEXT, e.g. a log line of
# another task, which the log task writes when it runs.
waitPrinted() {
  waitUntil "${2:-never printed: $1}" printed "$1"
}

# openClientQueue: a client queue of "tmgr" in the shell variables q and m. Its
# completion call-back prints "client batch complete" after each batch; the lines
# an earlier queue printed are not this one's.
openClientQueue() {
  clientBatches=0
  clientBatchLines=$(grep -cx "client batch complete" "$out" 2>/dev/null || true)
  printf '%s\n' "q = 0" "m = 0" \
    'tmgrCreateInputQueue TmgrPtr, 0x8000, 25, puts, "client batch complete", &q, &m, 1' >&3
}

# pressRunStop: a front-panel Run/Stop request (acqMgr_FPrunStop = ON) through the
# client queue of openClientQueue.
pressRunStop() {
  if [ -z "${runStopOn:-}" ]; then
    printf '%s\n' "flag = 0x00268004" "on = calloc 1, 4" "memcpy on, &flag, 4" >&3
    runStopOn=1
  fi
  sendSet 0x00060070 -1 4 on
}

# eventLogHas TEXT: an entry of the event log, walked through its reader as a
# client would (the log prints nothing), reads TEXT. Needs the shell input open.
eventLogHas() {
  printf '%s\n' "entry = calloc 1, 88" "text = calloc 1, 128" >&3
  ask "EveLogFirstLogEntry EventLoggerPtr, entry"
  while grep -q "^value = 0 " <<<"$answer"; do
    ask "EveLogLogEntryAsString EventLoggerPtr, entry, text, 128"
    ask "puts text"
    grep -qF -- "$1" <<<"$answer" && return 0
    ask "EveLogNextLogEntry EventLoggerPtr, entry"
  done
  return 1
}

# clientBatchesComplete: "tmgr" completed every batch sent through the client queue.
clientBatchesComplete() {
  [ $(($(grep -cx "client batch complete" "$out") - ${clientBatchLines:-0})) -ge "$clientBatches" ]
}

# quietScreen: channel 1 (on from the factory) and the graticule switched off
# through the client queue (opened here), so that the screen holds only what the
# test draws: no trace, no marker, no graticule.
quietScreen() {
  openClientQueue
  printf '%s\n' "quietOff = 0x00264004" "vQuietOff = calloc 1, 4" "memcpy vQuietOff, &quietOff, 4" >&3
  sendSet 0x003C8070 0 4 vQuietOff   # wfmMgr_state, channel 1
  sendSet 0x001601F0 -1 4 vQuietOff  # dsyMgr_gratType
  # The boot's display settings arrive on their own time: until the settings'
  # palette is loaded the empty graticule shows in the start-up palette's red, and
  # the graticule and channel 1 go only once these sets reached the display.
  waitUntil "the screen never went black after switching channel 1 and the graticule off" screenBlack
}

# screenBlack: every pixel of the screen picture is black, but for the
# horizontal-reference caret, which is always shown (one of its three forms, in
# screen rows 44-49 of the graticule's columns 24-523).
screenBlack() {
  answerMatches "boardsimScreenPng \"$work/quiet.png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  [ "$(/usr/bin/python3 -c 'import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
print(sum(1 for y in range(480) for x in range(640)
          if im.getpixel((x, y)) != (0, 0, 0) and not (44 <= y <= 49 and 24 <= x <= 523)))' "$work/quiet.png")" = 0 ]
}

# sendSet PARAMETER ELEMENT SIZE VALUE: one set of SIZE bytes at the shell address
# VALUE through the client queue; returns once "tmgr" completed the batch. The lock
# alone would not do: between a send and the moment "tmgr" takes the batch the
# queue is free, and a second send then is refused with a failed assertion.
sendSet() {
  [ -n "${clientBatches:-}" ] || fail "sendSet needs the client queue of openClientQueue"
  clientBatches=$((clientBatches + 1))
  cat >&3 <<INPUT
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, $1, $2, $3, $4
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
  waitUntil "\"tmgr\" did not complete the batch setting $1" clientBatchesComplete
}

# stopAcquisitions: once the power-up transaction is committed, the probe monitor
# idle with every channel's tables rebuilt for what is attached: the channel tables
# the boot has it build are all in, so that nothing but the shell touches the
# hardware from here on. Each table is a batch the monitor hands to "tmgr" and the
# executor then applies (setting the acquisition up again, its headers' scales
# among it): immediateQSettle returns once those batches are through "tmgr", and
# acqMgr_runStop, set to ACQstop through a client queue after that, reaches the
# executor after them. acqMgr_acqStatus showing ACQstopped (or ACQpreviewing, when
# a setting the boot still delivers changes the stopped record): the executor has
# applied the tables, stopped the hardware, and no executor start arms the board
# afterwards. Stopped, the executor's slow timer leaves the trigger logic's latches
# alone, so shell steps may read and drive them.
stopAcquisitions() {
  waitFor "tmgrPowerupComplete" "value = 1 " "the power-up transaction did not complete"
  waitUntil "the probe monitor did not finish the boot's channel tables" bootChannelTablesBuilt
  ask "immediateQSettle"
  [ -n "${clientBatches:-}" ] || openClientQueue
  printf '%s\n' "runStopValue = 0x00664004" "runStopBytes = calloc 1, 4" "memcpy runStopBytes, &runStopValue, 4" >&3
  sendSet 0x00938070 -1 4 runStopBytes   # acqMgr_runStop = ACQstop
  waitFor "dbmsShowParam 0x009A8070" "value enumerator 0x00(6c8|bd0)004" "the acquisition did not stop"
}

# readPeriodPs: periodPs := 100 samples at the main sample interval, in
# picoseconds: the period of a board signal 100 samples long.
readPeriodPs() {
  ask "isdbGetParam 0x00688060, -1, -1, 0"   # acqMgr_mainSampleInterval
  local interval
  interval=$(sed -n 's/.*index = -1, value = \([^ ]*\).*/\1/p' <<<"$answer" | tail -n 1)
  [ -n "$interval" ] || fail "no sample interval: $answer"
  periodPs=$(/usr/bin/python3 -c "import sys; print(round(100 * float(sys.argv[1]) * 1e12))" "$interval")
}

# acquireAndStop FILE: channel 1 acquires a few records with the input just set,
# then the acquisitions stop; the slot keeps the last record, written to FILE
# (acqShowRecord). The records are counted once the boot's channel tables are in:
# a record acquired while the probe monitor rebuilds them mixes two settings.
channel1Records() {
  ask "acqRecordCounter 0"
  sed -n 's/^value = \(-\{0,1\}[0-9]*\) .*/\1/p' <<<"$answer" | tail -n 1
}
channel1AcquiredAgain() { local c; c=$(channel1Records); [ -n "$c" ] && [ "$c" -gt $((recordsBefore + 2)) ]; }
acquireAndStop() {
  waitFor "tmgrPowerupComplete" "value = 1 " "the power-up transaction did not complete"
  waitUntil "the probe monitor did not finish the boot's channel tables" bootChannelTablesBuilt
  recordsBefore=$(channel1Records)
  [ -n "$recordsBefore" ] || fail "no acquisition counter"
  waitUntil "channel 1 acquired nothing with the new input" channel1AcquiredAgain
  stopAcquisitions
  ask "acqShowRecord 0, 0"
  printf '%s\n' "$answer" >"$1"
}

# bootChannelTablesBuilt: the probe monitor has identified what each port has
# attached and rebuilt its channel's tables (the boot's first pass only asks for the
# codes; a later pass, once a code came, rebuilds), and is idle.
bootChannelTablesBuilt() {
  ask "showProbeMonitor"
  [ "$(grep -cE '^Ch[1-4] code [0-9]+ .* rebuilds [1-9][0-9]* ' <<<"$answer")" -eq 4 ] &&
    grep -q "passes [1-9][0-9]*, idle" <<<"$answer"
}

# recordCodes: filters acqShowRecord's answer into the converters' 8-bit codes, one
# a line: each record word's signed high byte plus the middle code 128.
recordCodes() {
  awk 'NR > 1 && /^-?[0-9]/ { for (i = 1; i <= NF; ++i) print (int(($i < 0 ? $i + 65536 : $i) / 256) + 128) % 256 }'
}

# wholePeriodSpan: filters codes (one a line) into "amplitude middle" of a sine. The
# input noise (about half a code RMS) makes the extremes unreliable, so both come from
# whole periods: the middle is their mean, the amplitude sqrt(2) times their RMS about
# it (the noise adds under 0.02 codes).
wholePeriodSpan() {
  awk '{ c[n++] = $1; s += $1 }
       END {
         m = s / n; first = -1; last = -1
         for (i = 1; i < n; ++i) if (c[i - 1] < m && c[i] >= m) { if (first < 0) first = i; last = i }
         if (first < 0 || last <= first) { first = 0; last = n }
         s = 0; for (i = first; i < last; ++i) s += c[i]; m = s / (last - first)
         q = 0; for (i = first; i < last; ++i) q += (c[i] - m) ^ 2
         printf "%.6f %.6f\n", sqrt(2 * q / (last - first)), m }'
}

# takeDigitizers: the booted instrument acquires on its own; stop its acquisitions,
# let the one-splat cycle under way end and leave the engine with nothing to run, so
# that only the shell sets the digitizers up.
takeDigitizers() {
  waitFor 'taskNameToId "acqEngineOneSplat"' "value = [1-9]" "the first batch did not prepare the engine"
  stopAcquisitions   # no setting the boot still delivers starts an acquisition
  ask "use_acq_engine = 1"
  waitFor "acqEngineState" "value = 2" "the one-splat cycle under way did not end"
}

# answered LINE TEXT: TEXT is printed between the echoed LINE and the next prompt.
answered() {
  awk -v line="-> $1" -v text="$2" '
    $0 == line { inside = 1; next }
    inside && /^-> / { inside = 0 }
    inside && index($0, text) { found = 1 }
    END { exit !found }' "$out" || fail "no \"$2\" in the answer to: $1"
}

# value LINE: the value the shell printed for LINE.
# answers LINE: the shell's answer to each run of LINE in $out, one per line: its
# "value = " line (other tasks may log between the echo and the answer), else the
# first line after the echo.
answers() {
  awk -v line="-> $1" '
    function flush() { if (open) print (ans != "" ? ans : first); open = 0 }
    $0 == line { flush(); open = 1; first = ""; ans = ""; next }
    open && /^-> / { flush(); next }
    open && ans == "" && /^value = / { ans = $0; next }
    open && first == "" { first = $0 }
    END { flush() }' "$out"
}

value() {
  answers "$1" | head -n 1
}

# bootAfterPowerup LINE...: boots the board (output in $out), waits until "tmgr"
# committed its power-up transaction (the committed values are the factory ones
# until then), runs the LINEs in its shell and waits for the board to end.
bootAfterPowerup() {
  rm -f "$work/input.pu"
  mkfifo "$work/input.pu"
  "$rtboard" $(boot) <"$work/input.pu" >"$out" 2>&1 &
  pid=$!
  ownPid $pid
  exec 4>"$work/input.pu"
  # Two minutes at most (a loaded host, the sanitizer build): a start that stops on
  # the way must fail the test, not hang it until its time limit.
  local asked=0 answers deadline=$((SECONDS + 120))
  while :; do
    echo tmgrPowerupComplete >&4
    asked=$((asked + 1))
    while :; do
      answers=$(awk '$0 == "-> tmgrPowerupComplete" { getline; n++; if ($0 ~ /^value = 1 /) one = 1 }
                     END { print n + 0, one + 0 }' "$out")
      [ "${answers% *}" -ge "$asked" ] && break
      ownAlive $pid || fail "rtboard ended before its power-up transaction completed"
      [ $SECONDS -lt $deadline ] || fail "the shell did not answer tmgrPowerupComplete within two minutes"
      pause 0.1
    done
    [ "${answers#* }" = 1 ] && break
    [ $SECONDS -lt $deadline ] || fail "the power-up transaction did not complete within two minutes"
    pause 0.1
  done
  printf '%s\n' "$@" >&4
  exec 4>&-
  for _ in $(seq 1 1200); do
    ownAlive $pid || break
    pause 0.1
  done
  ownAlive $pid && fail "rtboard did not end after its input"
  wait $pid
  local status=$?
  pid=""
  [ $status -eq 0 ] || fail "rtboard ended with status $status"
}

# hostlinkPorts: three consecutive free TCP ports above 1024 for the host link's
# channels; the first in $port and MVL_HOSTLINK_PORT.
hostlinkPorts() {
  freePorts 3
  export MVL_HOSTLINK_PORT=$port
}

# freePorts COUNT: COUNT consecutive free TCP ports of our own, the first in $port.
# They lie below the kernel's range for outgoing connections, where no client socket
# of another test can take one between this check and the board's listen, and each
# is held by a lock file for as long as this test's shell lives, so that two tests
# running at once never pick the same one.
freePorts() {
  local count=$1 low tries k fd
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || low=32768
  mkdir -p "${TMPDIR:-/tmp}/mvl-test-ports"
  port=""
  for ((tries = 0; tries < 200; tries++)); do
    local base=$((10000 + RANDOM % (low - 10000 - count))) held=()
    for ((k = 0; k < count; k++)); do
      exec {fd}>>"${TMPDIR:-/tmp}/mvl-test-ports/$((base + k))"
      if ! flock -n "$fd"; then
        exec {fd}>&-
        break
      fi
      held+=("$fd")
    done
    if [ ${#held[@]} -eq "$count" ] && /usr/bin/python3 - "$base" "$count" <<'PY'; then
import socket, sys
base, count = int(sys.argv[1]), int(sys.argv[2])
socks = []
try:
    for k in range(count):
        s = socket.socket()
        s.bind(("127.0.0.1", base + k))
        socks.append(s)
except OSError:
    sys.exit(1)
PY
      port=$base
      return 0
    fi
    for fd in "${held[@]}"; do exec {fd}>&-; done
  done
  fail "no free ports"
}

# gpibPort: a free TCP port of our own for the GPIB port's socket (other boards may
# be serving the default one), in $port and MVL_GPIB_PORT.
gpibPort() {
  freePorts 1
  export MVL_GPIB_PORT=$port
}

# noTaskStopped WHAT: the shell's task list ("i") shows every task ready, pended or
# delayed; a task suspended (on an assertion, or asked to stop) fails with WHAT and
# the list.
noTaskStopped() {
  ask "i"
  local stopped
  stopped=$(awk '$1 != "NAME" && $NF ~ /^(SUSPEND|[A-Z]+\+S)$/' <<<"$answer")
  [ -z "$stopped" ] || fail "$1: a task is stopped:"$'\n'"$stopped"$'\n'"$answer"
}
