#!/usr/bin/env bash
# The cursor, display and zoom commands on a booted board with a fresh data root,
# driven by a controller through PyVISA: the cursor function's OFF switching the
# cursors off but keeping their kind, the split cursors' second source under its
# one suffix, a user-palette colour, both palettes at once, the cursor tick style
# seen from both groups, a per-zoom vertical scale, a refused graticule size, the
# persistence and zoom mode kept across a restart, and the two vertical cursor
# bars on the screen picture only while the cursors are on.
# Usage: cursor_display_zoom_cmds_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork cursor_display_zoom_cmds
gpibPort

run() { sessionRun "$@"; }
# expectRun NAME EXPECTED: the answers of session NAME, one per line, are EXPECTED.
expectRun() {
  [ "$(grep '^= ' "$work/$1.out")" = "$2" ] || fail "$1 read:
$(cat "$work/$1.out")
not:
$2"
}

sessionBoot
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"

# Cursors: OFF switches them off and keeps the kind.
run cursors w:':HEADer OFF;:VERBose ON;*CLS' w:':CURSor:FUNCtion VBArs;:CURSor:STATE ON' \
  q:':CURSor:FUNCtion?;:CURSor:STATE?' w:':CURSor:FUNCtion OFF' q:':CURSor:FUNCtion?' q:':CURSor:STATE?'
expectRun cursors '= VBARS;1
= VBARS
= 0'

# The split cursors' source takes only the suffix 2.
run split w:':CURSor:SPLit:SOUrce REF3' e:':EVMsg?' w:':CURSor:SPLit:SOUrce2 REF3' q:':CURSor:SPLit:SOUrce2?' \
  e:':EVMsg?'
expectRun split '= 113,"Undefined header; Command not found; :CURSor:SPLit:SOUrce REF3\0A"
= REF3
= 0,"No events to report - queue empty"'

# Display: a user-palette colour, both palettes, the cursor tick seen from both groups.
run display w:':DISplay:COLOr:PALEtte:USEr:MATH2 120,50,80' q:':DISplay:COLOr:PALEtte:USEr:MATH2?' \
  w:':DISplay:COLOr:PALEtte TEMPErature' \
  q:':DISplay:COLOr:PALEtte:RECORDView?;:DISplay:COLOr:PALEtte:IMAGEView?' \
  w:':DISplay:CURSORTick SHORt' q:':DISplay:CURSORTick?' q:':CURSor:WAVEform:STYle?'
expectRun display '= 120,50,80
= TEMPERATURE;TEMPERATURE
= SHORT
= LINE_X'

# Zoom: one waveform's vertical scale in zoom 3; a refused graticule size.
run zoom q:':ZOOm:ZOOM3:CH1:VERTical:SCAle?' w:':ZOOm:ZOOM3:REF2:VERTical:SCAle 2' \
  q:':ZOOm:ZOOM3:REF2:VERTical:SCAle?' q:':ZOOm:ZOOM3:CH1:VERTical:SCAle?' \
  q:':ZOOm:GRAticule:SIZE?' w:':ZOOm:GRAticule:SIZE 60' e:':EVMsg?' q:':ZOOm:GRAticule:SIZE?'
ch1=$(sessionAnswer zoom 1)
size=$(sessionAnswer zoom 4)
awk -v v="$(sessionAnswer zoom 2)" 'BEGIN { exit !(v + 0 == 2) }' ||
  fail "the REF2 scale of zoom 3 did not read back 2: $(cat "$work/zoom.out")"
[ "$(sessionAnswer zoom 3)" = "$ch1" ] || fail "the CH1 scale of zoom 3 changed: $(cat "$work/zoom.out")"
[ "$(sessionAnswer zoom 5)" = '120,"Numeric data error; Invalid numeric argument; :ZOOm:GRAticule:SIZE 60"' ] ||
  fail "the graticule size 60 was not refused: $(cat "$work/zoom.out")"
[ "$(sessionAnswer zoom 6)" = "$size" ] || fail "the refused size changed the split: $(cat "$work/zoom.out")"

# The screen: two vertical bars in channel 1's text colour while the cursors are on.
ask "dsySimPaletteColor 225"
v=$(sed -n 's/.*value = \(-\{0,1\}[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
[ -n "$v" ] || fail "no colour of palette index 225"
colour="$(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 ))"
# barColumns NAME: the screen columns in which the colour fills (nearly) the
# graticule's 400 rows; a bar of the trace never does.
barColumns() {
  local png=$work/$1.png
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  /usr/bin/python3 - "$png" "$colour" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
c = tuple(map(int, sys.argv[2].split(",")))
print(" ".join(str(x) for x in range(im.width)
               if sum(1 for y in range(42, 442) if im.getpixel((x, y)) == c) >= 380))
PY
}
# The two cursors at 23 % and 73 % of the screen (the fractions the remote time
# positions convert to), set through a client queue of "tmgr".
openClientQueue
printf '%s\n' "p23 = 0x4037000000000000" "v23 = calloc 1, 8" "memcpy v23, &p23, 8" \
  "p73 = 0x4052400000000000" "v73 = calloc 1, 8" "memcpy v73, &p73, 8" >&3
sendSet 0x00F7C0E0 -1 8 v23   # cursorMgr_cursor1VBarPos
sendSet 0x00F8C0E0 -1 8 v73   # cursorMgr_cursor2VBarPos
[ -z "$(barColumns off)" ] || fail "bars with the cursors off at columns $(barColumns off)"
run on w:':CURSor:FUNCtion VBArs;:CURSor:STATE ON'
twoBars() { [ "$(barColumns on)" = "139 389" ]; }
waitUntil "the two bars did not show at columns 139 and 389: $(barColumns on)" twoBars
run off w:':CURSor:FUNCtion OFF'
noBars() { [ -z "$(barColumns gone)" ]; }
waitUntil "bars stayed with the cursors off: $(barColumns gone)" noBars

# Settings kept across a restart.
run keep w:':DISplay:PERSistence INFPersist;:ZOOm:MODe ON' q:':DISplay:PERSistence?;:ZOOm:MODe?'
expectRun keep '= INFPERSIST;1'
sessionRestart
run kept w:':HEADer OFF;:VERBose ON' q:':DISplay:PERSistence?;:ZOOm:MODe?'
expectRun kept '= INFPERSIST;1'
sessionEnd
echo "cursor display zoom commands system test passed"
