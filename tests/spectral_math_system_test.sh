#!/usr/bin/env bash
# A spectrum on the booted instrument, driven by a remote user through PyVISA
# from the factory set-up (channel 1 on with the simulated test signal): math 1
# as the spectral magnitude of channel 1 with the rectangular window, span and
# centre covering the test signal's frequency, after one single sequence peaks
# at the sine's frequency (found in channel 1's own samples) within one
# frequency interval, at least 20 dB above its median; as the spectral phase it
# gives a record of the same length without a null sample. No assertion fails
# and no task stops.
# Usage: spectral_math_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork spectral_math
client="/usr/bin/python3 $(dirname "$0")/spectral_math_client.py"

# spectrum NAME EXPRESSION KIND: math 1 defined, compiled for the FFT length the
# spectral settings give, checked after one single sequence.
spectrum() {
  # The spectral constraints settle the FFT length once the math is a spectrum;
  # a definition given before is compiled again, here through another text.
  $client "$MVL_GPIB_PORT" define "${2/(/( }" >"$work/$1-first.out" 2>&1 || { cat "$work/$1-first.out"; fail "$1: not defined"; }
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
points() { sed -n 's/.*ok \([0-9]*\) points.*/\1/p' <<<"$1"; }
[ -n "$(points "$mag")" ] && [ "$(points "$mag")" = "$(points "$phase")" ] ||
  fail "the phase's length differs: $mag / $phase"
noTaskStopped "after the spectra"
sessionEnd
echo "spectral math system test passed: $mag; $phase"
