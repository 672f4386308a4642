#!/usr/bin/env bash
# The glyph manager and the graticules on the booted board, driven from the shell
# with glyph records built in the board's memory: a crosshair graticule requested
# through a handle shows on the controller's screen picture (PNG, read back with
# PIL) in text colour 13 with its major dots, frame and centre cross; a caret
# glyph's position reaches the parameter database (dsyMgr_dmiCaretPosX/Y), moves
# with the glyph and reads -1 once the glyph is OFF; erase-all brings back the
# start-up picture exactly and update-all the graticule picture; a deleted handle
# is gone from the list.
# Usage: glyph_mgr_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork glyph-mgr

out=$work/board.out
startBoard
waitFor "i" "dsySyncPalet" "the display driver did not start"
waitFor 'raxDbgRead "Dsy/PTASTWfmActive"' "\{0 = 0x0\}" "the plane engine stays busy after the clears"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
# The display settings draw a graticule and channel 1's trace and marker: off.
quietScreen
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the settings' palette update was not loaded"

# number LINE: asks LINE and prints the decimal value of its answer.
number() {
  ask "$1"
  sed -n 's/.*value = \(-\{0,1\}[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1
}
# poke ADDRESS SIZE VALUE: the SIZE low bytes of VALUE at ADDRESS (a decimal
# address; the host is little-endian, as the shell variable's bytes are).
poke() {
  ask "pokeValue = $3"
  answerMatches "memcpy $(printf '0x%x' "$1"), &pokeValue, $2" "value = " || fail "memcpy: $answer"
}
shot() {
  answerMatches "boardsimScreenPng \"$work/$1.png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
}
engineIdle() { waitFor "sem_count semBlit" "value = 1 = 0x1" "the block transfer did not finish"; }

# same A B [erased]: "ok" when the two pictures are equal; with "erased", B may
# have lost the horizontal-reference caret (always shown, screen rows 44-49).
same() {
  /usr/bin/python3 - "$1" "$2" "${3:-}" <<'PY'
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB")
b = Image.open(sys.argv[2]).convert("RGB")
def want(x, y):
    if sys.argv[3] == "erased" and 44 <= y <= 49 and 24 <= x <= 523:
        return (0, 0, 0)
    return a.getpixel((x, y))
bad = ["(%d, %d) %s, expected %s" % (x, y, b.getpixel((x, y)), want(x, y))
       for y in range(480) for x in range(640) if want(x, y) != b.getpixel((x, y))]
print("ok" if not bad else "%d pixels differ: %s" % (len(bad), "; ".join(bad[:3])))
PY
}

# crosshair START GRAT COLOUR: "ok" when GRAT differs from START only in pixels of
# COLOUR, shows the single graticule's corner, major dots, centre cross and its
# period-2 dots where the major dots leave row 4 and column 5 free, and leaves the
# divisions' insides as they were.
crosshair() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB")
b = Image.open(sys.argv[2]).convert("RGB")
v = int(sys.argv[3], 0)
c13 = ((v >> 16) & 255, (v >> 8) & 255, v & 255)
bad = []
for y in range(480):
    for x in range(640):
        # The horizontal-reference caret (rows 44-49, at the reference's column)
        # mixes with the lines drawn over it.
        if 44 <= y <= 49:
            continue
        if a.getpixel((x, y)) != b.getpixel((x, y)) and b.getpixel((x, y)) != c13 and len(bad) < 3:
            bad.append("(%d, %d) changed to %s" % (x, y, b.getpixel((x, y))))
for x, y in [(24, 42), (524, 442), (74, 92), (474, 392), (74, 242), (274, 92), (26, 242), (274, 50)]:
    if b.getpixel((x, y)) != c13:
        bad.append("(%d, %d) is %s, not the graticule colour" % (x, y, b.getpixel((x, y))))
for x, y in [(84, 92), (74, 93), (31, 242), (274, 51), (100, 150)]:
    if b.getpixel((x, y)) != a.getpixel((x, y)):
        bad.append("(%d, %d) changed" % (x, y))
print("ok" if not bad else "; ".join(bad))
PY
}

# A settled start-up: two pictures in a row are the same.
shot start
settled() {
  shot again
  [ "$(same "$work/start.png" "$work/again.png")" = ok ] || { cp "$work/again.png" "$work/start.png"; return 1; }
}
waitUntil "the screen keeps changing after the start-up" settled
answerMatches "dsySimPaletteColor 237" "value = [0-9]+ = 0x[0-9a-f]+" || fail "dsySimPaletteColor 237: $answer"
colour=$(sed -n 's/.*value = [0-9]* = \(0x[0-9a-f]*\).*/\1/p' <<<"$answer" | tail -n 1)

# The graticule glyph: type 2, then style, split flag and split ratio (32-bit each).
grat=$(number "testGrat = calloc 1, 16")
[ -n "$grat" ] && [ "$grat" != 0 ] || fail "calloc: $answer"
poke "$grat" 2 2
poke $((grat + 4)) 4 2     # crosshair
poke $((grat + 8)) 4 0     # single graticule
poke $((grat + 12)) 4 100
gratHandle=$(number "testGratHandle = dsyGlyphMgrCreateHandle")
[ -n "$gratHandle" ] && [ "$gratHandle" != 0 ] || fail "dsyGlyphMgrCreateHandle: $answer"
answerMatches "dsyGlyphMgrUpdate testGratHandle, testGrat" "value = 0 = 0x0" || fail "graticule update: $answer"
engineIdle
shot grat
verdict=$(crosshair "$work/start.png" "$work/grat.png" "$colour")
[ "$verdict" = ok ] || fail "the crosshair graticule: $verdict"
# The same request again draws nothing (XOR would remove it).
answerMatches "dsyGlyphMgrUpdate testGratHandle, testGrat" "value = 0 = 0x0" || fail "graticule again: $answer"
engineIdle
shot gratAgain
verdict=$(same "$work/grat.png" "$work/gratAgain.png")
[ "$verdict" = ok ] || fail "an identical request changed the screen: $verdict"

# A caret: a simple glyph (record layout of this 64-bit host: header of 56 bytes
# with the clip pointer at 32, fg at 40, up-map kind at 44; bits pointer at 56,
# hysteresis at 68 and 72, extent at 76 and 80), a solid 16 x 16 block, up-map
# kind 5, no clip (the whole text area), no offset.
bits=$(number "caretBits = calloc 1, 32")
answerMatches "memset caretBits, 0xff, 32" "value = " || fail "memset: $answer"
caret=$(number "caretGlyph = calloc 1, 88")
poke "$caret" 2 0                        # DSY_GL_SIMPLE
poke $((caret + 4)) 4 0x00268004         # ON
poke $((caret + 8)) 4 300
poke $((caret + 12)) 4 200
poke $((caret + 40)) 1 9                 # colour
poke $((caret + 44)) 4 5                 # the caret's up-map
poke $((caret + 56)) 8 "$bits"
poke $((caret + 76)) 4 16
poke $((caret + 80)) 4 16
caretX="isdbGetParam 0x00180050, -1, -1, 0"   # dsyMgr_dmiCaretPosX
caretY="isdbGetParam 0x011C8050, -1, -1, 0"   # dsyMgr_dmiCaretPosY
answerMatches "caretHandle = dsyGlyphMgrCreateHandle" "value = [1-9]" || fail "caret handle: $answer"
answerMatches "dsyGlyphMgrUpdate caretHandle, caretGlyph" "value = 0 = 0x0" || fail "caret update: $answer"
waitFor "$caretX" "index = -1, value = 300" "the caret's column did not reach the database"
waitFor "$caretY" "index = -1, value = 200" "the caret's row did not reach the database"
engineIdle
poke $((caret + 8)) 4 340
answerMatches "dsyGlyphMgrUpdate caretHandle, caretGlyph" "value = 0 = 0x0" || fail "caret move: $answer"
waitFor "$caretX" "index = -1, value = 340" "the caret's new column did not reach the database"
poke $((caret + 4)) 4 0x00264004         # OFF
answerMatches "dsyGlyphMgrUpdate caretHandle, caretGlyph" "value = 0 = 0x0" || fail "caret off: $answer"
waitFor "$caretX" "index = -1, value = -1" "an OFF caret's column is not -1"
waitFor "$caretY" "index = -1, value = -1" "an OFF caret's row is not -1"
engineIdle
shot caretOff
verdict=$(same "$work/grat.png" "$work/caretOff.png")
[ "$verdict" = ok ] || fail "the caret was not erased: $verdict"

# Erase-all forgets what is drawn; update-all draws every request again.
ask "dsyGlyphMgrEraseAll"
engineIdle
shot erased
verdict=$(same "$work/start.png" "$work/erased.png" erased)
[ "$verdict" = ok ] || fail "after dsyGlyphMgrEraseAll: $verdict"
answerMatches "dsyGlyphMgrUpdateAll" "value = 0 = 0x0" || fail "dsyGlyphMgrUpdateAll: $answer"
engineIdle
shot restored
verdict=$(same "$work/grat.png" "$work/restored.png")
[ "$verdict" = ok ] || fail "after dsyGlyphMgrUpdateAll: $verdict"

answerMatches "dsyGlyphMgrDeleteHandle caretHandle" "value = 0 = 0x0" || fail "delete: $answer"
answerMatches "dsyGlyphMgrDeleteHandle caretHandle" "value = -1 = " || fail "a deleted handle was deleted again: $answer"
endBoard
echo PASS
