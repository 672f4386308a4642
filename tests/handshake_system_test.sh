#!/usr/bin/env bash
# Boots rtboard with the real start-up script and waits for the database handshake
# through the shell: acqWaitForDBComplete returns each time and calMgr_handshake
# counts the handshakes of this boot. The counter starts again at 1 on every boot,
# so later boots on the same data root must return too. The channels' table
# publishing waits for the database as well, in a task of its own, so the boot's
# own handshakes may land between two reads: a read is at least the one before
# plus the calls made since.
# Usage: handshake_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork handshake-system

run_boot() {   # run_boot NAME: runs the shell lines of stdin on the shared data root
  out=$work/$1.out
  timeout 60 "$rtboard" $(boot) >"$out" 2>&1
  status=$?
  [ $status -eq 0 ] || fail "$1: rtboard ended with status $status (a handshake that never returns)"
  grep -q "Assertion failed" "$out" && fail "$1: an assertion failed"
  grep -q "^error:" "$out" && fail "$1: an error line"
}
returned() {   # returned N: acqWaitForDBComplete came back N times
  n=$(answers acqWaitForDBComplete | grep -c '^value = ')
  [ "$n" -eq "$1" ] || fail "acqWaitForDBComplete returned $n times, not $1"
}
handshake_reads() {   # handshake_reads V...: the values isdbGetParam printed, in order, are at least V...
  got=$(grep -o "ParamID = 0xb4054, index = -1, value = -\?[0-9]*" "$out" | sed 's/.*value = //' | tr '\n' ' ')
  awk -v got="$got" -v want="$*" 'BEGIN { n = split(got, g, " "); m = split(want, w, " ")
    if (n != m) exit 1
    for (i = 1; i <= n; ++i) { if (g[i] < w[i] || (i > 1 && g[i] - g[i - 1] < w[i] - w[i - 1])) exit 1 }
  }' || fail "calMgr_handshake read [$got], expected at least [$* ] with the same steps"
}

run_boot first <<'INPUT'
m = dlopen("Map_Dll", 0)
dlsym m, "mapperUpDataReceiverReceiveData"
dlsym m, "mapperUpDataReceiverEndOfTransmission"
isdbGetParam 0xB4054, -1, -1, 0
acqWaitForDBComplete
acqWaitForDBComplete
isdbGetParam 0xB4054, -1, -1, 0
INPUT
returned 2
handshake_reads 0 2
# The senders were bound through these two names of "Map_Dll".
for name in mapperUpDataReceiverReceiveData mapperUpDataReceiverEndOfTransmission; do
  v=$(value "dlsym m, \"$name\"")
  case "$v" in
    "value = 0 "*|"") fail "Map_Dll has no $name: $v" ;;
  esac
done

run_boot second <<'INPUT'
isdbGetParam 0xB4054, -1, -1, 0
acqWaitForDBComplete
isdbGetParam 0xB4054, -1, -1, 0
INPUT
returned 1
handshake_reads 0 1

# The last boot ended with 1, the value the first handshake of a boot sends.
run_boot third <<'INPUT'
acqWaitForDBComplete
isdbGetParam 0xB4054, -1, -1, 0
INPUT
returned 1
handshake_reads 1
echo "PASS"
