#!/usr/bin/env bash
# The trigger commands on a booted board (simulated board 7: no video trigger, no
# clock recovery) driven through PyVISA: logic-family levels and threshold pairs,
# channel thresholds and inputs with their suffix errors, the B coupling's second
# name, bit rates as whole numbers, the communication code names, keywords the
# hardware lacks, settings kept across a restart and the learn string; then a boot
# whose start-up script turns the video trigger on before the inventory is taken.
# Usage: trigger_cmds_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork trigger_cmds
gpibPort

run() { sessionRun "$@"; }
# answerStarts NAME N PREFIX MESSAGE: the N-th answer of NAME starts with PREFIX.
answerStarts() {
  case "$(sessionAnswer "$1" "$2")" in
  "$3"*) ;;
  *) cat "$work/$1.out"; fail "$4" ;;
  esac
}
# hasPart NAME TEXT MESSAGE: session NAME printed TEXT within a line, else fails.
hasPart() { grep -qF -- "$2" "$work/$1.out" || { cat "$work/$1.out"; fail "$3"; }; }
# expectRun NAME EXPECTED: the answers of session NAME, one per line, are EXPECTED.
expectRun() {
  [ "$(cat "$work/$1.out")" = "$2" ] || fail "$1 read:
$(cat "$work/$1.out")
not:
$2"
}
# nr3 NAME N VALUE: the N-th answer of NAME is a decimal number (with a point,
# as the parameter formats it) within a millionth of VALUE.
nr3() {
  local a
  a=$(sessionAnswer "$1" "$2")
  grep -qE '^-?[0-9]+\.[0-9]+(E[-+]?[0-9]+)?$' <<<"$a" || fail "$1 answer $2 is not a decimal number: $a"
  awk -v a="$a" -v v="$3" 'BEGIN { d = a - v; exit !(d < 1e-6 && d > -1e-6) }' ||
    fail "$1 answer $2 is $a, not $3"
}

sessionBoot
# Levels on the auxiliary input, whose range does not follow a channel's scale.
run level w:':HEADer OFF;:VERBose ON;:DESE 255;*CLS' w:':TRIGger:A:EDGE:SOUrce AUXiliary' \
  w:':TRIGger:A:LEVel ECL' q:':TRIGger:A:LEVel?' w:':TRIGger:A:LEVel TTL' q:':TRIGger:A:LEVel?'
nr3 level 1 -1.3
nr3 level 2 1.4

# The runt pair preset gives what the two numbers give, at 1 V/div on channel 1
# (the source). The scale reads back once the vertical system has applied it and
# reported the gain the thresholds' range follows; a gain set directly would be
# overwritten by the next such report (the one of the boot, on a loaded host).
scaleReadsBack() {
  run scale w:':HEADer OFF;:VERBose ON' q:':CH1:SCAle?'
  [ "$(sessionAnswer scale 1)" = "1.0000" ]
}
run scale w:':CH1:SCAle 1'
waitUntil ":CH1:SCAle 1 does not read back" scaleReadsBack
run runt w:':TRIGger:A:PULse:RUNT:THReshold:BOTh TTL' q:':TRIGger:A:PULse:RUNT:THReshold:HIGH?' \
  q:':TRIGger:A:PULse:RUNT:THReshold:LOW?' \
  w:':TRIGger:A:PULse:RUNT:THReshold:HIGH 1;:TRIGger:A:PULse:RUNT:THReshold:LOW 0.5' \
  w:':TRIGger:A:PULse:RUNT:THReshold:HIGH 2;:TRIGger:A:PULse:RUNT:THReshold:LOW 0.8' \
  q:':TRIGger:A:PULse:RUNT:THReshold:HIGH?' q:':TRIGger:A:PULse:RUNT:THReshold:LOW?'
nr3 runt 1 2.0
nr3 runt 2 0.8
[ "$(sessionAnswer runt 1)" = "$(sessionAnswer runt 3)" ] && [ "$(sessionAnswer runt 2)" = "$(sessionAnswer runt 4)" ] ||
  fail "the TTL preset differs from 2 and 0.8: $(cat "$work/runt.out")"

# Channel thresholds and inputs, with their branch queries and suffix errors.
run logic w:':TRIGger:A:LOGIc:THReshold:CH3 0.5' q:':TRIGger:A:LOGIc:THReshold:CH3?' \
  w:':TRIGger:A:LOGIc:INPut:CH2 LOW' w:':HEADer ON' q:':TRIGger:A:LOGIc:THReshold?' q:':TRIGger:A:LOGIc:INPut?' \
  w:':HEADer OFF' w:':TRIGger:A:LOGIc:INPut:CH4 HIGH' e:':EVMsg?' w:':TRIGger:A:LOGIc:THReshold:CH5 0.5' e:':EVMsg?'
nr3 logic 1 0.5
grep -qE '^= :TRIGGER:A:LOGIC:THRESHOLD:CH1 [^;]+;CH2 [^;]+;CH3 [0-9.E-]+;CH4 [^;]+$' "$work/logic.out" ||
  { cat "$work/logic.out"; fail "the thresholds' branch query is not CH1 to CH4"; }
sessionHas logic '= :TRIGGER:A:LOGIC:INPUT:CH1 HIGH;CH2 LOW;CH3 HIGH' "the inputs' branch query is not CH1 to CH3"
# (An event's text ends with the tail of the input history.)
hasPart logic '= 113,"Undefined header; Command not found; :TRIGger:A:LOGIc:INPut:CH4 HIGH' \
  "an input of channel 4 was not refused"
hasPart logic '= 130,"Suffix error; Channel selection must be between 1 and 4; ' \
  "a threshold of channel 5 was not refused"

# The B coupling's second name, bit rates, code names and keywords board 7 lacks.
run comm w:':TRIGger:B:EDGE:COUPling MAINTrigger' q:':TRIGger:B:EDGE:COUPling?' \
  w:':TRIGger:A:COMMunication:BITRate 1.0625E9' q:':TRIGger:A:COMMunication:BITRate?' \
  w:':TRIGger:A:SERIAL:BITRate 1.0625E9' q:':TRIGger:A:SERIAL:BITRate?' \
  w:':TRIGger:A:COMMunication:AMI:PULSEForm PLUSOne' w:':TRIGger:A:COMMunication:HDB2:PULSEForm MINUSOne' \
  e:':EVMsg?' q:':TRIGger:A:COMMunication:AMI:PULSEForm?' \
  w:':TRIGger:A:COMMunication:HDB3:PULSEForm MINUSOne' q:':TRIGger:A:COMMunication:AMI:PULSEForm?' \
  w:':TRIGger:A:COMMunication:SOUrce:TYPe RECOVered' e:':EVMsg?' \
  w:':TRIGger:A:VIDeo:STANdard PAL' e:':EVMsg?' w:':TRIGger:A:TYPe VIDeo' e:':EVMsg?'
for n in 1:ATRIGGER 2:1062500000 3:1062500000 5:PLUSONE 6:MINUSONE; do
  [ "$(sessionAnswer comm "${n%%:*}")" = "${n#*:}" ] || { cat "$work/comm.out"; fail "comm answer ${n%%:*} is not ${n#*:}"; }
done
answerStarts comm 4 '113,"Undefined header; Command not found; ' "HDB2 was not refused"
answerStarts comm 7 '141,"Invalid character data; Invalid enumeration; ' "RECOVered was not refused"
answerStarts comm 8 '113,"Undefined header; Command not found; :TRIGger:A:VIDeo:STANdard' "a video header exists"
answerStarts comm 9 '141,"Invalid character data; Invalid enumeration; ' "the video trigger type was taken"

# Set-up settings survive a restart; the learn string holds the A names, of the
# older names only :TRIGGER:MAIN:HOLDOFF:ACTUAL, and no :TRIGGER:DELAY name.
run setup w:':TRIGger:A:LOGIc:CLAss STATE;:TRIGger:A:EDGE:SLOpe FALL' w:':HEADer ON' q:'*LRN?' w:':HEADer OFF'
lrn=$(sessionAnswer setup 1)
grep -qF ':TRIGGER:A:MODE ' <<<"$lrn" || fail "the learn string has no :TRIGGER:A:MODE: $lrn"
grep -qF ':TRIGGER:DELAY' <<<"$lrn" && fail "the learn string holds a :TRIGGER:DELAY name: $lrn"
main=$(grep -oE ':TRIGGER:MAIN[A-Z:]*' <<<"$lrn" | grep -v '^:TRIGGER:MAIN:HOLDOFF:ACTUAL$')
[ -z "$main" ] || fail "the learn string holds :TRIGGER:MAIN names: $main"
sessionRestart
run kept w:':HEADer OFF' q:':TRIGger:A:LOGIc:CLAss?' q:':TRIGger:A:EDGE:SLOpe?'
expectRun kept '= STATE
= FALL'
sessionEnd

# A start-up script that turns the video trigger on before the inventory is taken,
# on a data root of its own.
video=$work/video.cmd
sed -e 's/^hwAccount_init$/VideoTriggerOverride = 1\nhwAccount_init/' "$startup/startup.cmd" >"$video"
grep -q '^VideoTriggerOverride = 1$' "$video" || fail "the start-up script has no hwAccount_init"
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$video" --data-root "$work/videodata"; }
sessionBoot
run video w:':HEADer OFF;:VERBose ON;:DESE 255;*CLS' w:':TRIGger:A:TYPe VIDeo' q:':TRIGger:A:TYPe?' \
  w:':TRIGger:A:VIDeo:FIELD FIELD1' q:':TRIGger:A:VIDeo:FIELD?' w:':TRIGger:A:VIDeo:SYStem PAL' \
  q:':TRIGger:A:VIDeo:STANdard?' e:':EVMsg?' w:':HEADer ON' q:'*LRN?'
expectRun video "= VIDEO
= ODD
= PAL
= 0,\"No events to report - queue empty\"
$(sed -n 5p "$work/video.out")"
lrn=$(sessionAnswer video 5)
grep -qE '(:TRIGGER:A:VIDEO:|;)STANDARD PAL' <<<"$lrn" || fail "the learn string has no video standard: $lrn"
grep -qE '(:TRIGGER:A:VIDEO:|;)SYSTEM ' <<<"$lrn" && fail "the learn string holds :TRIGGER:A:VIDEO:SYSTEM: $lrn"
sessionEnd
echo "trigger commands system test passed"
