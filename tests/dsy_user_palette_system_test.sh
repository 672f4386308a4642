#!/usr/bin/env bash
# User colours on the booted board, set through a client queue of "tmgr": a user
# colour for channel 1 changes nothing on the screen while the normal palette is
# selected; selecting the user palette then shows it in the palette RAM as text
# colour 1 and as channel 1's grading, from lightness 0 up to the colour's own.
# Usage: dsy_user_palette_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-user-palette

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the start-up's palette update was not loaded"

# hls H L S: the colour as "r g b", 6 bits a channel (HLS with blue at 0, red at
# 120, green at 240; channels (v x 256 + 50) / 100).
hls() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
h, l, s = map(int, sys.argv[1:])
def channel(m1, m2, h):
    h = h + 360 if h < 0 else h
    v = m1 + (m2 - m1) * h / 60.0 if h < 60 else m2 if h < 180 else m1 + (m2 - m1) * (240 - h) / 60.0 if h < 240 else m1
    return max(0, min(255, (int(v) * 256 + 50) // 100))
m2 = l * (s + 100) // 100 if l <= 50 else l + s - l * s // 100
m1 = 2 * l - m2
rgb = (l * 256 // 100,) * 3 if s == 0 else (channel(m1, m2, h), channel(m1, m2, h - 120), channel(m1, m2, h - 240))
print(*(min(v, 255) >> 2 for v in rgb))
PY
}
# entry INDEX: the palette RAM's entry as "r g b", 6 bits a channel.
entry() {
  ask "dsySimPaletteColor $1"
  local v
  v=$(sed -n 's/.*value = \([0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
  [ -n "$v" ] || fail "no colour of palette entry $1"
  echo "$(( (v >> 18) & 63 )) $(( (v >> 10) & 63 )) $(( (v >> 2) & 63 ))"
}
entryIs() { [ "$(entry "$1")" = "$2" ]; }
transactionId() {
  ask "getDsyTransactionId"
  sed -n 's/.*value = \([0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1
}

openClientQueue
printf '%s\n' "hue = 240" "vHue = calloc 1, 2" "memcpy vHue, &hue, 2" \
  "light = 40" "vLight = calloc 1, 2" "memcpy vLight, &light, 2" \
  "sat = 100" "vSat = calloc 1, 2" "memcpy vSat, &sat, 2" \
  "user = 0x00F80004" "vUser = calloc 1, 4" "memcpy vUser, &user, 4" >&3

# Text plane 0 colour 1 is palette entry 225; channel 1's grading is entries 0-15.
text1=$(entry 225)
before=$(transactionId)
sendSet 0x01C400D0 6 2 vHue     # dsyMgr_usrPaletteColorsH[6]: channel 1
sendSet 0x01C440D0 6 2 vLight   # ...L
sendSet 0x01C480D0 6 2 vSat     # ...S
movedOn() { now=$(transactionId); [ -n "$now" ] && [ "$now" != "$before" ]; }
waitUntil "the user colours did not reach the display block" movedOn
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "a palette update stayed pending"
[ "$(entry 225)" = "$text1" ] || fail "text colour 1 changed without the user palette selected"

sendSet 0x01BD01F0 0 4 vUser    # dsyMgr_palette[0] = DSYpalUser
want=$(hls 240 40 100)
waitUntil "text colour 1 is not the user colour ($want)" entryIs 225 "$want"
# The grading: black, then lightness 0 + int(40 / 14 x i) at step i + 1.
entryIs 0 "0 0 0" || fail "channel 1's grading does not start black: $(entry 0)"
entryIs 8 "$(hls 240 20 100)" || fail "channel 1's grading step 8 is $(entry 8)"
entryIs 15 "$want" || fail "channel 1's grading does not end at the user colour: $(entry 15)"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
