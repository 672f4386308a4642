#!/usr/bin/env bash
# Math traces in their own colours on the booted instrument's screen, set up by a
# remote user over the GPIB port from the factory set-up: channel 2 on, math 1
# defined as CH1-CH2 and math 2 as the magnitude spectrum of channel 1, both on.
# With the factory math colour (DEFAULT) the screen boardsimScreenPng writes shows
# math 1 in colours of math 1's own colour range and the spectrum in math 2's,
# beside channel 1's and channel 2's traces; the colours are worked out by
# trace_colours_check.py from the palette's HLS triples, not read from the
# instrument. :DISplay:COLOr:MATHCOLOr INHERIT gives both math traces their
# source's (channel 1's) colours: none of math 1's or math 2's own colours is left
# and channel 1's grow; DEFAULT brings them back.
# Usage: math_trace_colours_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork math_trace_colours
check="/usr/bin/python3 $(dirname "$0")/trace_colours_check.py"
own0=0

# counts NAME: a screen picture; sets c0, c1, c4, c5 to the graticule's pixels in
# the colours of ranges 0 (channel 1), 1 (channel 2), 4 (math 1) and 5 (math 2).
counts() {
  local png=$work/$1.png
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  line=$($check "$png" 0 1 4 5) || fail "no colour counts of $png"
  echo "$line" >"$work/$1.counts"
  read -r c0 c1 c4 c5 _ < <(sed 's/r[0-9]*=//g; s/other=//' <<<"$line")
}

ownColours() {
  counts own
  [ "$c0" -ge 200 ] && [ "$c1" -ge 200 ] && [ "$c4" -ge 200 ] && [ "$c5" -ge 200 ]
}
inherited() {
  counts inherited
  [ "$c4" -eq 0 ] && [ "$c5" -eq 0 ] && [ "$c0" -gt "$own0" ]
}
ownAgain() {
  counts again
  [ "$c4" -ge 200 ] && [ "$c5" -ge 200 ]
}

sessionBoot
sessionRun setup 'w::HEADer OFF' 'w::SELect:CH2 ON' 'w::MATH1:DEFine "CH1-CH2"' 'w::SELect:MATH1 ON' \
  'w::MATH2:DEFine "SPECTRALMAG(CH1)"' 'w::SELect:MATH2 ON' 'q:*OPC?' \
  'q::SELect:MATH1?' 'q::SELect:MATH2?' 'q::MATH2:DEFine?' 'q::DISplay:COLOr:MATHCOLOr?'
[ "$(sessionAnswer setup 2) $(sessionAnswer setup 3)" = "1 1" ] || { cat "$work/setup.out"; fail "math 1 and math 2 are not both on"; }
[ "$(sessionAnswer setup 4)" = '"SPECTRALMAG(CH1)"' ] || { cat "$work/setup.out"; fail "math 2 is not the spectrum"; }
sessionHas setup '= DEFAULT' "the factory math colour is not DEFAULT"

waitUntil "the math traces are not in their own colours (counts in $work/own.counts)" ownColours
own0=$c0
echo "own colours: $line"

sessionRun inherit 'w::DISplay:COLOr:MATHCOLOr INHERIT' 'q::DISplay:COLOr:MATHCOLOr?'
sessionHas inherit '= INHERIT' "the math colour does not read INHERIT"
waitUntil "with INHERIT the math traces keep colours of their own (counts in $work/inherited.counts)" inherited
echo "inherited: $line"

sessionRun default 'w::DISplay:COLOr:MATHCOLOr DEFAULT' 'q::DISplay:COLOr:MATHCOLOr?'
sessionHas default '= DEFAULT' "the math colour does not read DEFAULT"
waitUntil "DEFAULT did not bring the math traces' own colours back (counts in $work/again.counts)" ownAgain
echo "own colours again: $line"

noTaskStopped "after the colour changes"
sessionEnd
echo "math trace colours system test passed"
