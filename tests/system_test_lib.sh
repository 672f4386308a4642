# Shared start of the system tests, sourced once a test has set rtboard, firmware,
# startup and tmp: a work folder, failing with what the board printed, the options
# of a boot with the real start-up script, and reading answers from the shell.

# systemTestWork NAME: a fresh folder $work under $tmp, removed at exit together
# with a board still running as $pid; $out is the board's output file.
systemTestWork() {
  mkdir -p "$tmp"
  work=$(mktemp -d "$tmp/$1.XXXXXX")
  pid=""
  out=""
  trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; rm -rf "$work"' EXIT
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

# waitFor LINE REGEX [MESSAGE]: asks LINE until its answer matches the extended
# REGEX (a minute, for a loaded host and the sanitizer build), else fails.
waitFor() {
  for _ in $(seq 1 300); do
    echo "$1" >&3
    sleep 0.2
    after "$1" | grep -qE -- "$2" && return 0
    kill -0 $pid 2>/dev/null || fail "rtboard ended early"
  done
  fail "${3:-no \"$2\" in the answer to: $1}"
}

# openClientQueue: a client queue of "tmgr" in the shell variables q and m.
openClientQueue() {
  printf '%s\n' "q = 0" "m = 0" "tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1" >&3
}

# sendSet PARAMETER ELEMENT SIZE VALUE: one set of SIZE bytes at the shell address
# VALUE through the client queue; the lock waits until "tmgr" took the queue's
# previous batch.
sendSet() {
  cat >&3 <<INPUT
tmgrQueueLockQueue q, 0
tmgrReqMessClearList m, 0
tmgrReqMessAddRequest m, $1, $2, $3, $4
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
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
  exec 4>"$work/input.pu"
  local asked=0 answers
  while :; do
    echo tmgrPowerupComplete >&4
    asked=$((asked + 1))
    for _ in $(seq 1 600); do
      answers=$(awk '$0 == "-> tmgrPowerupComplete" { getline; n++; if ($0 ~ /^value = 1 /) one = 1 }
                     END { print n + 0, one + 0 }' "$out")
      [ "${answers% *}" -ge "$asked" ] && break
      kill -0 $pid 2>/dev/null || fail "rtboard ended before its power-up transaction completed"
      sleep 0.1
    done
    [ "${answers#* }" = 1 ] && break
    [ "$asked" -lt 600 ] || fail "the power-up transaction did not complete"
    sleep 0.1
  done
  printf '%s\n' "$@" >&4
  exec 4>&-
  for _ in $(seq 1 1200); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  kill -0 $pid 2>/dev/null && fail "rtboard did not end after its input"
  wait $pid
  local status=$?
  pid=""
  [ $status -eq 0 ] || fail "rtboard ended with status $status"
}
