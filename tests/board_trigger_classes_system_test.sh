#!/usr/bin/env bash
# The trigger classes on the booted instrument, each selected through the GPIB port in
# normal mode (no auto triggers): acquisitions go on triggering, on the simulated
# board's main events, and each event lies where the class puts it on channel 1's
# input, a 1 us sine centred on the trigger's middle level (its rising middle
# crossing at phase 0, its falling one at 500 thousandths), or the pulse train or
# level the test gives the board through the shell.
# Usage: board_trigger_classes_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork board-trigger-classes

# num LINE: the number the shell answered for LINE ("value = 54 = 0x36" -> 54).
num() {
  ask "$1"
  sed -n 's/^value = \([-+0-9.eE]*\).*/\1/p' <<<"$answer" | head -n 1
}
advanced() { [ "$(num "$1")" -ge $(($2 + $3)) ]; }
acquired() { [ "$(sessionAcqCount)" -ge $(($1 + $2)) ]; }
# choose WHAT MESSAGE...: sends the settings, then waits until the board fired main
# events on them and three acquisitions more completed, none of them auto triggered.
choose() {
  local what=$1 events autos acqs
  shift
  sessionRun set "$@" q:'*OPC?'
  failWhere=$what
  # Main events counted from now on come from the new settings.
  events=$(num triggerSimMainEvents) autos=$(num triggerSimAutoTriggers)
  waitUntil "no main events" advanced triggerSimMainEvents "$events" 3
  acqs=$(sessionAcqCount)
  waitUntil "the acquisitions do not advance" acquired "$acqs" 3
  [ "$(num triggerSimAutoTriggers)" = "$autos" ] || fail "auto triggers in normal mode"
}
# waitsWithout WHAT: with the settings sent, no main event comes and the acquisitions
# wait (at most the one under way completes).
waitsWithout() {
  sessionRun set q:'*OPC?'
  failWhere=$1
  local acqs events
  events=$(num triggerSimMainEvents)
  acqs=$(sessionAcqCount)
  pause 1
  [ "$(num triggerSimMainEvents)" = "$events" ] || fail "main events where the class lets none through"
  [ "$(sessionAcqCount)" -le $((acqs + 1)) ] || fail "acquisitions went on without a trigger"
}

# phaseIn LIST: the last main event's phase (thousandths) is one of LIST.
phaseIn() {
  local p
  p=$(num triggerSimMainPhase)
  for want in "$@"; do [ "$p" = "$want" ] && return 0; done
  fail "the main event at phase $p, not at one of $*"
}
# timerPhase N FROM: the phase FROM plus timer N's time read back, in thousandths of
# 1 us, as the board gives phases (-250 to 749).
timerPhase() {
  awk -v t="$(num "triggerSimPulseTimer $1")" -v f="$2" \
    'BEGIN { p = int(f + t * 1e9 + 0.5); if (p >= 750) p -= 1000; printf "%d", p }'
}

sessionBoot
sessionRun normal w:':SELect:CH1 ON;:TRIGger:A:MODe NORMal;:TRIGger:A:EDGE:SOUrce CH1;:TRIGger:A:LEVel 0' q:'*OPC?'

# Glitches of either polarity shorter than 600 ns: both 500 ns halves, each at its end.
choose "glitch, either polarity" w:':TRIGger:A:TYPe PULse;:TRIGger:A:PULse:SOUrce CH1;:TRIGger:A:PULse:CLAss GLItch' \
  w:':TRIGger:A:PULse:GLItch:WIDth 600E-9;:TRIGger:A:PULse:GLItch:TRIGIF ACCept;:TRIGger:A:PULse:GLItch:POLarity EITher'
[ "$(num triggerSimExtl)" = $((0x84)) ] || fail "the extended logic holds $(num triggerSimExtl)"
phaseIn 0 500
# Positive ones only: the high half, at its falling end.
choose "glitch, positive" w:':TRIGger:A:PULse:GLItch:POLarity POSITIVe'
phaseIn 500
# Rejecting glitches below 600 ns, either polarity: a 200 ns high pulse every 1 us
# is rejected, its 800 ns low pulse passes, at its rising end.
ask "triggerSimSetPulseWidth 0, 1e-6, 2e-7"
choose "glitch rejected, either polarity" w:':TRIGger:A:PULse:GLItch:TRIGIF REJect;:TRIGger:A:PULse:GLItch:POLarity EITher'
phaseIn 0
ask "triggerSimSetPulseWidth 0, 0, 0"

# Timeouts: the sine stays high for 500 ns, so 200 ns into its high half; either
# state: 200 ns into each half.
choose "timeout, stays high" w:':TRIGger:A:PULse:CLAss TIMEOut;:TRIGger:A:PULse:TIMEOut:POLarity STAYSHigh' \
  w:':TRIGger:A:PULse:TIMEOut:TIMe 200E-9'
phaseIn "$(timerPhase 2 0)"
choose "timeout, stays low" w:':TRIGger:A:PULse:TIMEOut:POLarity STAYSLow'
phaseIn "$(timerPhase 2 500)"
choose "timeout, either" w:':TRIGger:A:PULse:TIMEOut:POLarity EITher'
phaseIn "$(timerPhase 2 0)" "$(timerPhase 2 500)"
# Longer than either half: no event, the acquisitions wait.
sessionRun set w:':TRIGger:A:PULse:TIMEOut:TIME 700E-9'
waitsWithout "timeout longer than the states"

# Runts: the low threshold in the sine's middle, the high one above its 600 mV peak:
# a positive runt each period, where it falls back (500); the high threshold in the
# middle and the low one below the trough: negative runts, where they come back (0).
choose "runt, positive" w:':TRIGger:A:PULse:CLAss RUNT;:TRIGger:A:PULse:RUNT:WHEn OCCurs' \
  w:':TRIGger:A:PULse:RUNT:POLarity POSITIVe;:TRIGger:A:PULse:RUNT:THReshold:HIGH 0.8;:TRIGger:A:PULse:RUNT:THReshold:LOW 0'
phaseIn 500
choose "runt, negative" w:':TRIGger:A:PULse:RUNT:POLarity NEGAtive;:TRIGger:A:PULse:RUNT:THReshold:LOW -0.8' \
  w:':TRIGger:A:PULse:RUNT:THReshold:HIGH 0'
phaseIn 0
# Wider than 300 ns: the 500 ns positive runts; wider than 700 ns: none.
choose "runt wider than 300 ns" w:':TRIGger:A:PULse:RUNT:POLarity EITher;:TRIGger:A:PULse:RUNT:THReshold:HIGH 0.8' \
  w:':TRIGger:A:PULse:RUNT:THReshold:LOW 0;:TRIGger:A:PULse:RUNT:WHEn WIDERthan;:TRIGger:A:PULse:RUNT:WIDth 300E-9'
phaseIn 500
sessionRun set w:':TRIGger:A:PULse:RUNT:WIDth 700E-9'
waitsWithout "runt wider than 700 ns"

failWhere=""
sessionRun edge w:':TRIGger:A:TYPe EDGE;:TRIGger:A:MODe AUTO' q:'*OPC?'
sessionWhole "after the trigger classes"
sessionEnd
echo "board trigger classes system test passed"
