#!/usr/bin/env bash
# The booted instrument through its GPIB port, on the simulated board: every frame of
# a segmented acquisition carries its time stamp (the frames' stamps lie in the
# host's clock of the run and increase frame by frame), so does the live record (a
# later query, after more acquisitions, answers a later stamp), and a trigger in normal mode
# whose level the signal never reaches waits ready (the holdoff ended, no trigger),
# then triggers once the level is back in the signal.
# Usage: board_frame_stamps_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork board-frame-stamps
export TZ=UTC0   # the stamps' text is local time

sessionBoot

# Five frames on channel 1, one sequence.
before=$(date +%s)
sessionRun segmented w:':SELect:CH1 ON;:HORizontal:TREVanish:STATE ON;:HORizontal:TREVanish:COUNt 5' \
  w:':ACQuire:STOPAfter SEQuence' w:':ACQuire:STATE RUN' q:'*OPC?'
stopped() {
  sessionRun state q:':ACQuire:STATE?'
  [ "$(sessionAnswer state 1)" = ":ACQUIRE:STATE 0" ]
}
waitUntil "the sequence did not end" stopped
after=$(date +%s)
sessionRun stamps q:':HORizontal:TREVanish:TIMEStamp:ALL:CH1? 1,5'
all=$(sessionAnswer stamps 1)
# "N: DD Mon YYYY HH:MM:SS.mmm uuu nnn ppp" per frame -> N SECONDS FRACTION
lines=$(grep -oE '"[0-9]+: [^"]*"' <<<"$all" | tr -d '"')
[ "$(wc -l <<<"$lines")" = 5 ] || fail "not five frames: $all"
previous=""
form='^([0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9:]{8})\.([0-9]{3}) ([0-9]{3}) ([0-9]{3}) ([0-9]{3})$'
while IFS= read -r line; do
  n=${line%%:*} text=${line#*: }
  [[ "$text" =~ $form ]] ||
    fail "frame $n has no time stamp: $text ($all)"
  seconds=$(date -u -d "${BASH_REMATCH[1]}" +%s)
  stamp="$seconds.${BASH_REMATCH[2]}${BASH_REMATCH[3]}${BASH_REMATCH[4]}"
  [ "$seconds" -ge $((before - 1)) ] && [ "$seconds" -le $((after + 1)) ] ||
    fail "frame $n stamped $text, outside the run ($before..$after)"
  if [ -n "$previous" ]; then
    awk -v a="$previous" -v b="$stamp" 'BEGIN { exit !(b > a) }' ||
      fail "frame $n ($stamp) is not later than the frame before ($previous): $all"
  fi
  previous=$stamp
done <<<"$lines"

# The live record's stamp: in the run, and later once more acquisitions came in.
sessionRun live w:':HORizontal:TREVanish:STATE OFF;:ACQuire:STOPAfter RUNSTop;:ACQuire:STATE RUN' q:'*OPC?'
# liveStamp: sets $live to the live record's stamp in seconds.
liveStamp() {
  sessionRun live q:':HORizontal:TIMEStamp:CH1?'
  local text
  text=$(sessionAnswer live 1 | sed -n 's/^:HORIZONTAL:TIMESTAMP:CH1 "\(.*\)"$/\1/p')
  [[ "$text" =~ $form ]] || fail "the live record's stamp: $(sessionAnswer live 1)"
  live="$(date -u -d "${BASH_REMATCH[1]}" +%s).${BASH_REMATCH[2]}${BASH_REMATCH[3]}${BASH_REMATCH[4]}"
}
liveStamp
first=$live
sessionAcqWait 3 "no acquisitions after the first stamp"
liveStamp
second=$live
now=$(date +%s)
awk -v a="$first" -v b="$second" -v lo="$before" -v hi="$now" 'BEGIN { exit !(b > a && a >= lo - 1 && b <= hi + 1) }' ||
  fail "the live stamps $first then $second (the run $before..$now)"

# Normal mode, the level above the signal: ready, never triggered; back in the
# signal, triggered.
sessionRun ready w:':TRIGger:A:MODe NORMal;:TRIGger:A:LEVel 3.0' q:'*OPC?'
trigState() {
  sessionRun trig q:':TRIGger:STATE?'
  [ "$(sessionAnswer trig 1)" = ":TRIGGER:STATE $1" ]
}
waitUntil "a trigger whose level the signal never reaches is not ready" trigState READY
sessionRun level w:':TRIGger:A:LEVel 0' q:'*OPC?'
waitUntil "the trigger does not trigger with its level in the signal" trigState TRIGGER

sessionWhole "after the frames and the ready trigger"
sessionEnd
echo "board frame stamps system test passed"
