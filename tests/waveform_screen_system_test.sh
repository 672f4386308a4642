#!/usr/bin/env bash
# Channel 1's trace on the screen against its record as a remote user reads it: one
# single sequence at 200 mV/div and 10 us/div over the GPIB port (the input a 0.6 V
# sine of 1 us period around 0 V), then the screen picture of boardsimScreenPng once
# the display has drawn that very record; waveform_screen_client.py says what is
# checked (each column's trace rows against the record's points there, the ground
# marker on the row of 0 V, one unbroken sine 3 divisions either side of it).
# The picture is kept as $tmp/waveform_screen_200mV_10us.png.
# Usage: waveform_screen_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork waveform-screen
gpibPort
client="/usr/bin/python3 $(dirname "$0")/waveform_screen_client.py"
capture=$tmp/waveform_screen_200mV_10us.png

# numberOf LINE: the value the shell answers to LINE.
numberOf() {
  ask "$1"
  sed -n 's/.*value = \(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1
}

# recordDrawn: the display's newest drawn set holds channel 1's last record.
recordDrawn() { [ "$(numberOf "dsyDrawnAcqCounterOfSlot 1")" = "$record" ]; }

# shownAfter COUNT: the display's passes went past COUNT frame ends and the plane
# their drawing asked for is on the screen (the swap at the vertical interval done).
shownAfter() { [ "$(numberOf dsyFrameEndCount)" -ge "$1" ] && [ "$(numberOf usDsyFrameReady)" = 0 ]; }

# rgb K: palette index K's colour as "r,g,b".
rgb() {
  local v
  v=$(numberOf "dsySimPaletteColor $1")
  [ -n "$v" ] || fail "no colour of palette index $1"
  echo "$(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 ))"
}

sessionBoot
$client acquire "$MVL_GPIB_PORT" "$work" >"$work/acquire.out" 2>&1 ||
  { cat "$work/acquire.out"; fail "the single sequence over the GPIB port failed"; }
record=$(numberOf "acqRecordCounter 0")
[ -n "$record" ] && [ "$record" -ge 0 ] || fail "channel 1 has no record after the single sequence ($answer)"
waitUntil "the display never drew channel 1's record $record" recordDrawn
# The set is noted as it starts: its pass ends at the next frame end at the latest.
frames=$(numberOf dsyFrameEndCount)
waitUntil "the drawn record never reached the screen" shownAfter $((frames + 2))
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"

# Channel 1's trace colours (colour set 0, palette indexes 1-15) and its marker's
# (text colour 1 of text plane 0, index 225).
trace=""
for k in $(seq 1 15); do trace+="$(rgb "$k") "; done
marker=$(rgb 225)

answerMatches "boardsimScreenPng \"$capture\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
$client check "$capture" "$work" "$trace" "$marker" >"$work/check.out" 2>&1
status=$?
cat "$work/check.out"
[ $status -eq 0 ] || fail "the screen does not show channel 1's record (see the FAIL lines; the picture is $capture)"
sessionEnd
echo "waveform screen system test passed"
