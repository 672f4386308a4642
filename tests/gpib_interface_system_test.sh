#!/usr/bin/env bash
# The GPIB interface on a booted board: the start-up script's hardware set-up wrote
# the interface's words; a controller's definite-length block holding line feeds
# arrives as one message and two messages in one write as two; the self-test with a
# chip whose data-line register reads 0 fails with that register's text, prints its
# steps when verbose, and leaves the port off the bus (no connection); with the chip
# sound it passes quietly and the port is back on line.
# Usage: gpib_interface_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork gpib_interface
visa="/usr/bin/python3 $(dirname "$0")/gpib_visa_client.py"

gpibPort

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"

# gpibHwInitC's words (the bridge and the interface card) are in place.
for word in "0x80068000 100696066" "0x80000000 65536" "0x80200314 77952" "0x802000C0 2147496064"; do
  set -- $word
  answerMatches "gpibChipSimSetupWord $1" "^value = $2 " || fail "set-up word at $1 is not $2: $answer"
done

answerMatches "DBGisGPIBonLine driver" "^value = 1 " || fail "the port is not on line: $answer"
$visa "$port" messages >"$work/visa1.out" 2>&1 || { cat "$work/visa1.out"; fail "PyVISA could not write"; }
# The port's processor runs them: the line feeds inside the block are data, so
# "*ESE 1" arrives as a message of its own and takes effect.
waitFor "gpibPortEnableMask 2" "^value = 1 " "the message after the block did not run"
waitFor "plq driver" "^GPIB Low Priority Input Queue - Number of messages: 0$" "the messages were not taken"

# Verbose self-test (byte 3 of the parameters) on a chip with a stuck register.
printf '%s\n' "params = calloc 1, 16" "text = calloc 1, 256" "memset params, 1, 4" >&3
ask "gpibChipSimStuckRead 0x11, 0"
askSeconds=120 ask "testGpib params, text"
grep -q "^value = 70 " <<<"$answer" || fail "testGpib did not fail: $answer"
for line in "1. Read Initial Values:" "2. BSR & DCR " "reg ofst=0x11, exp=0xaa, act=0x0" \
  "reg ofst=0x11, exp=0x55, act=0x0" "6 Count 0,1 "; do
  grep -qxF -- "$line" <<<"$answer" || fail "verbose testGpib did not print \"$line\": $answer"
done
answerMatches "puts text" "^reg ofst=0x11, exp=0xaa, act=0x0$" || fail "wrong result text: $answer"
answerMatches "DBGisGPIBonLine driver" "^value = 0 " || fail "a failed test left the port on line: $answer"
$visa "$port" refused >"$work/visa2.out" 2>&1 || { cat "$work/visa2.out"; fail "a controller connected off line"; }

# Sound chip, verbose off: a pass prints nothing and puts the port back on line.
ask "gpibChipSimStuckRead 0x11, -1"
ask "memset params, 0, 4"
askSeconds=120 ask "testGpib params, text"
grep -q "^value = 80 " <<<"$answer" || fail "testGpib did not pass: $answer"
[ "$(grep -vc '^value = ' <<<"$answer")" = 0 ] || fail "quiet testGpib printed: $answer"
answerMatches "DBGisGPIBonLine driver" "^value = 1 " || fail "testGpib left the port off line: $answer"

endBoard
echo "gpib interface system test passed"
