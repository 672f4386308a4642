#!/usr/bin/env bash
# The vertical and horizontal commands on a booted board with a fresh data root,
# driven by a controller through PyVISA: channel scale, the horizontal scale under
# its three headers and kept across a restart, time units of the whole length the
# setting holds through a new sample rate, the termination in ohms, the selected
# waveform, roll and fit to screen, the service-only headers, and the frame time
# stamps of a segmented acquisition of five frames on channel 1 (all frames in
# order, the time-zone bias, a waveform that is off, the selected frame).
# Usage: vertical_horizontal_cmds_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork vertical_horizontal_cmds
gpibPort

# expectRun NAME EXPECTED: the answers of session NAME, one per line, are EXPECTED.
expectRun() {
  [ "$(cat "$work/$1.out")" = "$2" ] || fail "$1 read:
$(cat "$work/$1.out")
not:
$2"
}
quiet="w::HEADer OFF;:VERBose ON;*CLS"

# readsBack QUERY ANSWER: QUERY answers ANSWER. A channel's scale and termination
# answer the values in effect, which the vertical system reports after it has
# applied the request.
readsBack() {
  sessionRun readback "$quiet" q:"$1"
  [ "$(sessionAnswer readback 1)" = "$2" ]
}

sessionBoot
sessionRun channel "$quiet" w:':CH1:SCAle 0.5;:CH1:TERmination 1E6'
waitUntil ":CH1:SCAle 0.5 does not read back" readsBack ':CH1:SCAle?' '500.0000E-3'
waitUntil ":CH1:TERmination 1E6 does not read back 1000000" readsBack ':CH1:TERmination?' '1.0000E+6'
sessionRun settings "$quiet" w:':HORizontal:MAIn:SCAle 1E-6' \
  q:':HORizontal:SCAle?;:HORizontal:SECdiv?;:HORizontal:MAIn:SCAle?' \
  w:':SELect:CONTROl CH2' q:':SELect:CH2?;:SELect:CONTROl?' \
  w:':HORizontal:ROLL ON' q:':HORizontal:ROLL?;:HORizontal:FITtoscreen?' \
  w:':CH4:PRObe:IIC:READByte? 80' e:':EVMsg?' w:':HORizontal:MAIn:UNIts:VALue?' e:':EVMsg?' \
  w:':HORizontal:ROLL OFF;:SELect:CH2 OFF'
# 1E-6 is a step the time base offers: it reads back as set, under all three headers.
scale=1.0000E-6
expectRun settings "= $scale;$scale;$scale
= 1;CH2
= AUTO;1.0000
= 113,\"Undefined header; Command not found; :CH4:PRObe:IIC:READByte? 80\"
= 113,\"Undefined header; Command not found; :HORizontal:MAIn:UNIts:VALue?\""

sessionRestart
sessionRun kept "$quiet" q:':HORizontal:MAIn:SCAle?'
expectRun kept "= $scale"

# Time units as long as the setting holds (a longer text is cut to it), with a math
# that follows the time base through a new sample rate: the instrument goes on
# answering.
sessionRun units "$quiet" w:':MATH1:DEFine "CH1+CH2";:SELect:MATH1 ON' \
  w:':HORizontal:MAIn:UNIts "ABCDEFGHIJKLMNOPQRST"' q:':HORizontal:MAIn:UNIts:STRing?' \
  w:':HORizontal:MAIn:UNIts:STRing "abcdefghijklmnop";:HORizontal:MAIn:SCAle 2E-6' \
  q:':HORizontal:MAIn:UNIts:STRing?;:HORizontal:MAIn:SCAle?' \
  w:':SELect:MATH1 OFF;:HORizontal:MAIn:UNIts:STRing "s";:HORizontal:MAIn:SCAle 1E-6'
expectRun units '= "ABCDEFGHIJKLMNOP"
= "abcdefghijklmnop";2.0000E-6'

# Five frames on channel 1, acquired, then stopped.
sessionRun segmented "$quiet" w:':SELect:CH1 ON;:HORizontal:TREVanish:STATE ON;:HORizontal:TREVanish:COUNt 5' \
  w:':ACQuire:STATE RUN' q:':HORizontal:TREVanish:STATE?;:HORizontal:TREVanish:COUNt?'
sessionHas segmented '= 1;5' "segmented acquisition of five frames is not on"
acquired() {
  sessionRun count q:':ACQuire:NUMACq?'
  [ "$(sessionAnswer count 1)" -ge 2 ] 2>/dev/null
}
waitUntil "no acquisitions in the segmented mode" acquired
# A stop in the middle of a series keeps only the frames acquired so far: the
# series runs to its end instead, and stops by itself.
sessionRun series "$quiet" w:':ACQuire:STOPAfter SEQuence' q:'*OPC?' q:':ACQuire:STATE?'
expectRun series "= 1
= 0"
# The queries the executor answers from the waveform's frames. Each all-frames
# answer gives the frames' read back, so that the queries after it answer too
# (within 5 s: the executor answers at once).
MVL_SESSION_TIMEOUT_MS=5000 sessionRun stamps "$quiet" \
  q:':HORizontal:TREVanish:TIMEStamp:FRAme:CH1? 3' \
  w:':PASSWord MELVOK;:PARAMeter #H127C050,60' q:':HORizontal:TREVanish:TIMEStamp:FRAme:CH1? 3' \
  w:':PARAMeter #H127C050,0' q:':HORizontal:TREVanish:TIMEStamp:SELECTED:CH2?' \
  w:':HORizontal:TREVanish:SELECTED:CH1 3' q:':HORizontal:TREVanish:SELECTED:CH1?' q:':EVQty?' \
  q:':HORizontal:TREVanish:TIMEStamp:ALL:CH1? 5,3' q:':HORizontal:TREVanish:TIMEStamp:ALL:CH1? 3,5' \
  q:':HORizontal:TREVanish:TIMEStamp:FRAme:CH1? 3' q:':HORizontal:TREVanish:TIMEStamp:ALL:CH1? 3,3' \
  q:':HORizontal:TREVanish:TIMEStamp:SELECTED:CH1?'
# A frame's text: its time. Every frame of the sequence has one, whichever
# demultiplexer acquired it.
stamp='([0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} [0-9]{3} [0-9]{3} [0-9]{3})'
frame3=$(sessionAnswer stamps 1)
earlier=$(sessionAnswer stamps 2)
grep -Eqx "\"$stamp\"" <<<"$frame3" || fail "frame 3 answered: $frame3"
# The bias of 60 minutes: the same instant read one hour earlier.
toSeconds() { date -u -d "$(tr -d '"' <<<"$1" | cut -c1-20)" +%s; }
[ $(($(toSeconds "$frame3") - $(toSeconds "$earlier"))) -eq 3600 ] ||
  fail "with a bias of 60 frame 3 read $earlier, not an hour before $frame3"
[ "${frame3:21}" = "${earlier:21}" ] || fail "the fraction changed with the bias: $frame3 / $earlier"
[ "$(sessionAnswer stamps 3)" = '"timestamp not available"' ] ||
  fail "channel 2 off answered $(sessionAnswer stamps 3)"
[ "$(sessionAnswer stamps 4)" = 3 ] || fail "the selected frame of channel 1 read $(sessionAnswer stamps 4)"
[ "$(sessionAnswer stamps 5)" = 0 ] || fail "events were queued: $(sessionAnswer stamps 5)"
all=$(sessionAnswer stamps 6)
grep -Eqx "\"3: $stamp\",\"4: $stamp\",\"5: $stamp\"" <<<"$all" || fail "all frames 5,3 answered: $all"
first=$(sed -E 's/^"3: ([^"]*)".*/\1/' <<<"$all")
[ "$frame3" = "\"$first\"" ] || fail "frame 3 ($frame3) is not the first line of all frames ($all)"
# After an all-frames answer: the same frames again, frame 3 alone, and the
# selected frame (3), all as before.
[ "$(sessionAnswer stamps 7)" = "$all" ] || fail "all frames 3,5 answered $(sessionAnswer stamps 7), not $all"
[ "$(sessionAnswer stamps 8)" = "$frame3" ] || fail "frame 3 after all frames answered $(sessionAnswer stamps 8)"
[ "$(sessionAnswer stamps 9)" = "\"3: $first\"" ] || fail "all frames 3,3 answered $(sessionAnswer stamps 9)"
[ "$(sessionAnswer stamps 10)" = "$frame3" ] || fail "the selected frame answered $(sessionAnswer stamps 10)"

sessionEnd
echo "vertical and horizontal commands system test passed"
