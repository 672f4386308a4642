#!/usr/bin/env bash
# Channel 1's record against the board's input over a table of settings, as a remote
# user reads it on the booted instrument (waveform_truth_client.py says what each
# row is checked for: the input's mean, amplitude and period, flat tops where the
# range clips, no step the sine cannot make, PT_OFF at the trigger position, the
# trigger point on the input's rising crossing, peak detect's extremes).
# Usage: waveform_truth_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork waveform-truth
gpibPort

# VOLTS/DIV,POSITION(div),OFFSET(V),SECONDS/DIV,MODE
rows=(
  0.2,0,0,10E-6,SAMple        # the sine around 0 V (codes taken as the wrong format wrap at the middle)
  1.0,0,0,10E-6,SAMple        # a small sine: +-15 codes
  0.05,0,0,10E-6,SAMple       # the sine beyond the range: flat tops at both ends
  0.2,1,0,10E-6,SAMple        # a position moves the trace, not the volts (YOFF)
  0.2,0,0.1,10E-6,SAMple      # an offset moves the range, not the volts (YZERO)
  0.05,-2,0.2,2E-6,SAMple     # both, the range above 0 V: only the tops inside it
  0.2,0,0,1E-6,SAMple         # 2 ns a point
  0.2,0,0,2E-6,SAMple         # 4 ns a point; the trigger inside the record
  0.2,0,0,400E-9,SAMple       # two digitizers interleaved: 0.8 ns a point
  0.2,0,0,100E-6,SAMple       # five points a period
  0.2,0,0,1E-3,SAMple         # a point every two periods: one phase throughout
  0.2,0,0,10E-6,PEAKdetect    # each interval's extremes
  0.2,0,0,1E-3,PEAKdetect     # every interval holds whole periods: every point a peak
  0.2,0,0,1E-6,AVErage        # the average of 16 sequences keeps the sine
  0.2,0,0,100E-6,HIRes        # a point is the mean over its 200 ns
  1.0,0,0,1E-3,HIRes          # the mean over two whole periods: 0 V
  0.2,0,0,1E-3,ENVelope       # the envelope of peak-detect sequences
)
sessionBoot
/usr/bin/python3 "$(dirname "$0")/waveform_truth_client.py" "$MVL_GPIB_PORT" "${rows[@]}" >"$work/truth.out" 2>&1
status=$?
cat "$work/truth.out"
[ $status -eq 0 ] || fail "channel 1's record differs from the input (see the FAIL lines)"
sessionEnd
echo "waveform truth system test passed"
