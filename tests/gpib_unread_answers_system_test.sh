#!/usr/bin/env bash
# A controller that does not read its answers on the GPIB port: the port keeps
# answering. Query answers piled up unread (each message a query deadlock, several
# inside one message), a message whose answer is cut off by a protocol error while
# it is being talked, random lines read only now and then (three seeds), and a
# client that leaves with answers pending: after each, "*ESE 123;*ESE?" is answered
# within 5 s of the last line, every deadlock and interruption is in the event
# queue, and no task is stopped.
# Usage: gpib_unread_answers_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork gpib_unread_answers
unread="/usr/bin/python3 $(dirname "$0")/gpib_unread_client.py"

# unreadRun NAME MODE ARG...: one client run, its output in $work/NAME.out.
unreadRun() {
  local name=$1
  shift
  MVL_LINES_FILE=$work/$name.lines $unread "$MVL_GPIB_PORT" "$@" >"$work/$name.out" 2>&1 ||
    { cat "$work/$name.out"; fail "$name: the port stopped answering"; }
}

# eventCodes NAME: the codes of the event queue, read after *ESR? (session NAME).
eventCodes() {
  sessionRun "$1" 'q:*ESR?' 'q::ALLEv?'
  sessionAnswer "$1" 2 | grep -oE '(^|,)-?[0-9]+,"' | tr -dc '0-9\n-'
}

sessionBoot
sessionRun quiet w:'*CLS'

# Twenty messages of sixty queries, none read: each message a query deadlock, and
# the parser still reads the message to its end.
# Whether the port reads ahead far enough to fill its input while the answers fill
# its output depends on how fast the parser starts answering: a pile may end with
# interrupted queries only, so it is sent again (every time answered) until one
# deadlocks, five piles at most.
for round in 1 2 3 4 5; do
  unreadRun "pile$round" pile 20 60 ':ACQuire:NUMAVg?'
  codes=$(eventCodes "pileEvents$round")
  grep -qx 430 <<<"$codes" && break
  [ $round -lt 5 ] || { cat "$work/pileEvents$round.out"; fail "no query deadlock was reported in five piles"; }
done
noTaskStopped "after the unread answers"

# A long answer being read when the next message, which asks nothing, interrupts
# it: the rest of the answer is dropped, and the controller's read still ends.
{
  printf ':ACQuire:NUMAVg?%.0s;' $(seq 199)
  printf ':ACQuire:NUMAVg?\n*CLS\n'
} >"$work/cut.txt"
for round in 1 2 3 4 5; do
  unreadRun "cut$round" lines "$work/cut.txt"
done
noTaskStopped "after the cut answers"

# A client that leaves with answers pending acts as a device clear: the next
# client's first line is the answer to its own query.
for round in 1 2 3; do
  unreadRun "leave$round" leave 20 60 ':ACQuire:NUMAVg?'
  unreadRun "fresh$round" fresh
done

# Random lines, read only now and then. The text of seeds 4 and 7 declares a
# definite-length block it does not finish, whose bytes the client sends at the end.
for seed in 4 7 11; do
  unreadRun "fuzz$seed" fuzz $seed 2000
  noTaskStopped "after the random lines of seed $seed"
done

sessionRun header w:':HEADer ON' w:':VERBose ON' w:'*CLS'
sessionWhole "after the unread answers"
sessionEnd
echo "gpib unread answers system test passed"
