#!/usr/bin/env bash
# Colours and intensity accumulation on the booted board: with no trace and no
# graticule the screen is black; the palette RAM holds the cleared plane's colour
# (entry 116) of the palette the display settings select, graded at full
# intensity, to its 6 bits (the expected colours are computed here from the HLS
# triples); a stored palette made current
# from the shell reaches the palette RAM at a vertical interval; the Sornel
# compression ratio and count registers answer through the register layer; a
# display setting sent through a client queue reaches the display block.
# Usage: dsy_palette_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-palette

out=$work/board.out
startBoard
# Channel 1 (on from the factory) off: the waveform planes hold no trace and the
# margin no marker; the graticule OFF: the text plane holds nothing either.
openClientQueue
printf '%s\n' "chOff = 0x00264004" "vChOff = calloc 1, 4" "memcpy vChOff, &chOff, 4" >&3
sendSet 0x003C8070 0 4 vChOff
sendSet 0x001601F0 -1 4 vChOff   # dsyMgr_gratType
sleep 2
# The register defaults are no sign of the device initialisation: the first trace
# overwrites them. The start-up script's own line says it ran.
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
answered "raxInitializeDevices 0" "value = 0 = 0x0"
# dsyInit spawns the palette task last, after it started the clears.
waitFor "i" "dsySyncPalet" "the display driver did not start"
waitFor 'raxDbgRead "Dsy/PTASTWfmActive"' "\{0 = 0x0\}" "the plane engine stays busy after the clears"
# The palette task's first load and the load of the start-up's text entries are over.
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"

# The colours as this test computes them: HLS with blue at 0, red at 120, green at
# 240, integer arithmetic, channels (v x 256 + 50) / 100.
colours=$work/colours.py
cat >"$colours" <<'PY'
def channel(m1, m2, h):
    if h < 0:
        h += 360
    if h < 60:
        v = m1 + (m2 - m1) * h / 60.0
    elif h < 180:
        v = m2
    elif h < 240:
        v = m1 + (m2 - m1) * (240 - h) / 60.0
    else:
        v = m1
    v = int(v)
    return max(0, min(255, (v * 256 + 50) // 100))

def hls(h, l, s):
    m2 = l * (s + 100) // 100 if l <= 50 else l + s - l * s // 100
    m1 = 2 * l - m2
    if s == 0:
        g = min(255, l * 256 // 100)
        return (g, g, g)
    return (channel(m1, m2, h), channel(m1, m2, h - 120), channel(m1, m2, h - 240))

def top6(c):
    return tuple(v >> 2 for v in c)
PY

# screenCheck PNG R G B: every pixel outside the waveform window is black, every
# pixel inside has the colour R G B in its top 6 bits (the caret's rows aside).
screenCheck() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
want = tuple(int(v) >> 2 for v in sys.argv[2:5])
if im.size != (640, 480):
    print("size %dx%d" % im.size); sys.exit()
bad = []
for y in range(480):
    for x in range(640):
        if 44 <= y <= 49 and 24 <= x <= 523:
            continue   # the horizontal-reference caret, always shown
        inside = 24 <= x < 524 and 42 <= y < 447
        got = im.getpixel((x, y))
        ok = tuple(v >> 2 for v in got) == want if inside else got == (0, 0, 0)
        if not ok and len(bad) < 3:
            bad.append("(%d, %d) %s" % (x, y, got))
print("ok" if not bad else "differs at " + "; ".join(bad))
PY
}

# paletteIs INDEX R G B: the palette RAM's entry INDEX has the colour R G B in its
# top 6 bits (the RAM holds 6 bits per channel).
paletteIs() {
  ask "dsySimPaletteColor $1"
  local rgb
  rgb=$(sed -n 's/.*value = \([0-9]*\) = .*/\1/p' <<<"$answer" | tail -1)
  [ -n "$rgb" ] && [ $(((rgb >> 16 & 255) >> 2)) -eq $(($2 >> 2)) ] &&
    [ $(((rgb >> 8 & 255) >> 2)) -eq $(($3 >> 2)) ] && [ $(((rgb & 255) >> 2)) -eq $(($4 >> 2)) ]
}
# Once the live frames have cleared the waveform planes, with no trace on, the
# whole screen is black.
png=$work/startup.png
blackScreen() {
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  verdict=$(screenCheck "$png" 0 0 0)
  [ "$verdict" = ok ]
}
waitUntil "the screen with no trace on is not black" blackScreen

# The display settings make the selected palette current at full intensity: the
# factory's normal palette (dsyMgr_palette DSYpalNormal). The cleared plane's 116
# is colour set 7, intensity step 4: the set grades (195, 10, 60) up to
# (195, 50, 100) in 14 steps, so step 4 is lightness 10 + int(40 / 14 x 3) = 18
# and saturation 60 + 8 = 68.
startupColour=$(cd "$work" && /usr/bin/python3 -c 'from colours import hls; print(*hls(195, 10 + int(40 / 14 * 3), 60 + int(40 / 14 * 3)))')
# The live frames clear the waveform planes and channel 1 is off, so the screen's
# window shows no entry of set 7 any more: the palette RAM itself is read back.
startupShown() { paletteIs 116 $startupColour; }
waitUntil "settings palette: entry 116 is not $startupColour" startupShown

# The conversion from the shell.
ask "dsyPrintHLSRGB 0, 50, 100"
grep -qF "R = 0, G = 0, B = 255" <<<"$answer" || fail "dsyPrintHLSRGB 0, 50, 100: $answer"

# The spectral palette (3) at full intensity: set 7 grades (120, 50, 100) up to
# (30, 50, 100) through 360; step 4 is hue 120 + int(270 / 14 x 3) = 177.
ask "dsySetWaveformPalette 3, 100, 100"
# The palette task loads at the vertical interval after the handler saw the update.
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette change was not loaded"
spectral=$(cd "$work" && /usr/bin/python3 -c 'from colours import hls; print(*hls(120 + int(270 / 14 * 3), 50, 100))')
paletteIs 116 $spectral || fail "the spectral palette did not reach the palette RAM (expected $spectral at entry 116)"
answerMatches "dsySimPaletteColor 1" "value = 16711680 = 0xff0000" || fail "set 0, step 1 is not red: $answer"

# Intensity accumulation: ratio 4 compresses by 7 and marks the pseudo 1X mode,
# ratio 5 by 4; no pass has run, so both counts read 0.
ask "dsySornelCompRatio 4"
answerMatches 'raxDbgRead "Dsy/SORNELPtComp"' "\{7 = 0x7\}" || fail "SORNELPtComp after ratio 4: $answer"
answerMatches "pseudo1XSornelActive" "value = 1 = 0x1" || fail "pseudo1XSornelActive after ratio 4: $answer"
ask "dsySornelCompRatio 5"
answerMatches 'raxDbgRead "Dsy/SORNELPtComp"' "\{4 = 0x4\}" || fail "SORNELPtComp after ratio 5: $answer"
answerMatches "pseudo1XSornelActive" "value = 0 = 0x0" || fail "pseudo1XSornelActive after ratio 5: $answer"
answerMatches "dsySornelGetMaxCount" "value = 0 = 0x0" || fail "dsySornelGetMaxCount: $answer"
# A display setting changed through a client queue travels through the display map
# layer to the display block's receivers: the transaction identifier of the last
# transmission the block received moves on and is not 0.
waitFor "getDsyTransactionId" "value = [0-9]+ = " "getDsyTransactionId does not answer"
before=$(sed -n 's/.*value = \([0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
openClientQueue
printf '%s\n' "paletteValue = 0x00554004" "paletteBytes = calloc 1, 4" "memcpy paletteBytes, &paletteValue, 4" >&3
sendSet 0x01BD01F0 0 4 paletteBytes   # dsyMgr_palette[0] = DSYpalGray
movedOn() {
  ask "getDsyTransactionId"
  now=$(sed -n 's/.*value = \([0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
  [ -n "$now" ] && [ "$now" != 0 ] && [ "$now" != "$before" ]
}
waitUntil "getDsyTransactionId stayed ${before:-unread} after the palette setting" movedOn
endBoard
echo PASS
