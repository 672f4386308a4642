#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks the trigger system on the
# running instrument: the trigger hardware's power-on state after the
# acquisition block's init; the edge trigger's level and slope, set through a client
# queue of the transaction manager, reach the level DAC and the source register and
# move where the simulated board triggers; a holdoff longer than the signal's period
# skips edges; delayed events by time and by events fire on the board.
# Usage: trigger_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-system
out=$work/board.out

uiLevel=0x017100DC        # trigMgr_UImainTriggerLevel (float, volts)
mainSlope=0x00DC8070      # trigMgr_mainSlope
TRIGslopeNegative=0x003AC004
TRIGslopePositive=0x003B0004

# num LINE: the number the shell answered for LINE ("value = 54 = 0x36" -> 54).
num() {
  ask "$1"
  sed -n 's/^value = \([-+0-9.eE]*\).*/\1/p' <<<"$answer" | head -n 1
}
# advanced LINE FROM BY: the counter LINE answers has moved at least BY past FROM.
advanced() { [ "$(num "$1")" -ge $(($2 + $3)) ]; }
# eventsPass N: waits until the board fired N more main events (the settings before
# this call govern the later ones).
eventsPass() {
  local from
  from=$(num triggerSimMainEvents)
  waitUntil "the board fired no $1 main events" advanced triggerSimMainEvents "$from" "$1"
}
phaseAbove() { [ "$(num triggerSimMainPhase)" -gt "$1" ]; }
phaseBelow() { [ "$(num triggerSimMainPhase)" -lt "$1" ]; }

# reg NAME: the register's value as raxDbgRead prints it ("{21 = 0x15}" -> 21).
reg() {
  ask "raxDbgRead \"$1\""
  sed -n 's/.*: {\(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | head -n 1
}
# regIs NAME VALUE
regIs() { [ "$(reg "$1")" = "$2" ]; }
# regIsNot NAME VALUE
regIsNot() { local v; v=$(reg "$1"); [ -n "$v" ] && [ "$v" != "$2" ]; }

startBoard
waitFor "getAcqTransactionId" "value = "

# The power-on state the supervisor programs.
waitUntil "BTLCLKREG is not 21" regIs "BTL/BTLCLKREG" 21
waitUntil "the main hysteresis is not 2250" regIs "DAC/MainTrigHysteresis[0]" 2250
waitUntil "ETLFast is not 800" regIs "DAC/ETLFast[0]" 800
waitUntil "the extended trigger logic is not 2" regIs "EXTL/ExtendedTriggerLogic[0]" 2
[ "$(reg "GTL/FORCETRIGSHADOW")" = "$(reg "BTL/MTRIGCTRL")" ] || fail "FORCETRIGSHADOW is not MTRIGCTRL"

# The edge model programmed its event at startup: channel 1 at 0 V sits mid-scale.
waitUntil "the level DAC is not at mid-scale after boot" regIs "DAC/TrigLevel[0]" 2047

openClientQueue
printf '%s\n' "v = calloc 1, 4" >&3
# setFloat PARAM VALUE-WORD: one set of a float given as its 32-bit word.
setWord() {
  printf '%s\n' "w = $2" "memcpy v, &w, 4" >&3
  sendSet "$1" -1 4 v
}

# The board's trigger model took over once the comparators were loaded; at 0 V on
# the rising slope the board triggers at the signal's rising middle crossing.
waitUntil "the board's trigger model is not placing the triggers" answerMatches triggerSimActive "value = 1 "
eventsPass 3
zero=$(num triggerSimMainPhase)
[ "$zero" -ge -5 ] && [ "$zero" -le 5 ] || fail "at 0 V the board triggers at phase $zero, not the middle crossing"

# A positive level moves the comparator up and the trigger later on the rising
# edge; a negative one below mid-scale and earlier.
setWord $uiLevel 0x3E4CCCCD   # 0.2 V
waitUntil "a 0.2 V level did not move the level DAC up" regIsNot "DAC/TrigLevel[0]" 2047
up=$(reg "DAC/TrigLevel[0]")
[ "$up" -gt 2047 ] || fail "0.2 V gave the level code $up, not above mid-scale"
eventsPass 3
waitUntil "0.2 V did not move the board's trigger up the rising edge" phaseAbove 5
setWord $uiLevel 0xBE4CCCCD   # -0.2 V
waitUntil "a -0.2 V level did not move the level DAC" regIsNot "DAC/TrigLevel[0]" "$up"
down=$(reg "DAC/TrigLevel[0]")
[ "$down" -lt 2047 ] || fail "-0.2 V gave the level code $down, not below mid-scale"
eventsPass 3
waitUntil "-0.2 V did not move the board's trigger down the rising edge" phaseBelow -5
setWord $uiLevel 0x00000000   # back to 0 V
waitUntil "0 V did not bring the level DAC back" regIs "DAC/TrigLevel[0]" 2047

# The slope is bit 1 of the main source field.
msrc=$(reg "BTL/MSRC")
[ $((msrc & 2)) -eq 0 ] || fail "MSRC $msrc has the negative slope at boot"
setWord $mainSlope $TRIGslopeNegative
slopeNegative() { [ $(( $(reg "BTL/MSRC") & 2 )) -eq 2 ]; }
waitUntil "a negative slope did not reach MSRC" slopeNegative
# The falling middle crossing is half a period (500 thousandths) on.
eventsPass 3
waitUntil "the negative slope did not move the board's trigger to the falling edge" phaseAbove 450
phaseBelow 550 || fail "the negative slope triggers at phase $(num triggerSimMainPhase)"
setWord $mainSlope $TRIGslopePositive
slopePositive() { [ $(( $(reg "BTL/MSRC") & 2 )) -eq 0 ]; }
waitUntil "a positive slope did not reach MSRC" slopePositive
eventsPass 3
waitUntil "the positive slope did not bring the board's trigger back" phaseBelow 100

# counts: "EVENTS EDGES" of the board's main events and source edges, read together.
counts() {
  ask triggerSimShowMainCounts
  sed -n 's/.*main events \([0-9]*\), source edges \([0-9]*\).*/\1 \2/p' <<<"$answer" | head -n 1
}

# Holdoff: with the shortest one every edge of the source fires; with one of 2.5
# periods the board skips to every third edge.
ask "setHoldoffTime 1.6e-9"
eventsPass 3
period=$(num triggerSimMainInterval)
awk -v p="$period" 'BEGIN { exit !(p > 0) }' || fail "no period between main events ($period)"
ask "setHoldoffTime $(awk -v p="$period" 'BEGIN { printf "%.6g", 2.5 * p }')"
eventsPass 3
read -r events1 edges1 <<<"$(counts)"
eventsPass 4
read -r events2 edges2 <<<"$(counts)"
[ -n "$edges1" ] && [ -n "$edges2" ] || fail "triggerSimShowMainCounts printed no counts"
interval=$(num triggerSimMainInterval)
awk -v i="$interval" -v p="$period" 'BEGIN { r = i / p; exit !(r > 2.9 && r < 3.1) }' ||
  fail "with a holdoff of 2.5 periods main events are $interval s apart (period $period)"
# Edges seen against events fired while the holdoff held.
awk -v s=$((edges2 - edges1)) -v e=$((events2 - events1)) 'BEGIN { exit !(e > 0 && s >= 2.5 * e) }' ||
  fail "$((edges2 - edges1)) source edges for $((events2 - events1)) main events: no edges skipped"
ask "setHoldoffTime 1.6e-9"

# Delayed events: by time, 1 us after the main event; by events, on the third
# delayed-source edge after it.
delayedFrom=$(num triggerSimDelayedEvents)
ask "selectDelayTriggerSetup 0, 0x00300004, 1e-6"
waitUntil "no delayed event by time fired" advanced triggerSimDelayedEvents "$delayedFrom" 3
delay=$(num triggerSimLastDelay)
awk -v d="$delay" 'BEGIN { exit !(d > 0.99e-6 && d < 1.01e-6) }' || fail "the delayed event by time came $delay s after the main event"
delayedFrom=$(num triggerSimDelayedEvents)
ask "selectDelayTriggerSetup 3, 0x002F8004, 0.0"
waitUntil "no delayed event by events fired" advanced triggerSimDelayedEvents "$delayedFrom" 3
thirdEdge() { [ "$(num triggerSimLastDelayEdges)" = 3 ]; }
waitUntil "the delayed event by events did not come on the third edge" thirdEdge
ask "mainTriggerOnly"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "PASS"
