#!/usr/bin/env bash
# The B (delayed) trigger beside main triggers whose levels need the comparator
# pair of B's source, over the GPIB port as a remote controller sets them, in both
# orders: B on first, then a main trigger that has no B (runt, transition, timeout,
# set-up/hold, pattern, AMI communication, video): the main trigger is taken and B
# goes off without an event; the main trigger first, then B: B is refused with
# event 219 "Trigger delay not available". A glitch trigger and an edge trigger on
# the aux input keep B on. Afterwards every task runs and acquisitions advance.
# Usage: trigger_delay_conflict_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork trigger-delay-conflict
gpibPort

# B's edge on channel 1; every main trigger below on channel 2, the same pair.
reset=':TRIGger:A:TYPe EDGE;:TRIGger:A:EDGE:SOUrce CH1;:TRIGger:B:STATE OFF;:TRIGger:B:EDGE:SOUrce CH1'
bOn=':TRIGger:B:STATE ON'
refused='219,"Trigger delay not available"'
none='0,"No events to report - queue empty"'

# NAME|SETS|QUERY|ANSWER: a main trigger, the query that reads it back, its answer.
without=(
  'runt|:TRIGger:A:TYPe PULse;:TRIGger:A:PULse:CLAss RUNT;:TRIGger:A:PULse:SOUrce CH2|:TRIGger:A:PULse:CLAss?|RUNT'
  'transition|:TRIGger:A:TYPe PULse;:TRIGger:A:PULse:CLAss TRANsition;:TRIGger:A:PULse:SOUrce CH2|:TRIGger:A:PULse:CLAss?|TRANSITION'
  'timeout|:TRIGger:A:TYPe PULse;:TRIGger:A:PULse:CLAss TIMEOut;:TRIGger:A:PULse:TIMEOut:POLarity EITher;:TRIGger:A:PULse:SOUrce CH2|:TRIGger:A:PULse:CLAss?|TIMEOUT'
  'setup/hold|:TRIGger:A:TYPe LOGIc;:TRIGger:A:LOGIc:CLAss SETHold;:TRIGger:A:LOGIc:SETHold:CLOCk:SOUrce CH2;:TRIGger:A:LOGIc:SETHold:DATa:SOUrce CH2|:TRIGger:A:LOGIc:CLAss?|SETHOLD'
  'pattern|:TRIGger:A:TYPe LOGIc;:TRIGger:A:LOGIc:CLAss PATtern|:TRIGger:A:LOGIc:CLAss?|PATTERN'
  'AMI|:TRIGger:A:TYPe COMMunication;:TRIGger:A:COMMunication:CODe AMI;:TRIGger:A:COMMunication:SOUrce CH2|:TRIGger:A:TYPe?|COMMUNICATION'
)
with=(
  # The class before the type: the type alone, on the class the rows before left
  # (timeout), would take B off, as the commands of a message act in order.
  'glitch|:TRIGger:A:PULse:CLAss GLItch;:TRIGger:A:TYPe PULse;:TRIGger:A:PULse:SOUrce CH2|:TRIGger:A:PULse:CLAss?|GLITCH'
  'aux edge|:TRIGger:A:TYPe EDGE;:TRIGger:A:EDGE:SOUrce AUXiliary;:TRIGger:B:EDGE:SOUrce AUXiliary|:TRIGger:A:EDGE:SOUrce?|AUXILIARY'
)

# expectRun NAME TEXT: the session's answers are TEXT, line for line.
expectRun() {
  [ "$(grep '^= ' "$work/$1.out" | sed 's/^= //')" = "$2" ] ||
    { echo "expected:"; echo "$2"; echo "got:"; cat "$work/$1.out"; fail "$1: the answers differ"; }
}

# combination ROW KEEPS_B: both orders of the row's main trigger and B.
combination() {
  local name sets query answer
  IFS='|' read -r name sets query answer <<<"$1"
  local b=0 second=$refused
  [ "$2" = 1 ] && b=1 second=$none
  failWhere="$name, B first"
  sessionRun order1 w:":HEADer OFF;:DESE 255;*CLS;$reset;$bOn" q:':TRIGger:B:STATE?' \
    w:"$sets" q:"$query" q:':TRIGger:B:STATE?' q:':ALLEv?'
  expectRun order1 "1
$answer
$b
$none"
  failWhere="$name, B second"
  sessionRun order2 w:":HEADer OFF;:DESE 255;*CLS;$reset" w:"$sets" w:"$bOn" \
    q:"$query" q:':TRIGger:B:STATE?' q:':ALLEv?'
  expectRun order2 "$answer
$b
$second"
  failWhere="$name"
  noTaskStopped "after B beside the $name trigger"
  failWhere=""
}

# acquisitionsAdvance: the acquisition count grows while the last settings stand.
acquisitionsAdvance() {
  sessionRun count0 q:':ACQuire:NUMACq?'
  local before
  before=$(sessionAnswer count0 1)
  grows() {
    sessionRun count1 q:':ACQuire:NUMACq?'
    [ "$(sessionAnswer count1 1)" -gt "$before" ] 2>/dev/null
  }
  waitUntil "acquisitions do not advance after the trigger settings ($1)" grows
}

sessionBoot
sessionRun start w:':HEADer OFF;:TRIGger:A:MODe AUTO;:ACQuire:STATE RUN'
for row in "${without[@]}"; do combination "$row" 0; done
for row in "${with[@]}"; do combination "$row" 1; done
acquisitionsAdvance "the instrument's own inventory"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
sessionEnd

# The video trigger, on an inventory that has it (the start-up script turns it on
# before the inventory is taken), on a data root of its own.
video=$work/video.cmd
sed -e 's/^hwAccount_init$/VideoTriggerOverride = 1\nhwAccount_init/' "$startup/startup.cmd" >"$video"
grep -q '^VideoTriggerOverride = 1$' "$video" || fail "the start-up script has no hwAccount_init"
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$video" --data-root "$work/videodata"; }
sessionBoot
sessionRun start w:':HEADer OFF;:TRIGger:A:MODe AUTO;:ACQuire:STATE RUN'
combination 'video|:TRIGger:A:TYPe VIDeo;:TRIGger:A:VIDeo:SOUrce CH2|:TRIGger:A:TYPe?|VIDEO' 0
acquisitionsAdvance "video trigger"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
sessionEnd
echo "trigger delay conflict system test passed"
