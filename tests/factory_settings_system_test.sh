#!/usr/bin/env bash
# The settings a remote controller reads from a board booted on a fresh data root
# (factory settings, nothing written first): the time axis read-outs agree with each
# other and with where the record lies (channel 1's preamble: sample interval,
# trigger point, first-point time, all computed here from the scale, the record
# length and the position read; then a single sequence of the board's input checked
# against its preamble at that time base); and the display, zoom and trigger
# settings a user meets at power-up.
# Usage: factory_settings_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork factory_settings
gpibPort
quiet="w::HEADer OFF;:VERBose ON;*CLS"

sessionBoot
sessionRun horizontal "$quiet" \
  q:':HORizontal:MAIn:SCAle?;:HORizontal:SCAle?;:HORizontal:MAIn:POSition?;:HORizontal:POSition?;:HORizontal:TRIGger:POSition?' \
  q:':HORizontal:RECOrdlength?;:HORizontal:ACQLENGTH?;:HORizontal:DIVisions?;:HORizontal:ACQDURATION?;:HORizontal:DELay:MODe?' \
  q:':HORizontal:MAIn:UNIts:STRing?' \
  w:':DATa:SOUrce CH1' \
  q:':WFMOutpre:XINcr?;:WFMOutpre:XZEro?;:WFMOutpre:PT_Off?;:WFMOutpre:XUNit?'
IFS=';' read -r scale scale2 pos pos2 pos3 <<<"$(sessionAnswer horizontal 1)"
IFS=';' read -r reclen acqlen divs duration delay <<<"$(sessionAnswer horizontal 2)"
units=$(sessionAnswer horizontal 3)
IFS=';' read -r xincr xzero ptoff xunit <<<"$(sessionAnswer horizontal 4)"
[ -n "$xunit" ] || { cat "$work/horizontal.out"; fail "the preamble was not read whole"; }

# near A B WHAT: A and B agree to 1e-5 of their size (the read-outs have five digits).
near() {
  awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; m = (a < 0 ? -a : a); if ((b < 0 ? -b : b) > m) m = (b < 0 ? -b : b);
    exit !(d <= 1e-5 * m + 1e-15) }' || { cat "$work/horizontal.out"; fail "$3: $1, expected $2"; }
}

# One scale and one position under every header, in seconds and percent.
[ "$scale" = "$scale2" ] || fail "the horizontal scale reads $scale and $scale2"
[ "$pos" = "$pos2" ] && [ "$pos" = "$pos3" ] || fail "the horizontal position reads $pos, $pos2 and $pos3"
[ "$units" = '"s"' ] || fail "the time units read $units, not seconds"
[ "$xunit" = '"s"' ] || fail "the preamble's time unit reads $xunit, not seconds"
[ "$delay" = 0 ] || fail "the delay mode is on at power-up"
# The trigger sits at the middle of the record, at a time/div the time base offers
# (1-2-5 steps from 200 ps to 40 s).
near "$pos" 50 "the horizontal position at power-up"
awk -v s="$scale" 'BEGIN { x = log(s) / log(10) + 1e-9; e = int(x); if (x < e) e--;
  m = s / 10 ^ e; exit !(s >= 2e-10 && s <= 40 && (m > 0.9999 && m < 1.0001 || m > 1.9999 && m < 2.0001 || m > 4.9999 && m < 5.0001 || s == 40)) }' ||
  fail "the horizontal scale $scale is no step of the time base"
[ "$reclen" = "$acqlen" ] || fail "the record length reads $reclen and $acqlen"
[ "$divs" = "10.0000" ] || fail "the record spans $divs divisions, not 10"

# The record from the scale and length alone: N points over ten divisions, the
# trigger point at the position's share of them, and the first point that long
# before the trigger (the trigger position time is 0 s at power-up). The preamble
# puts point n at XZERO + (n - PT_OFF) x XINCR, XZERO being the trigger's offset
# from its sample (under one sample interval).
expDuration=$(awk -v s="$scale" 'BEGIN { printf "%.9e", 10 * s }')
expXincr=$(awk -v s="$scale" -v n="$reclen" 'BEGIN { printf "%.9e", 10 * s / n }')
expPtoff=$(awk -v p="$pos" -v n="$reclen" 'BEGIN { printf "%d", n * p / 100 + 0.5 }')
expFirst=$(awk -v p="$pos" -v s="$scale" 'BEGIN { printf "%.9e", -p / 100 * 10 * s }')
near "$duration" "$expDuration" "the acquisition duration"
near "$xincr" "$expXincr" "the preamble's sample interval"
[ "$ptoff" = "$expPtoff" ] || fail "the preamble's trigger point is $ptoff, expected $expPtoff"
awk -v z="$xzero" -v x="$xincr" 'BEGIN { exit !(z < x && -z < x) }' ||
  fail "the preamble's XZERO $xzero is more than a sample interval ($xincr) from the trigger point"
first=$(awk -v z="$xzero" -v o="$ptoff" -v x="$xincr" 'BEGIN { printf "%.9e", z - o * x }')
awk -v a="$first" -v b="$expFirst" -v x="$xincr" 'BEGIN { d = a - b; exit !(d < x && -d < x) }' ||
  fail "the record's first point lies at $first s, expected $expFirst s"
# With the trigger at the middle, half the record lies before it.
awk -v a="$first" -v d="$duration" -v x="$xincr" 'BEGIN { e = a + d / 2; exit !(e < x && -e < x) }' ||
  fail "the record's first point at $first s is not half the duration ($duration s) before the trigger"

# The other settings a user meets at power-up.
sessionRun others "$quiet" \
  q:':DISplay:PERSistence?;:DISplay:STYle?' \
  q:':ZOOm:SCROLL:SPEED?' \
  q:':TRIGger:B:TIMe?;:TRIGger:B:EVENTS:COUNt?' \
  q:':TRIGger:A:PULse:GLItch:WIDth?;:TRIGger:A:PULse:TIMEOut:TIMe?;:TRIGger:A:LOGIc:PATtern:WHEn:LESSLimit?;:TRIGger:A:LOGIc:PATtern:WHEn:MORELimit?'
[ "$(cat "$work/others.out")" = "= OFF;VECTORS
= 1
= 16.0000E-9;1
= 10.0000E-9;10.0000E-9;10.0000E-9;10.0000E-9" ] || { cat "$work/others.out"; fail "the power-up display, zoom or trigger settings"; }

# The record itself at the power-up time base: one single sequence of channel 1's
# input (a 1 us sine the trigger puts at t = 0), placed by its preamble; the client
# checks PT_OFF at the position read and the trigger point on the rising crossing.
sessionRun vertical "$quiet" q:':CH1:SCAle?;:CH1:POSition?;:CH1:OFFSet?'
IFS=';' read -r vscale vpos voffset <<<"$(sessionAnswer vertical 1)"
/usr/bin/python3 "$(dirname "$0")/waveform_truth_client.py" "$MVL_GPIB_PORT" \
  "$vscale,$vpos,$voffset,$scale,SAMple" >"$work/truth.out" 2>&1 ||
  { cat "$work/truth.out"; fail "channel 1's record at the power-up time base is not where its preamble puts it"; }
sessionRun after "$quiet" q:':HORizontal:MAIn:SCAle?;:HORizontal:POSition?;:HORizontal:RECOrdlength?'
[ "$(sessionAnswer after 1)" = "$scale;$pos;$reclen" ] ||
  fail "the time axis changed under the single sequence: $(sessionAnswer after 1)"

# Running again as at power-up (the client left single sequences on).
sessionRun restore "w::HEADer ON;:ACQuire:STOPAfter RUNSTop;:ACQuire:STATE RUN" q:'*OPC?'
sessionWhole "after the read-outs"
sessionEnd
echo PASS
