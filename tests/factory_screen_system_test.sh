#!/usr/bin/env bash
# The screen a user sees first: the board booted with the factory set-up (channel 1
# on at 100 mV/div and position 0, the input a 0.6 V sine around 0 V; the main
# trigger on channel 1 at 0 V, the delayed trigger off, short level markers, the
# trigger point shown), its picture written by boardsimScreenPng and
# read back with python3-pil at probes placed by the display's geometry (graticule
# 500 x 400 pixels at column 24, row 42, 50 pixels a division):
# - the main trigger level's arrow (12 columns ending on column 523) on the row of
#   0 V in channel 1's colour, and none of the delayed trigger (6 columns further
#   left), which is off;
# - the trigger-point T (6 x 6) on channel 1's trace at the record's middle;
# - the graticule whole: its frame, the dotted grid of every division line and the
#   centre cross, wherever no marker lies over it;
# - channel 1's trace around the row its position gives (242), the sine's 6
#   divisions either side reaching past both edges of the window;
# - 5 seconds later, with sets drawn meanwhile, as many trace pixels as before (the
#   factory persistence is off: nothing builds up).
# Usage: factory_screen_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork factory-screen

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the palette task did not load"

# number LINE: the value the shell answers to LINE.
number() { ask "$1"; sed -n 's/.*value = \(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1; }
# colourOf INDEX: the palette entry's colour as "r,g,b".
colourOf() {
  local v
  v=$(number "dsySimPaletteColor $1")
  [ -n "$v" ] || fail "no colour of palette index $1"
  echo "$(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 ))"
}
background=$(colourOf 0)
graticule=$(colourOf 237)   # text colour 13
marker=$(colourOf 225)      # text colour 1, channel 1's
overGrat=$(colourOf 236)    # channel 1's colour XORed over the graticule's (1 ^ 13)
traces=""                   # channel 1's colour set (waveform indexes 1-15)
for k in $(seq 1 15); do traces="$traces $(colourOf $k)"; done

# look NAME CHECK: a screen picture; the Python checks below print "ok" or what is wrong.
look() {
  local png=$work/$1.png
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  /usr/bin/python3 - "$png" "$2" "$background" "$graticule" "$marker" "$overGrat" "$traces" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
check = sys.argv[2]
rgb = lambda s: tuple(map(int, s.split(",")))
bg, grat, mark, over = (rgb(s) for s in sys.argv[3:7])
trace = {rgb(s) for s in sys.argv[7].split()} - {bg, grat, mark, over}
px = lambda x, y: im.getpixel((x, y))
problems = []

# The geometry: graticule left 24, top 42, 500 x 400; the row of value v volts at
# 100 mV/div and position 0 is 242 - 500 v.
X0, Y0, W, H = 24, 42, 500, 400
zeroRow = Y0 + H // 2
if check == "markers":
    isMark = lambda p: p in (mark, over)
    # Left arrows (rows of 4, 8, 10 and 12 pixels from the tip, 7 rows centred on the
    # level): the main one ends on column 523; a delayed trigger's would lie 6 columns
    # to the left, its outer rows clear of the main arrow's 6 pixels there.
    for name, left, count in (("main trigger level", X0 + W - 1 - 11, 6), ("delayed trigger level", X0 + W - 1 - 17, 0)):
        for dy in (-3, 3):
            lit = [x for x in range(left + 6, left + 12) if isMark(px(x, zeroRow + dy))]
            if len(lit) != count:
                problems.append("%s arrow: row %d lit at %s of columns %d-%d" %
                                (name, zeroRow + dy, lit, left + 6, left + 11))
    # The T at the record's middle (column 274) on the trace near 0 V: two full rows of
    # 6 and a 2-pixel stem below.
    found = False
    for top in range(zeroRow - 12, zeroRow + 8):
        for left in range(X0 + W // 2 - 6, X0 + W // 2 + 1):
            bar = all(isMark(px(x, y)) for x in range(left, left + 6) for y in (top, top + 1))
            stem = all(isMark(px(x, y)) for x in (left + 2, left + 3) for y in range(top + 2, top + 6))
            if bar and stem:
                found = True
    if not found:
        problems.append("no trigger-point T near column %d, row %d" % (X0 + W // 2, zeroRow))
elif check == "graticule":
    # Boxes where markers lie over the graticule (XOR changes its colour there).
    covered = [(0, zeroRow - 8, X0 + 1, zeroRow + 8),                          # channel 1's marker
               (X0 + W - 24, zeroRow - 8, X0 + W, zeroRow + 8),                # trigger-level arrows
               (X0 + W // 2 - 12, zeroRow - 16, X0 + W // 2 + 12, zeroRow + 16),   # the T
               (X0 + W // 2 - 12, Y0, X0 + W // 2 + 12, Y0 + 10)]              # the caret
    free = lambda x, y: not any(l <= x <= r and t <= y <= b for l, t, r, b in covered)
    probes = []
    probes += [(x, Y0) for x in range(X0, X0 + W + 1)] + [(x, Y0 + H) for x in range(X0, X0 + W + 1)]
    probes += [(X0, y) for y in range(Y0, Y0 + H + 1)] + [(X0 + W, y) for y in range(Y0, Y0 + H + 1)]
    # Minor dots every 10 pixels along every division line, the centre lines apart.
    for j in range(1, 8):
        if j != 4:
            probes += [(x, Y0 + 50 * j) for x in range(X0 + 10, X0 + W, 10) if x != X0 + W // 2]
    for i in range(1, 10):
        if i != 5:
            probes += [(X0 + 50 * i, y) for k in range(8) for y in range(Y0 + 50 * k + 10, Y0 + 50 * k + 50, 10)]
    # The centre cross: a dot every other pixel along the centre row and column.
    probes += [(x, zeroRow) for x in range(X0 + 2, X0 + W, 2)]
    probes += [(X0 + W // 2, y) for y in range(Y0 + 2, Y0 + H, 2)]
    missing = [p for p in probes if free(*p) and px(*p) != grat]
    if missing:
        problems.append("%d of %d graticule probes not in the graticule colour, first %s" %
                        (len(missing), len(probes), missing[:5]))
elif check.startswith("trace"):
    rows = [y for y in range(Y0, Y0 + H + 5) for x in range(X0, X0 + W) if px(x, y) in trace]
    n = len(rows)
    if n < 2000:
        problems.append("only %d pixels of channel 1's trace" % n)
    else:
        mean = sum(rows) / n
        # 0.6 V at 100 mV/div is 6 divisions either side of the centre: beyond the
        # window's 4, so the trace runs to both clipped edges.
        if abs(mean - zeroRow) > 20:
            problems.append("the trace is centred on row %.1f, not %d" % (mean, zeroRow))
        if min(rows) > Y0 + 10 or max(rows) < Y0 + H - 10:
            problems.append("the trace spans rows %d-%d, not the whole window" % (min(rows), max(rows)))
    if check == "trace-count":
        print(n)
        sys.exit(0)
print("ok" if not problems else "; ".join(problems))
PY
}

# shows CHECK: the screen passes CHECK now.
shows() { [ "$(look probe "$1")" = ok ]; }
# Everything is on the screen once the markers' first display cycles ran.
waitUntil "the trigger markers did not show: $(look markers markers)" shows markers
verdict=$(look markers markers)
[ "$verdict" = ok ] || fail "markers: $verdict"
verdict=$(look graticule graticule)
[ "$verdict" = ok ] || fail "graticule: $verdict"
waitUntil "channel 1's trace did not show: $(look trace trace)" shows trace
verdict=$(look trace trace)
[ "$verdict" = ok ] || fail "trace: $verdict"

# Persistence off: 5 seconds and many sets later the trace has as many pixels.
count0=$(look trace0 trace-count)
sets0=$(number "dsyWfmSetsDrawn")
start=$SECONDS
laterSets() { [ $((SECONDS - start)) -ge 5 ] && [ "$(number "dsyWfmSetsDrawn")" -ge $((sets0 + 20)) ]; }
waitUntil "the display drew no 20 sets in 5 seconds and more" laterSets
count5=$(look trace5 trace-count)
[ "$count5" -le $((count0 * 115 / 100)) ] && [ "$count5" -ge $((count0 * 85 / 100)) ] ||
  fail "channel 1's trace had $count0 pixels, 5 seconds later $count5"
verdict=$(look markers5 markers)
[ "$verdict" = ok ] || fail "markers 5 seconds later: $verdict"

noTaskStopped "the factory screen"
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
