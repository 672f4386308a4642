#!/usr/bin/env bash
# The mask display on a booted board, driven by a controller through PyVISA with
# the shell beside it: a standard mask shown makes the display's mask object, whose
# display state and source are the settings sent; another standard's first segment
# reaches it with the vertex count the remote interface reads; OC12 is offered as
# the board's bandwidth allows; and a standard the selection list names but the
# mask table lacks (E5) leaves the transaction manager running; the mask switched off
# leaves its templates.
# Usage: mask_display_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork mask_display
gpibPort

sessionBoot

# OC1 shown from channel 2.
sessionRun show w:':HEADer OFF;*CLS' w:':MASK:SOUrce CH2;:MASK:STANdard OC1;:MASK:DISplay ON' \
  q:'*OPC?' q:':MASK:SOUrce?' q:':MASK:DISplay?'
[ "$(sessionAnswer show 1)" = 1 ] || fail "*OPC? after the mask settings: $(cat "$work/show.out")"
[ "$(sessionAnswer show 2)" = CH2 ] || fail "the mask source read back $(sessionAnswer show 2)"
# ON is 0x268004, WFMch2 0x44C004.
waitFor "dsyMaskDisplayState ptrMask" "^value = $((0x268004)) " "the mask display did not take ON"
waitFor "dsyMaskSource ptrMask" "^value = $((0x44C004)) " "the mask display's source is not channel 2"
answerMatches "ptrMask" "value = [1-9]" || fail "no mask display object: $answer"
# OC1's three segments reach the display: 4, 6 and 4 vertices.
waitFor "dsyMaskSegmentCount ptrMask" "^value = 3 " "OC1's three segments did not reach the display"
answerMatches "dsyGetSegmentVertexCount ptrMask, 1" "^value = 6 " || fail "OC1's eye: $answer"

# The standards offered follow the bandwidth: an optical standard needs more than
# 0.77 x its bit rate (OC12: 622.08 Mb/s).
answerMatches "isdbGetParam 0x007B4054, -1, -1, 0" "value = [0-9]+" || fail "no bandwidth: $answer"
mhz=$(sed -n 's/.*value = \([0-9]*\).*/\1/p' <<<"$answer" | head -1)
oc12=$(/usr/bin/python3 -c "print('OC12' if $mhz * 1e6 > 622080000 * 0.77 else 'OC1')")
sessionRun oc12 w:':MASK:STANdard OC12' q:'*OPC?' q:':MASK:STANdard?' q:':MASK:SEG1:NR_Pt?'
[ "$(sessionAnswer oc12 2)" = "$oc12" ] ||
  fail "at $mhz MHz OC12 read back $(sessionAnswer oc12 2), not $oc12: $(cat "$work/oc12.out")"
# The first segment's count as the remote interface reads it reaches the display.
first=$(sessionAnswer oc12 3)
[ -n "$first" ] && [ "$first" -gt 0 ] || fail "no first-segment count: $(cat "$work/oc12.out")"
waitFor "dsyGetSegmentVertexCount ptrMask, 0" "^value = $first " \
  "the display's first segment does not hold the $first vertices read remotely"

# E5: named by the selection list, not held by the table.
sessionRun e5 w:':MASK:STANdard E5' q:'*OPC?' q:':MASK:STANdard?'
[ "$(sessionAnswer e5 1)" = 1 ] || fail "*OPC? after E5: $(cat "$work/e5.out")"
[ "$(sessionAnswer e5 2)" != E5 ] || fail "E5 was taken as a standard"
# (A standard mask sets the trigger up for its signal, so acquisitions of the
# simulated input need not advance: the instrument answers and no task stopped.)
sessionRun idn q:'*IDN?' q:':MASK:DISplay?'
grep -q '^= [^,]*,[^,]*,' "$work/idn.out" || fail "*IDN? after E5: $(cat "$work/idn.out")"
noTaskStopped "after E5"
answerMatches "dsyMaskDisplayState ptrMask" "^value = $((0x268004)) " || fail "the mask display after E5: $answer"

# The mask shown is in its template; switched off, no template is shown.
waitFor "sDisplayTempl0" "value = 1 " "the shown mask is not in its template"
sessionRun off w:':MASK:DISplay OFF' q:'*OPC?' q:':MASK:DISplay?'
[ "$(sessionAnswer off 1)" = 1 ] || fail "*OPC? after the display OFF: $(cat "$work/off.out")"
[ "$(sessionAnswer off 2)" = 0 ] || [ "$(sessionAnswer off 2)" = OFF ] ||
  fail "the mask display read back $(sessionAnswer off 2)"
waitFor "dsyMaskDisplayState ptrMask" "^value = $((0x264004)) " "the mask display did not take OFF"
waitFor "sDisplayTempl0" "value = 0 " "the mask switched off is still shown in its template"
answerMatches "sDisplayTempl1" "value = 0 " || fail "the selected-colour template is shown: $answer"
sessionEnd
echo "PASS"
