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

# answered LINE TEXT: TEXT is printed between the echoed LINE and the next prompt.
answered() {
  awk -v line="-> $1" -v text="$2" '
    $0 == line { inside = 1; next }
    inside && /^-> / { inside = 0 }
    inside && index($0, text) { found = 1 }
    END { exit !found }' "$out" || fail "no \"$2\" in the answer to: $1"
}

# value LINE: the value the shell printed for LINE.
value() {
  awk -v line="-> $1" '$0 == line { getline; print; exit }' "$out"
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
