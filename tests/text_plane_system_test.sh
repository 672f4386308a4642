#!/usr/bin/env bash
# The text planes on the booted board: a solid line drawn from the shell into text
# plane 0 shows on the controller's screen picture (PNG, read back with PIL) as
# exactly the 500 pixels of row 242 from column 24 in text colour 13, every other
# pixel as it was; clearing the plane brings the earlier picture back exactly. A
# plane that is not a text plane is refused with a log line.
# Usage: text_plane_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork text-plane

out=$work/board.out
startBoard
waitFor "i" "dsySyncPalet" "the display driver did not start"
waitFor 'raxDbgRead "Dsy/PTASTWfmActive"' "\{0 = 0x0\}" "the plane engine stays busy after the clears"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"
# The display settings draw a graticule and channel 1's trace and marker: off.
quietScreen
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the settings' palette update was not loaded"

# shot NAME: the screen picture into $work/NAME.png.
shot() {
  answerMatches "boardsimScreenPng \"$work/$1.png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
}

# compare BEFORE AFTER [COLOUR | erased]: "ok" when AFTER equals BEFORE everywhere,
# except, with COLOUR (0xRRGGBB), row 242 from column 24 to 523, which must be
# COLOUR there; with "erased", the text plane was cleared since BEFORE, which took
# the horizontal-reference caret (screen rows 44-49) with it.
compare() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB")
b = Image.open(sys.argv[2]).convert("RGB")
line = None
erased = len(sys.argv) > 3 and sys.argv[3] == "erased"
if len(sys.argv) > 3 and not erased:
    v = int(sys.argv[3], 0)
    line = ((v >> 16) & 255, (v >> 8) & 255, v & 255)
bad = []
changed = 0
for y in range(480):
    for x in range(640):
        before, after = a.getpixel((x, y)), b.getpixel((x, y))
        want = line if line is not None and y == 242 and 24 <= x <= 523 else before
        if erased and 44 <= y <= 49 and 24 <= x <= 523:
            want = (0, 0, 0)   # a clear takes the horizontal-reference caret too
        if after != want and len(bad) < 3:
            bad.append("(%d, %d) %s, expected %s" % (x, y, after, want))
        if line is not None and y == 242 and 24 <= x <= 523 and before != line:
            changed += 1
if line is not None and changed == 0:
    bad.append("the line's colour %s is what the row showed before" % (line,))
print("ok" if not bad else "; ".join(bad))
PY
}

# A settled start-up: two pictures in a row are the same.
shot start
settled() {
  shot again
  [ "$(compare "$work/start.png" "$work/again.png")" = ok ] || { cp "$work/again.png" "$work/start.png"; return 1; }
}
waitUntil "the screen keeps changing after the start-up" settled

answerMatches "dsySimPaletteColor 237" "value = [0-9]+ = 0x[0-9a-f]+" || fail "dsySimPaletteColor 237: $answer"
colour=$(sed -n 's/.*value = [0-9]* = \(0x[0-9a-f]*\).*/\1/p' <<<"$answer" | tail -n 1)

ask "dsyDrawHLine 15, 24, 242, 500, 13"
# The block-transfer engine has finished once its lock is free again.
waitFor "sem_count semBlit" "value = 1 = 0x1" "the block transfer did not finish"
shot line
verdict=$(compare "$work/start.png" "$work/line.png" "$colour")
[ "$verdict" = ok ] || fail "after dsyDrawHLine: $verdict"

ask "dsyTXClearTextPlane 15"
waitFor "sem_count semBlit" "value = 1 = 0x1" "the clear did not finish"
shot cleared
verdict=$(compare "$work/start.png" "$work/cleared.png" erased)
[ "$verdict" = ok ] || fail "after dsyTXClearTextPlane: $verdict"

# Not a text plane: nothing drawn, a log line says why.
ask "dsyDrawHLine 7, 24, 242, 500, 13"
waitPrinted "dsyDrawHLine: plane 7 is not a text plane (15 or 16)"
shot refused
verdict=$(compare "$work/start.png" "$work/refused.png" erased)
[ "$verdict" = ok ] || fail "after a refused plane: $verdict"
endBoard
echo PASS
