#!/usr/bin/env bash
# A spectrum on the booted instrument, driven by a remote user through PyVISA
# from the factory set-up (channel 1 on with the simulated test signal): math 1
# defined once as the spectral magnitude of channel 1 with the rectangular
# window, span and centre covering the test signal's frequency; after one single
# sequence it peaks at the sine's frequency (found in channel 1's own samples)
# within one frequency interval, at least 20 dB above its median, and its
# preamble describes the spectrum (points, "Hz", the bin width of the time
# base's sample rate, point offset 0). As the spectral phase it gives a record
# without a null sample. Both records have the output length of their FFT
# length, span and centre. No assertion fails and no task stops.
# Usage: spectral_math_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork spectral_math
client="/usr/bin/python3 $(dirname "$0")/spectral_math_client.py"

# spectrum NAME EXPRESSION KIND: math 1 defined once (compiled again for the FFT
# length the spectral settings give), checked after one single sequence.
spectrum() {
  $client "$MVL_GPIB_PORT" define "$2" >"$work/$1-define.out" 2>&1 || { cat "$work/$1-define.out"; fail "$1: not defined"; }
  ask "isdbGetParam 0x010880D4, 0, 0, 0"   # spectral_fftLength[0]
  fft=$(sed -n 's/.*index = 0, value = \([0-9]*\).*/\1/p' <<<"$answer" | tail -n 1)
  [ -n "$fft" ] || fail "$1: no FFT length: $answer"
  $client "$MVL_GPIB_PORT" check "$fft" "$3" >"$work/$1.out" 2>&1 || { cat "$work/$1.out"; fail "$1: no spectrum of channel 1"; }
  sed -i "s/^/$1 (FFT $fft): /" "$work/$1.out"
}

sessionBoot
spectrum magnitude "SPECTRALMAG(CH1)" mag
spectrum phase "SPECTRALPHASE(CH1)" phase
mag=$(cat "$work/magnitude.out") phase=$(cat "$work/phase.out")
noTaskStopped "after the spectra"
sessionEnd
echo "spectral math system test passed: $mag; $phase"
