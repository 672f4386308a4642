#!/usr/bin/env bash
# A save into a displayed reference redraws it, with no switch of its trace: through
# a client queue of "tmgr", channel 1 saved to a file and recalled into reference 1
# (which switches its trace on) and drawn; then channel 1 saved into reference 1
# itself (saveRecallWfm_mode WFMsave, destination WFMref1). The save's return to
# idle asks the display for a reference update (dsyMgr_refUpdate), which the
# display answers by asking for its static waveforms again (dsyStaticRedrawsSent),
# drawing reference 1's slot (9) with the new record and setting the request back
# to 0, while reference 1's trace stays on. The trigger point is not shown then: with
# it shown the display redraws references every fast tick anyway.
# Usage: dsy_ref_update_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-ref-update

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
openClientQueue

# number LINE: the value the shell answers to LINE.
number() { ask "$1"; sed -n 's/.*value = \(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1; }

# Reference 1 defined and shown the way a user gets there: channel 1 saved to a
# file and recalled into reference 1 (saveRecallWfm_destination's default), which
# switches its trace on. saveRecallWfm_saveDestination (0x00FF0070) WFMfile
# (0x91C004) or WFMref1 (0x4A0004), saveRecallWfm_filename (0x00E64068),
# saveRecallWfm_mode (0x00E68070) WFMsave (0x924004) / WFMrecall (0x920004), back
# to OFF (0x264004) when done; refMgr_defined (0x00B80070) element 0 WFMdefined
# (0x670004); dsyMgr_refUpdate (0x014CC054).
mode="isdbGetParam 0x00E68070, -1, -1, 0"
defined="isdbGetParam 0x00B80070, 0, 0, 0"
refUpdate="isdbGetParam 0x014CC054, -1, -1, 0"
cat >&3 <<'INPUT'
toFile = 0x91C004
v1 = calloc 1, 8
memcpy v1, &toFile, 4
name = calloc 1, 132
sprintf name, "%c%c%c%c%s", 29, 0, 0, 0, "C:\\MvlScope\\Waveforms\\CH1.WFM"
save = 0x924004
v2 = calloc 1, 8
memcpy v2, &save, 4
recall = 0x920004
v3 = calloc 1, 8
memcpy v3, &recall, 4
toRef1 = 0x4A0004
v4 = calloc 1, 8
memcpy v4, &toRef1, 4
INPUT

# save N: the N-th save of channel 1, waited for until done.
save() {
  sendSet 0x00E68070 -1 4 v2
  waitFor "srWfmUpMapSaves" "value = $1 " "the executor did not make save $1"
  waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after save $1"
}
sendSet 0x00FF0070 -1 4 v1
sendSet 0x00E64068 -1 132 name
save 1
sendSet 0x00E68070 -1 4 v3
waitFor "$defined" "value = 0x670004$" "reference 1 did not become defined"
waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after the recall"
waitFor "dsyTraceIsOn 8, 0" "value = 1" "the recall did not switch reference 1's trace on"
waitFor "dsyDrawnSamplesOfSlot 9" "value = [0-9]" "the display did not draw reference 1"

# With the trigger point shown the display redraws shown references every fast
# tick; a user who switched it off (dsyMgr_trigTState 0x0048C070 OFF) sees them
# redrawn only on a change. No redraw is asked for over 30 frames from then on.
cat >&3 <<'INPUT'
tOff = 0x00264004
v5 = calloc 1, 8
memcpy v5, &tOff, 4
INPUT
sendSet 0x0048C070 -1 4 v5
waitFor "isdbGetParam 0x0048C070, -1, -1, 0" "value = 0x264004$" "the trigger point stayed shown"
quiet() {
  local sent0 frames0
  sent0=$(number "dsyStaticRedrawsSent")
  frames0=$(number "dsyFrameEndCount")
  waitUntil "the display ended no 30 frames" framesPast $((frames0 + 30))
  [ "$(number "dsyStaticRedrawsSent")" = "$sent0" ]
}
framesPast() { [ "$(number "dsyFrameEndCount")" -ge "$1" ]; }
waitUntil "the display kept asking for the references with nothing changed" quiet

# Channel 1 has moved on meanwhile; the second save writes a newer record.
sent=$(number "dsyStaticRedrawsSent")
drawn=$(number "dsyDrawnAcqCounterOfSlot 9")
sendSet 0x00FF0070 -1 4 v4
save 2
redrawAsked() { [ "$(number "dsyStaticRedrawsSent")" -gt "$sent" ]; }
waitUntil "the display did not ask for the references after the save" redrawAsked
redrawn() { [ "$(number "dsyDrawnAcqCounterOfSlot 9")" != "$drawn" ]; }
waitUntil "the display did not draw reference 1's new record (still $drawn)" redrawn
waitFor "$refUpdate" "value = 0$" "the display did not answer the reference update"
answerMatches "dsyTraceIsOn 8, 0" "value = 1" || fail "reference 1's trace went off: $answer"

noTaskStopped "after the saves"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
