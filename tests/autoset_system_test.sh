#!/usr/bin/env bash
# Autoset on the booted instrument, driven through the GPIB port as a remote user
# would and through the shell beside it: channel 1 takes a sine of 1 V peak at 1 kHz
# from the board's signal model and is set to 10 V/div. :AUTOSet EXECute then finds
# 0.5 V/div (the 1-2-5 scale that holds the 2 V swing within four divisions), a
# trigger level inside the swing, and sends 0.3 of the 1 ms period as the time per
# division; :AUTOSet UNDo puts 10 V/div back. The Autoset task ends each run with
# acquisitions unlocked, and a second request runs as the first did. The parameter
# store's set log (DbmsLogger) shows the run from outside the task: locked while it
# runs, AUTOSETrtlDone at its end, the trigger levels it sets. Requests the settings
# half never makes (written straight to autosetMgr_autosetInProgress, as a peer on
# the host link may: a trigger source that is no channel, no channel displayed) end
# with their log line, unlocked and done, and the next :AUTOSet EXECute still runs.
# Usage: autoset_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork autoset
sessionBoot

param() {   # ID ELEMENT: $v := the value the shell prints
  ask "isdbGetParam $1, $2, $2, 0"
  v=$(sed -n 's/.*value = \([-0-9a-fx.e+]*\)$/\1/p' <<<"$answer" | head -n 1)
  [ -n "$v" ] || fail "no value for $1: $answer"
}
near() {   # WHAT GOT WANTED TOLERANCE
  awk -v g="$2" -v w="$3" -v t="$4" 'BEGIN { d = g - w; if (d < 0) d = -d; exit !(d <= t) }' ||
    fail "$1 reads $2, not $3 (within $4)"
}
runs=0
autosetOnce() {   # runs :AUTOSet EXECute and waits until the task has ended
  runs=$((runs + 1))
  sessionRun autoset w:':AUTOSet EXECute' q:'*OPC?'
  waitFor "autosetRuns" "^value = $runs " "autoset $runs did not end"
  # The settings half answers the task's done with OFF.
  waitFor "isdbGetParam 0x009001F0, -1, -1, 0" "value = 0x264004$" "autoset $runs did not return to OFF"
}
# acqMgr_lockAcquisitions: DBMSfalse once a run has ended.
unlocked() {
  param 0x009B0070 -1
  [ "$v" = "0x8b0004" ] || fail "acquisitions stay locked after autoset $runs ($v)"
}
# The store's set log from here on: logFrom starts it, logSets NAME prints the
# values logged for NAME since then, in order; logEnd stops it.
logFrom() {
  logStart=$(wc -l <"$out")
  ask "DbmsLogger = 1"
}
logSets() {
  tail -n +"$((logStart + 1))" "$out" |
    awk -v n="$1" '$1 == ">>" && $2 == "DBMS" && $4 ~ "^" n "\\[" { print $NF }'
}
logEnd() { ask "DbmsLogger = 0"; }
# A request the settings half never makes: autosetMgr_autosetInProgress set to
# AUTOSETrtlStart straight through a client queue of "tmgr"; waits until the run has
# ended and the settings half answered its done.
directRequest() {
  runs=$((runs + 1))
  if [ -z "${startBytes:-}" ]; then
    openClientQueue
    printf '%s\n' "startValue = 0x00BA8004" "startBytes = calloc 1, 4" "memcpy startBytes, &startValue, 4" >&3
    startBytes=1
  fi
  sendSet 0x009001F0 -1 4 startBytes
  waitFor "autosetRuns" "^value = $runs " "the request $runs did not end its run"
  waitFor "isdbGetParam 0x009001F0, -1, -1, 0" "value = 0x264004$" "request $runs did not return to OFF"
}

# 1 V peak, 1 kHz (a period of 10^9 ps), on channel 1 alone.
ask "boardSignal 0, 0, 1000, 0, 1000000000, 0, 0, 0, 0"
# Settings the autoset changes, away from what it would choose.
undone=':CH1:SCAle?;:CH1:POSition?;:CH1:OFFSet?;:TRIGger:A:LEVel?;:HORizontal:MAIn:SCAle?;:ACQuire:MODe?;:SELect:CH2?'
sessionRun setup w:':SELect:CH1 ON;:SELect:CH2 OFF;:SELect:CH3 OFF;:SELect:CH4 OFF;:CH1:SCAle 10' \
  w:':CH1:POSition 1.5;:CH1:OFFSet 0.2;:TRIGger:A:LEVel 0.3;:HORizontal:MAIn:SCAle 2e-6' q:'*OPC?' q:':CH1:SCAle?' \
  q:"$undone"
near "the scale before autoset" "$(sessionAnswer setup 2 | awk '{ print $2 }')" 10 1e-6
before=$(sessionAnswer setup 3)

logFrom
autosetOnce
logEnd
unlocked
noTaskStopped "after the first autoset"
# From outside the task: locked before its first scale, unlocked and done at the end.
order=$(tail -n +"$((logStart + 1))" "$out" | awk '$1 == ">>" && $2 == "DBMS" {
    if ($4 ~ /^autosetMgr_autosetInProgress\[/ || $4 ~ /^acqMgr_lockAcquisitions\[/) print $NF
    else if ($4 ~ /^signalPathMgr_gainReq\[/) print "gain" }' | uniq | tr '\n' ' ')
[ "$order" = "ON AUTOSETrtlStart DBMStrue gain DBMSfalse AUTOSETrtlDone OFF " ] ||
  fail "the store logged the autoset as: $order"
# The window is the 2 V swing moved up by 0.05 division of the 0.5 V/div found
# (-0.975 to 1.025 V): the main level at 0.53 of it from the bottom, the delayed
# level at 0.47.
mainSet=$(logSets trigMgr_mainTriggerLevel | tail -n 1)
delayedSet=$(logSets trigMgr_delayedTriggerLevel | tail -n 1)
[ -n "$mainSet" ] && [ -n "$delayedSet" ] || fail "the autoset set no trigger levels"
read -r wantMain wantDelayed < <(python3 -c 'lo, hi = -1 + 0.025, 1 + 0.025; print(0.53 * hi + 0.47 * lo, 0.47 * hi + 0.53 * lo)')
near "the main trigger level set" "$mainSet" "$wantMain" 0.01
near "the delayed trigger level set" "$delayedSet" "$wantDelayed" 0.01
sessionRun after q:':CH1:SCAle?' q:':HORizontal:MAIn:SCAle?' q:':TRIGger:MAIn:LEVel?'
scale=$(sessionAnswer after 1 | awk '{ print $2 }')
H=$(sessionAnswer after 2 | awk '{ print $2 }')
level=$(sessionAnswer after 3 | awk '{ print $2 }')
near "the scale after autoset" "$scale" 0.5 1e-6
# The time per division the task sent (horzCmdr_mainTimePerDiv), and the time base
# the horizontal constraints made of it: a scale near 0.3 ms.
ask "autosetShow"
sent=$(sed -n 's/.*time per division sent \([-0-9.e+]*\) s.*/\1/p' <<<"$answer")
period=$(sed -n 's/^period \([-0-9.e+]*\) s.*/\1/p' <<<"$answer")
[ -n "$sent" ] && [ -n "$period" ] || fail "autosetShow printed no period or time per division: $answer"
# The trigger system measures the 1 ms period to within a few percent.
near "the measured period" "$period" 1e-3 3e-5
near "the time per division sent" "$sent" "$(awk -v p="$period" 'BEGIN { print 0.3 * p }')" 1e-9
awk -v h="$H" 'BEGIN { exit !(h >= 1e-4 && h <= 1e-3) }' || fail "the time base reads $H s/div for 0.3 ms sent"
# The trigger window is the swing: the level lies inside it.
awk -v l="$level" 'BEGIN { exit !(l > -1.0 && l < 1.0) }' || fail "the trigger level $level lies outside the signal"

sessionRun changed q:"$undone"
[ "$(sessionAnswer changed 1)" != "$before" ] || fail "the autoset changed none of: $before"
sessionRun undo w:':AUTOSet UNDo' q:'*OPC?' q:':CH1:SCAle?'
near "the scale after undo" "$(sessionAnswer undo 2 | awk '{ print $2 }')" 10 1e-6
# Every setting reads back as before the autoset.
sessionRun undone q:"$undone"
[ "$(sessionAnswer undone 1)" = "$before" ] ||
  fail "undo left $(sessionAnswer undone 1), not $before (after autoset: $(sessionAnswer changed 1))"

# A second request runs as the first did.
autosetOnce
unlocked
sessionRun again q:':CH1:SCAle?'
near "the scale after the second autoset" "$(sessionAnswer again 1 | awk '{ print $2 }')" 0.5 1e-6

# The main edge trigger on the auxiliary input.
sessionRun aux w:':TRIGger:A:EDGE:SOUrce AUXiliary;:CH1:SCAle 10' q:'*OPC?' q:':TRIGger:A:EDGE:SOUrce?' \
  q:':HORizontal:MAIn:SCAle?;:TRIGger:A:LEVel?'
sessionHas aux '= :TRIGGER:A:EDGE:SOURCE AUXILIARY' "the trigger source did not take the auxiliary input"
# Requested as it stands, the run has no trigger channel: it says so and ends
# unlocked and done, changing nothing.
logFrom
directRequest
logEnd
waitPrinted "Autoset::run: the trigger source is no channel" "the run without a trigger channel logged nothing"
[ "$(logSets autosetMgr_autosetInProgress | tr '\n' ' ')" = "AUTOSETrtlStart AUTOSETrtlDone OFF " ] ||
  fail "the run without a trigger channel did not end done: $(logSets autosetMgr_autosetInProgress | tr '\n' ' ')"
unlocked
noTaskStopped "after a run without a trigger channel"
sessionRun aux1 q:':CH1:SCAle?' q:':TRIGger:A:EDGE:SOUrce?' q:':HORizontal:MAIn:SCAle?;:TRIGger:A:LEVel?'
near "the scale after a run without a trigger channel" "$(sessionAnswer aux1 1 | awk '{ print $2 }')" 10 1e-6
sessionHas aux1 '= :TRIGGER:A:EDGE:SOURCE AUXILIARY' "the run without a trigger channel moved the trigger"
[ "$(sessionAnswer aux1 3)" = "$(sessionAnswer aux 3)" ] ||
  fail "the run without a trigger channel changed $(sessionAnswer aux 3) to $(sessionAnswer aux1 3)"
# :AUTOSet EXECute: the settings half puts the trigger on the first channel it sets
# up before the real-time half reads it, so the run goes through on channel 1.
autosetOnce
unlocked
sessionRun aux2 q:':CH1:SCAle?' q:':TRIGger:A:EDGE:SOUrce?'
near "the scale after an autoset from the auxiliary trigger" "$(sessionAnswer aux2 1 | awk '{ print $2 }')" 0.5 1e-6
sessionHas aux2 '= :TRIGGER:A:EDGE:SOURCE CH1' "the autoset left the trigger off channel 1"

# No channel displayed, requested as it stands: the run says so, ends unlocked and
# done; :AUTOSet EXECute then displays channel 1 and runs on it.
sessionRun none w:':SELect:CH1 OFF;:CH1:SCAle 10' q:'*OPC?' q:':SELect:CH1?' \
  q:':CH1:SCAle?;:HORizontal:MAIn:SCAle?;:TRIGger:A:LEVel?'
sessionHas none '= :SELECT:CH1 0' "channel 1 stays displayed"
directRequest
waitPrinted "Autoset::run: No channels on!" "the run without a channel logged nothing"
sessionRun none1 q:':CH1:SCAle?;:HORizontal:MAIn:SCAle?;:TRIGger:A:LEVel?'
[ "$(sessionAnswer none1 1)" = "$(sessionAnswer none 3)" ] ||
  fail "the run without a channel changed $(sessionAnswer none 3) to $(sessionAnswer none1 1)"
unlocked
noTaskStopped "after a run without a channel"
autosetOnce
unlocked
sessionRun none2 q:':SELect:CH1?' q:':CH1:SCAle?'
sessionHas none2 '= :SELECT:CH1 1' "the autoset did not display channel 1"
near "the scale after an autoset without a channel" "$(sessionAnswer none2 2 | awk '{ print $2 }')" 0.5 1e-6

sessionWhole "after the autosets"
sessionEnd
echo "PASS (scale 10 -> $scale V/div, period $period s, $sent s/div sent, $H s/div, trigger levels $mainSet and $delayedSet V; undo back to 10)"
