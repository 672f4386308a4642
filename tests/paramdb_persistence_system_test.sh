#!/usr/bin/env bash
# Persistent values survive a real restart: a persistent value set and saved from the
# rtboard shell is back after rtboard was killed with SIGKILL and started again.
# The shell reaches the database object's members by their linker names, with the
# object (DbmsInterfaceLibPtr) as first argument.
# Usage: paramdb_persistence_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
mkdir -p "$tmp"
work=$(mktemp -d "$tmp/paramdb-persistence.XXXXXX")
pid=""
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; rm -rf "$work"' EXIT
out=""

fail() {
  echo "FAIL: $*"
  [ -n "$out" ] && { echo "--- rtboard printed:"; cat "$out"; }
  exit 1
}
member() {   # linker name of a dbmsDbObject member
  local name
  name=$(nm -D --defined-only "$firmware" | awk '{print $3}' | grep -m1 "^_ZN12dbmsDbObject$1") ||
    fail "no member $1 in the firmware"
  echo "$name"
}
begin=$(member 9dbmsBeginEjPi)
commit=$(member 10dbmsCommitEjih)
setLong=$(member 19dbmsSetCurrentValueEjjPKii)
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }

# gpibMgr_address (0x158054): a persistent-only long, 1 from the factory, 0 to 30.
# First boot: set it to 7 and commit with the save flag (the first transaction of a
# boot has id 1), then kill the board without an orderly exit.
out=$work/first.out
mkfifo "$work/input"
"$rtboard" $(boot) <"$work/input" >"$out" 2>&1 &
pid=$!
exec 3>"$work/input"
cat >&3 <<INPUT
dbmsShowParam 0x158054
tid = calloc 1, 8
value = calloc 1, 8
memset value, 7, 1
$begin DbmsInterfaceLibPtr, 0x14000, tid
$setLong DbmsInterfaceLibPtr, 0x14000, 0x158054, value, -1
$commit DbmsInterfaceLibPtr, 0x14000, 1, 1
dbmsShowParam 0x158054
INPUT
for _ in $(seq 1 300); do
  grep -q "value 7 range" "$out" && break
  kill -0 $pid 2>/dev/null || fail "rtboard ended early"
  sleep 0.1
done
grep -q "value 1 range 0 .. 30" "$out" || fail "gpibMgr_address did not start from its factory value"
grep -q "value 7 range" "$out" || fail "the set did not commit"
kill -9 $pid
wait $pid 2>/dev/null
pid=""
exec 3>&-

# Second boot: the power-up recall puts the saved value in the working area; an
# empty transaction commits it, as the power-up transaction does.
out=$work/second.out
timeout 60 "$rtboard" $(boot) >"$out" 2>&1 <<INPUT || fail "rtboard ended with status $?"
tid = calloc 1, 8
$begin DbmsInterfaceLibPtr, 0x14000, tid
$commit DbmsInterfaceLibPtr, 0x14000, 1, 0
dbmsShowParam 0x158054
INPUT
grep -q "value 7 range 0 .. 30" "$out" || fail "the saved value is not back after the restart"

echo "paramdb persistence system test passed"
