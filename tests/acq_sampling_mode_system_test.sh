#!/usr/bin/env bash
# The user's sampling mode, single sequences and the acquisition count request on
# the booted instrument, driven through the GPIB port as a remote controller would:
# :ACQuire:SAMPlingmode sets the sampling in use (asked for 1 ns/div, equivalent
# time takes it without interpolating, interpolated real time interpolates, real
# time only keeps a coarser time/div) and the request that leaving the waveform database returns to; a sample single
# sequence completes twice with nothing changed between, one acquisition each; an
# equivalent-time single sequence, on a board whose triggers fall at random phases,
# completes twice, each time with every bin of the record filled; :ACQuire:NUMACq?
# leaves the count request done and its indicator off.
# Usage: acq_sampling_mode_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork acq-sampling-mode
sessionBoot

# NAME STEP...: one session; its answers, without "= ", in $answers.
session() {
  sessionRun "$@"
  answers=$(grep '^= ' "$work/$1.out" | sed 's/^= //')
}
expectAnswers() {   # NAME WANTED MESSAGE: the session's answers, one a line
  [ "$answers" = "$2" ] || { cat "$work/$1.out"; fail "$3: answered"$'\n'"$answers"$'\n'"instead of"$'\n'"$2"; }
}

# A single sequence in sample mode is one acquisition; a second run, with no
# setting changed in between, is one more.
session sample w:':ACQuire:STOPAfter SEQuence' \
  w:':ACQuire:STATE RUN' q:'*OPC?' q:':ACQuire:STATE?' q:':ACQuire:NUMACq?' \
  w:':ACQuire:STATE RUN' q:'*OPC?' q:':ACQuire:STATE?' q:':ACQuire:NUMACq?'
expectAnswers sample $'1\n:ACQUIRE:STATE 0\n:ACQUIRE:NUMACQ 1\n1\n:ACQUIRE:STATE 0\n:ACQUIRE:NUMACQ 1' \
  "two sample single sequences"

# Asked for 1 ns/div, finer than the digitizers sample: equivalent time takes it
# and fills the record from many triggers without interpolating, interpolated real
# time takes it and interpolates, real time only keeps a coarser time/div it can
# sample in one acquisition without interpolating.
scale() {   # MODE: $scale, $ratio := time/div and interpolation ratio after asking 1 ns/div with MODE
  session "scale$1" w:":ACQuire:SAMPlingmode $1;:HORizontal:MAIn:SCAle 1e-9" q:'*OPC?' \
    q:':ACQuire:SAMPlingmode?' q:':HORizontal:MAIn:SCAle?' q:':HORizontal:MAIn:INTERPRatio?'
  [ "$(sed -n 2p <<<"$answers")" = ":ACQUIRE:SAMPLINGMODE $1" ] || { cat "$work/scale$1.out"; fail "sampling mode $1 did not read back"; }
  scale=$(sed -n 3p <<<"$answers" | awk '{ print $2 + 0 }')
  ratio=$(sed -n 4p <<<"$answers" | awk '{ print $2 + 0 }')
}
check() {   # CONDITION MESSAGE: CONDITION (awk, on scale and ratio) holds, else fails
  awk -v scale="$scale" -v ratio="$ratio" "BEGIN { exit !($1) }" || fail "$2: time/div $scale, interpolation ratio $ratio"
}
scale RT
check 'scale > 1.0001e-9 && ratio == 1' "real time only at 1 ns/div"
scale IT
check 'scale < 1.0001e-9 && ratio > 1' "interpolated real time at 1 ns/div"
scale ET
check 'scale < 1.0001e-9 && ratio == 1' "equivalent time at 1 ns/div"

# Equivalent time: a sequence ends once every bin of the record has had a trigger.
# The simulated input is in step with the sample clock, so every trigger would fall
# at one phase; the board's back door spreads them as an asynchronous input does.
ask "demuxAcqSimSetRandomPhases 1, 5"
nullSamples() {   # the positions of channel 1's record that hold no sample
  ask "acqShowRecord 0, 0"
  grep -q "^record of channel 0 frame 0: " <<<"$answer" || fail "no record of channel 1: $answer"
  awk 'NR > 1 { for (i = 1; i <= NF; ++i) if ($i == -32768) ++n } END { print n + 0 }' <<<"$answer"
}
for run in 1 2; do
  MVL_SESSION_TIMEOUT_MS=60000 session "et$run" w:':ACQuire:STATE RUN' q:'*OPC?' q:':ACQuire:STATE?'
  expectAnswers "et$run" $'1\n:ACQUIRE:STATE 0' "equivalent-time single sequence $run"
  [ "$(nullSamples)" = 0 ] || fail "equivalent-time single sequence $run ended with $(nullSamples) positions unfilled"
done

# The waveform database samples in equivalent time; leaving it returns to the
# sampling the user asked for.
session database w:':ACQuire:SAMPlingmode IT;:ACQuire:MODe ZIZIR' q:'*OPC?' q:':ACQuire:SAMPlingmode?' \
  w:':ACQuire:MODe SAMple' q:'*OPC?' q:':ACQuire:SAMPlingmode?'
expectAnswers database $'1\n:ACQUIRE:SAMPLINGMODE ET\n1\n:ACQUIRE:SAMPLINGMODE IT' \
  "interpolated sampling through the waveform database"

# The count query's request is answered by the acquisition block: done, and the
# request's indicator off again.
session count q:':ACQuire:NUMACq?'
waitFor "isdbGetParam 0x01394070, -1, -1, 0" "value = 0xb8004" "the count request is not done"   # DONE
waitFor "isdbGetParam 0x013AC070, -1, -1, 0" "value = 0x264004" "the count request's indicator is not off"

session run w:':ACQuire:STOPAfter RUNSTop;:ACQuire:STATE RUN' q:'*OPC?'
sessionWhole "running again after the sequences"
sessionEnd
echo "PASS"
