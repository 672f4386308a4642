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
# choose WHAT MESSAGE...: sends the settings, then waits until the board fired main
# events on them and triggered frames on them, and three acquisitions more completed,
# none of them auto triggered.
choose() {
  local what=$1 events autos frames
  shift
  sessionRun set "$@" q:'*OPC?'
  failWhere=$what
  # Main events counted from now on come from the new settings.
  events=$(num triggerSimMainEvents) autos=$(num triggerSimAutoTriggers) frames=$(num triggerSimAcqTriggers)
  waitUntil "no main events" advanced triggerSimMainEvents "$events" 3
  waitUntil "no frames triggered" advanced triggerSimAcqTriggers "$frames" 3
  sessionAcqWait 3 "the acquisitions do not advance"
  [ "$(num triggerSimAutoTriggers)" = "$autos" ] || fail "auto triggers in normal mode"
}
# waitsWithout WHAT: with the settings sent, the trigger reads ready (armed, no
# trigger since the status was last read) and stays so, and the board fires no main
# event and completes no frame.
trigState() {
  sessionRun trig q:':TRIGger:STATE?'
  [ "$(sessionAnswer trig 1)" = ":TRIGGER:STATE $1" ]
}
waitsWithout() {
  sessionRun set q:'*OPC?'
  failWhere=$1
  local events frames completed
  events=$(num triggerSimMainEvents) frames=$(num triggerSimAcqTriggers) completed=$(num demuxAcqSimFramesAcquired)
  waitUntil "the trigger does not wait ready" trigState READY
  waitUntil "the trigger does not stay ready" trigState READY
  [ "$(num triggerSimMainEvents)" = "$events" ] || fail "main events where the class lets none through"
  [ "$(num triggerSimAcqTriggers)" = "$frames" ] || fail "frames triggered where the class lets none through"
  [ "$(num demuxAcqSimFramesAcquired)" = "$completed" ] || fail "frames completed where the class lets none through"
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

# Transitions between the middle and 300 mV, half the sine's 600 mV peak: 1 us / 12
# (83.3 ns) each way; rising slower than 50 ns fires where it reaches 300 mV (83),
# falling where it reaches the middle (500); faster than 50 ns: never.
choose "transition rising slower than 50 ns" w:':TRIGger:A:PULse:CLAss TRANsition;:TRIGger:A:PULse:TRANsition:POLarity POSITIVe' \
  w:':TRIGger:A:PULse:TRANsition:THReshold:HIGH 0.3;:TRIGger:A:PULse:TRANsition:THReshold:LOW 0' \
  w:':TRIGger:A:PULse:TRANsition:WHEn SLOWERthan;:TRIGger:A:PULse:TRANsition:DELTATime 50E-9'
phaseIn 83
choose "transition falling slower than 50 ns" w:':TRIGger:A:PULse:TRANsition:POLarity NEGAtive'
phaseIn 500
sessionRun set w:':TRIGger:A:PULse:TRANsition:WHEn FASTERthan'
waitsWithout "transition faster than 50 ns"

# Logic patterns at the channels' middle (threshold 0): channel 1 high alone, the
# others don't care: where channel 1 rises (0); low: where it falls (500); false
# (NAND) of channel 1 high: where channel 1 falls too.
choose "pattern, channel 1 high" w:':TRIGger:A:TYPe LOGIc;:TRIGger:A:LOGIc:CLAss PATtern;:TRIGger:A:LOGIc:FUNCtion AND' \
  w:':TRIGger:A:LOGIc:PATtern:WHEn TRUe;:TRIGger:A:LOGIc:THReshold:CH1 0;:TRIGger:A:LOGIc:INPut:CH1 HIGH' \
  w:':TRIGger:A:LOGIc:INPut:CH2 X;:TRIGger:A:LOGIc:INPut:CH3 X;:TRIGger:A:LOGIc:PATtern:INPut:CH4 X'
phaseIn 0
choose "pattern, channel 1 low" w:':TRIGger:A:LOGIc:INPut:CH1 LOW'
phaseIn 500
choose "pattern false, channel 1 high" w:':TRIGger:A:LOGIc:INPut:CH1 HIGH;:TRIGger:A:LOGIc:PATtern:WHEn FALSe'
phaseIn 500
# Time patterns: channel 1 high for 500 ns, shorter than 600 ns and longer than
# 400 ns, each where it ends (500); longer than 600 ns: never.
choose "pattern true for less than 600 ns" w:':TRIGger:A:LOGIc:PATtern:WHEn LESSThan' \
  w:':TRIGger:A:LOGIc:PATtern:WHEn:LESSLimit 600E-9'
phaseIn 500
choose "pattern true for more than 400 ns" w:':TRIGger:A:LOGIc:PATtern:WHEn MOREThan' \
  w:':TRIGger:A:LOGIc:PATtern:WHEn:MORELimit 400E-9'
phaseIn 500
sessionRun set w:':TRIGger:A:LOGIc:PATtern:WHEn:MORELimit 600E-9'
waitsWithout "pattern true for more than 600 ns"
# State: channel 4's sine (2.5 us) clocks channel 1 (1 us) on its falling middle
# crossings (1.25 us, then every 2.5 us); channel 1 is high only before the one at
# 1.25 us of their common 5 us: phase 250, every 5 us.
choose "state, channel 1 high on the falling clock" w:':TRIGger:A:LOGIc:CLAss STATE;:TRIGger:A:LOGIc:STATE:WHEn TRUe' \
  w:':TRIGger:A:LOGIc:STATE:INPut:CH4 FALL;:TRIGger:A:LOGIc:THReshold:CH4 0'
phaseIn 250

# Setup and hold: channel 2's sine (1.5 us) clocks on its falling middle crossings
# (750 ns and 2.25 us of the common 3 us), channel 1's data (1 us) changes every
# 500 ns, 250 ns from each clock edge. A 300 ns setup time is violated by the change
# before, a 300 ns hold time by the one after; the event fires at the end of the
# hold time, timer 2 less the logic's 3.2 ns after the clock edge. 100 ns either
# side: no violation.
holdPhases() {
  awk -v t="$(num "triggerSimPulseTimer 2")" 'BEGIN {
    for (c = 750; c <= 2250; c += 1500) {
      p = (c + (t - 3.2e-9) * 1e9) / 3000; p -= int(p + 0.25); printf "%d ", (p < 0 ? -int(-p * 1000 + 0.5) : int(p * 1000 + 0.5))
    } }'
}
choose "setup time violated" w:':TRIGger:A:LOGIc:CLAss SETHold;:TRIGger:A:LOGIc:SETHold:CLOCk:SOUrce CH2' \
  w:':TRIGger:A:LOGIc:SETHold:DATa:SOUrce CH1;:TRIGger:A:LOGIc:SETHold:CLOCk:EDGE FALL' \
  w:':TRIGger:A:LOGIc:SETHold:CLOCk:THReshold 0;:TRIGger:A:LOGIc:SETHold:DATa:THReshold 0' \
  w:':TRIGger:A:LOGIc:SETHold:SETTime 300E-9;:TRIGger:A:LOGIc:SETHold:HOLDTime 1E-9'
phaseIn $(holdPhases)
choose "hold time violated" w:':TRIGger:A:LOGIc:SETHold:SETTime 1E-9;:TRIGger:A:LOGIc:SETHold:HOLDTime 300E-9'
phaseIn $(holdPhases)
sessionRun set w:':TRIGger:A:LOGIc:SETHold:SETTime 100E-9;:TRIGger:A:LOGIc:SETHold:HOLDTime 100E-9'
waitsWithout "setup and hold times kept"

failWhere=""
sessionRun edge w:':TRIGger:A:TYPe EDGE;:TRIGger:A:MODe AUTO' q:'*OPC?'
sessionWhole "after the trigger classes"
sessionEnd
echo "board trigger classes system test passed"
