#!/usr/bin/env bash
# The command channels beside the GPIB port on a booted board: the terminal and
# the pipe run commands with their own processors; 25 PCs in turn on the virtual
# GPIB channel each get their answer, and the channel keeps one input queue and
# one error receiver; malformed, overlong and binary lines into the terminal and
# the port's socket give errors in the event queue and the channels answer on.
# Usage: gpib_channels_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork gpib_channels
client="/usr/bin/python3 $(dirname "$0")/gpib_channels_client.py"
gpibPort

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "i" "^gpibPipeTask " "no gpibPipeTask"

# The terminal: headers and long forms on (its own processor's defaults); an
# undefined header is an error of this channel's event queue.
printf '%s\n' '*IDN?' 'HEADER ON;VERBOSE ON' 'CMDB?' 'NO:SUCH:HEADER' 'ALLEV?' 'VERB OFF;CH1:POS 0.5;:CH1:POS?' \
  'CH5:POS 1' '*ESR?' 'EVMSG?' | $client text "$work/data/dbios" GPIBTTY >"$work/tty.out" 2>&1 ||
  { cat "$work/tty.out"; fail "the terminal client failed"; }
cat "$work/tty.out"
expect() { grep -qxF -- "$2" "$work/$1.out" || { cat "$work/$1.out"; fail "$3"; }; }
expect tty "MORVANTEL,Qrs5110,0,CF:91.1CT FV:" "*IDN? was not answered on the terminal"
expect tty ":CMDBATCH 1" "the terminal does not answer with its header in long form"
expect tty ':ALLEV 113,"Undefined header; Command not found; NO:SUCH:HEADER\0A"' "the undefined header is not in the terminal's event queue"
expect tty ":CH1:POS 500.0000E-3" "a set before a query of one message is not seen, or the short form is not used"
# CH4 in a header takes the suffixes 1 to 4: CH5 is no header of the tree.
expect tty ':EVM 113,"Undefined header; Command not found; CH5:POS "' "suffix 5 is not refused"

# The pipe is a channel of its own.
printf '%s\n' 'ACQ:STOPA SEQ' 'ACQ:STOPA?' 'ACQ:STOPA RUNST' | $client text "$work/data/dbios" GPIBPIPE \
  >"$work/pipe.out" 2>&1 || { cat "$work/pipe.out"; fail "the pipe client failed"; }
grep -qE "^:ACQ(UIRE)?:STOPA(FTER)? SEQ(UENCE)?$" "$work/pipe.out" || { cat "$work/pipe.out"; fail "the pipe did not run its set"; }

# 25 PCs in turn on the virtual channel; each next PC comes once the channel has
# closed the devices of the one before.
for pc in $(seq 1 25); do
  $client virtual "$work/data/dbios" 1 >"$work/virtual.out" 2>&1 ||
    { cat "$work/virtual.out"; fail "the virtual channel failed for PC $pc"; }
  expect virtual "MORVANTEL,Qrs5110,0,CF:91.1CT FV:" "PC $pc got no answer"
  passed() { answerMatches "gpibIoPasses" "value = $pc = "; }
  waitUntil "the channel did not restart after PC $pc" passed
  waitFor "errorReporterExternalReceivers" "^value = [0-9]+ = " "no count of error receivers"
  receivers=$(grep -E "^value = " <<<"$answer" | sed -E 's/^value = ([0-9]+) = .*/\1/')
  [ "$pc" = 1 ] && firstReceivers=$receivers
  [ "$receivers" = "$firstReceivers" ] || fail "PC $pc left $receivers error receivers, the first $firstReceivers"
done
waitFor "gpibChannelQueuesMade" "^value = 3 = " "restarts made new input queues (terminal, pipe, channel: 3)"

# Untrusted input: errors, never a crash; both channels answer afterwards.
$client fuzz-socket "$port" 7 >"$work/fuzz-socket.out" 2>&1 || { cat "$work/fuzz-socket.out"; fail "the port failed under fuzzing"; }
expect fuzz-socket "MORVANTEL,Qrs5110,0,CF:91.1CT FV:" "the port does not answer after fuzzing"
grep -q '113,"Undefined header; Command not found' "$work/fuzz-socket.out" || { cat "$work/fuzz-socket.out"; fail "no undefined header in the port's event queue"; }
grep -q '102,"Syntax error' "$work/fuzz-socket.out" || { cat "$work/fuzz-socket.out"; fail "no syntax error in the port's event queue"; }
$client fuzz-text "$work/data/dbios" GPIBTTY 11 >"$work/fuzz-tty.out" 2>&1 &
fuzzer=$!
ownPid $fuzzer
waitFor "gpibTtyInit \"/dbios/GPIBTTY\"" "^value = " "the terminal could not be started again"
wait $fuzzer || { cat "$work/fuzz-tty.out"; fail "the terminal failed under fuzzing"; }
expect fuzz-tty "MORVANTEL,Qrs5110,0,CF:91.1CT FV:" "the terminal does not answer after fuzzing"
grep -q '113,"Undefined header; Command not found' "$work/fuzz-tty.out" || { cat "$work/fuzz-tty.out"; fail "no undefined header in the terminal's event queue"; }
ask "i"
grep -q "^gpibIoTask " <<<"$answer" || fail "gpibIoTask is gone"
grep -q "^gpib " <<<"$answer" || fail "the gpib task is gone"
# Devices that cannot be opened end a channel with a message, nothing else.
ask 'gpibIoInit "/dbios/NOSUCH", ""'
waitPrinted "gpibIoTask: cannot open the channel's devices /dbios/NOSUCH, /dbios/NOSUCH"
ask 'gpibPipeInit "/dbios/NOSUCH", "/dbios/NOSUCH"'
waitPrinted "gpibTtyTask: cannot open the channel's devices /dbios/NOSUCH, /dbios/NOSUCH"
endBoard
echo "gpib channels system test passed"
