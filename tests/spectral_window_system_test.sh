#!/usr/bin/env bash
# The spectral windows' resolution on the booted instrument: math 1's
# spectral_windowType set through a client queue of "tmgr" to each window in turn
# makes the gate constraints compute its resolution bandwidth from the gate, so
# that spectral_resBW[0] x spectral_gateWidth[0] (read through the database) is
# the window's bin width: rectangular 0.89, Hamming 1.3, Hanning 1.44,
# Kaiser-Bessel 1.67, Blackman-Harris 1.8, Gaussian 2.0, exponential 2.4, flat-top
# 3.75. No task stops.
# Usage: spectral_window_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork spectral-window

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
openClientQueue

# element0 ID: element 0 of a parameter as the working view holds it.
element0() {
  ask "isdbGetParam $1, 0, 0, 1"
  sed -n 's/.*index = 0, value = \([^ ]*\).*/\1/p' <<<"$answer" | tail -n 1
}
windowIs() {
  local w
  w=$(element0 0x010BC070)   # spectral_windowType[0]
  [ -n "$w" ] && [ $((w)) -eq $(($1)) ]
}
productIs() {
  local r g
  r=$(element0 0x010B4060)   # spectral_resBW[0]
  g=$(element0 0x01098060)   # spectral_gateWidth[0]
  product="$r x $g"
  /usr/bin/python3 -c "import sys; r, g, f = map(float, sys.argv[1:]); sys.exit(0 if abs(r * g - f) <= 1e-9 * f else 1)" \
    "$r" "$g" "$1" 2>/dev/null
}

n=0
while read -r name enum factor; do
  n=$((n + 1))
  printf '%s\n' "w$n = $enum" "vW$n = calloc 1, 4" "memcpy vW$n, &w$n, 4" >&3
  sendSet 0x010BC070 0 4 "vW$n"
  waitUntil "math 1's window did not become $name" windowIs "$enum"
  product=""
  waitUntil "$name: resolution bandwidth x gate width is $product, not $factor" productIs "$factor"
done <<'WINDOWS'
flat-top 0x009D0004 3.75
rectangular 0x009EC004 0.89
Kaiser-Bessel 0x00AE4004 1.67
Blackman-Harris 0x009C4004 1.8
exponential 0x00AE8004 2.4
Hamming 0x009D8004 1.3
Hanning 0x009DC004 1.44
Gaussian 0x009D4004 2.0
WINDOWS

noTaskStopped "after the window changes"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
