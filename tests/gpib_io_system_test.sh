#!/usr/bin/env bash
# The virtual GPIB channel on a booted board: a Python client plays the PC on the
# channel's link devices and sends "*IDN?\n" with END; the reader and writer run
# and the channel's history records the message. When the PC closes, both tasks
# end; the next PC gets one new pair and its frame is recorded again.
# Usage: gpib_io_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork gpib_io
client="/usr/bin/python3 $(dirname "$0")/gpib_client.py"

# taskLines NAME: the lines of the last "i" that name the task.
taskLines() { after "i" | grep -E "^$1 "; }

# connect N: starts PC number N (its standard input on descriptor 5), waits until
# its frame is sent.
connect() {
  rm -f "$work/pc$1.in"
  mkfifo "$work/pc$1.in"
  $client "$work/data/dbios" <"$work/pc$1.in" >"$work/pc$1.out" 2>&1 &
  pc=$!
  ownPid $pc
  exec 5>"$work/pc$1.in"
  for _ in $(seq 1 600); do
    grep -qx "sent" "$work/pc$1.out" && return 0
    ownAlive $pc || break
    pause 0.1
  done
  cat "$work/pc$1.out"
  fail "PC $1 did not send its frame"
}

# disconnect: PC closes its devices and ends.
disconnect() {
  echo close >&5
  exec 5>&-
  wait $pc || { cat "$work/pc$1.out"; fail "PC $1 failed"; }
}

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "i" "^gpibIoTask " "no gpibIoTask"

connect 1
waitFor "gpibPrintVirtualHistory 1" "^1: \(6\) '\*IDN\?" "the first PC's frame is not received"
waitFor "i" "^gioWriter " "no gioWriter"
first=$(taskLines "gio(Reader|Writer)")
[ "$(echo "$first" | grep -c '^gioReader ')" = 1 ] || fail "not one gioReader: $first"
[ "$(echo "$first" | grep -c '^gioWriter ')" = 1 ] || fail "not one gioWriter: $first"
echo "$first" | awk '$4 != 124 { exit 1 }' || fail "the channel's tasks are not at POSIX priority 131: $first"
taskLines gpibIoTask | awk '$4 != 123 { exit 1 }' || fail "gpibIoTask is not at POSIX priority 132"

disconnect 1
# The end of the PC's input stops both tasks; the task waits for the next PC.
channelTasksGone() { ask "i"; ! grep -qE "^gio(Reader|Writer) " <<<"$answer"; }
waitUntil "the channel's tasks outlived the PC" channelTasksGone
grep -q "^gpibIoTask " <<<"$answer" || fail "gpibIoTask ended with the PC"

connect 2
waitFor "gpibPrintVirtualHistory 1" "^1: \(6\) '\*IDN\?" "the second PC's frame is not received"
waitFor "i" "^gioWriter " "no gioWriter for the second PC"
second=$(taskLines "gio(Reader|Writer)")
[ "$(echo "$second" | grep -c '^gioReader ')" = 1 ] || fail "not one gioReader: $second"
[ "$(echo "$second" | grep -c '^gioWriter ')" = 1 ] || fail "not one gioWriter: $second"
[ "$(echo "$first" | awk '{print $3}' | sort)" != "$(echo "$second" | awk '{print $3}' | sort)" ] ||
  fail "the second PC found the first PC's tasks"
disconnect 2

echo "plqio" >&3
endBoard
grep -q "You must specify a driver" "$out" || fail "plqio without a driver did not say so"
echo "gpib io system test passed"
