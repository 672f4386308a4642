#!/usr/bin/env bash
# The mask template on the screen of a booted board, driven by a controller through
# PyVISA with the shell beside it: OC1 shown fills its three regions on the screen
# of the simulated display controller (boardsimScreenPng, read back with
# python3-pil) at the rows its vertices give down the centre column, and leaves
# the eye openings between them empty, each edge within three rows of where the
# vertices put it; margins of -60 % and 60 % switched on answer the margin that
# fits OC1 as computed here from its vertices by the eye rule (the requested one
# when it fits, else the most negative tenth of a percent that does), and the
# screen shows the regions moved by it.
# Usage: mask_margin_screen_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork mask_margin_screen
gpibPort

# OC1's vertices (mask units: x in unit intervals about the eye's centre, y in
# amplitudes, the outer regions running to the screen's edges), its y range -0.2
# to 1.2 on graticule rows 350 to 50 of 400, and the eye rule of the margins.
# "probes P" prints the graticule rows inside a region and inside an opening at
# the centre column with margin P % (after the search for one that fits), and
# "fit P" that margin.
reference() {
  /usr/bin/python3 - "$@" <<'PY'
import math, sys
INF = 1e30
segs = [[(-0.5, 1.2), (0.5, 1.2), (0.5, INF), (-0.5, INF)],
        [(-0.35, 0.5), (-0.15, 0.2), (0.15, 0.2), (0.35, 0.5), (0.15, 0.8), (-0.15, 0.8)],
        [(-0.5, -INF), (0.5, -INF), (0.5, -0.2), (-0.5, -0.2)]]
rows_per_unit = 300 / 1.4
def row(y):
    return min(400.0, max(0.0, 50 + (1.2 - y) * rows_per_unit))
def ext(s, k, f):
    return f(v[k] for v in segs[s])
def margins(p):
    """The moved vertices, or None when a vertex reaches its region's centre."""
    w = [list(map(list, s)) for s in segs]
    a = p * abs(ext(1, 1, max) - ext(0, 1, min)) / 2
    c = p * abs(ext(2, 1, max) - ext(1, 1, min)) / 2
    for v in w[0]:
        v[1] -= a
    band = 2 / rows_per_unit
    centre = (ext(1, 1, min) + ext(1, 1, max)) / 2
    for v in w[1]:
        if v[1] > centre + band:
            if v[1] + a <= centre:
                return None
            v[1] += a
        if v[1] < centre - band:
            if v[1] - c >= centre:
                return None
            v[1] -= c
    left = p * abs(ext(0, 0, max) - ext(1, 0, max))
    right = p * abs(ext(1, 0, max) - ext(2, 0, max))
    centre = (ext(1, 0, min) + ext(1, 0, max)) / 2
    for v in w[1]:
        if v[0] < centre - 2 / 500:
            if v[0] - left >= centre:
                return None
            v[0] -= left
        if v[0] > centre + 2 / 500:
            if v[0] + right <= centre:
                return None
            v[0] += right
    for v in w[2]:
        v[1] += c
    return w
def fit(percent):
    if margins(percent / 100) is not None:
        return percent
    failing, passing = math.floor(10 * percent + 0.5), -1
    while True:
        mid = int((failing + passing) / 2)
        if margins(mid / 1000) is not None:
            if passing - failing == 1:
                return mid / 10
            passing = mid
        else:
            failing = mid
            if passing - failing <= 1 and margins(passing / 1000) is None:
                return None
def span(vertices):
    """The rows the segment covers at the centre column (x 0)."""
    ys = []
    n = len(vertices)
    for i in range(n):
        (x0, y0), (x1, y1) = vertices[i], vertices[(i + 1) % n]
        if min(x0, x1) <= 0 <= max(x0, x1):
            ys += [y0, y1] if x0 == x1 else [y0 + (y1 - y0) * (0 - x0) / (x1 - x0)]
    return row(max(ys)), row(min(ys))
if sys.argv[1] == "fit":
    print("%.1f" % fit(float(sys.argv[2])))
else:
    # The middle of each region and of each opening, and of each band a region
    # left with the margin (the rows it covered without one).
    before = sorted(span(s) for s in segs)
    spans = sorted(span(s) for s in margins(float(sys.argv[2]) / 100))
    inside = [(t + b) / 2 for t, b in spans]
    gaps = [(spans[i][1] + spans[i + 1][0]) / 2 for i in range(len(spans) - 1)]
    for (t0, b0), (t, b) in zip(before, spans):
        (gaps if t > t0 else inside).extend([(t0 + t) / 2] if abs(t - t0) > 10 else [])
        (gaps if b < b0 else inside).extend([(b + b0) / 2] if abs(b0 - b) > 10 else [])
    # Three rows either side of each edge on the screen (the template starts
    # at graticule row 6).
    for t, b in spans:
        if t > 9:
            inside.append(t + 3)
            gaps.append(t - 3)
        if b < 397:
            inside.append(b - 3)
            gaps.append(b + 3)
    print(" ".join(str(int(r)) for r in sorted(inside)), "/", " ".join(str(int(r)) for r in sorted(gaps)))
PY
}

# screenAt ROWS...: the colour ("r,g,b") most of the centre column's neighbours
# show on each graticule row (screen row 42 + row, columns 262-268 beside the
# graticule's centre line), one a line.
screenAt() {
  local png=$work/screen.png
  answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
  /usr/bin/python3 - "$png" "$@" <<'PY'
import sys
from collections import Counter
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
for r in sys.argv[2:]:
    y = 42 + int(r)
    c = Counter(im.getpixel((x, yy)) for x in range(262, 269) for yy in (y - 1, y, y + 1))
    print("%d,%d,%d" % c.most_common(1)[0][0])
PY
}

# maskShows PERCENT: the rows inside OC1's regions at that margin all show one
# colour other than the background, and the rows of the openings show another.
maskShows() {
  local inside gaps colours c first=""
  inside=${probes%/*} gaps=${probes#*/}
  mapfile -t colours < <(screenAt $inside)
  for c in "${colours[@]}"; do
    [ "$c" != "$background" ] || return 1
    [ -z "$first" ] && first=$c
    [ "$c" = "$first" ] || return 1
  done
  mapfile -t colours < <(screenAt $gaps)
  for c in "${colours[@]}"; do
    [ "$c" != "$first" ] || return 1
  done
  maskColour=$first
}

sessionBoot
ask "dsySimPaletteColor 0"
v=$(sed -n 's/.*value = \(-\{0,1\}[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1)
[ -n "$v" ] || fail "no background colour: $answer"
background="$(( (v >> 16) & 255 )),$(( (v >> 8) & 255 )),$(( v & 255 ))"

sessionRun show w:':HEADer OFF;*CLS' w:':MASK:STANdard OC1;:MASK:DISplay ON' q:'*OPC?'
[ "$(sessionAnswer show 1)" = 1 ] || fail "*OPC? after showing OC1: $(cat "$work/show.out")"
waitFor "dsyMaskSegmentCount ptrMask" "^value = 3 " "OC1's three segments did not reach the display"
probes=$(reference probes 0) || fail "no reference rows"
waitUntil "OC1 does not show its regions and openings at rows $probes" maskShows
shown=$maskColour

# redraw: channel 1 switched on and off again. With no trace on the display
# flushes its frame from the templates; without acquisitions (the simulated
# input does not trigger on OC1's set-up) nothing else takes a smaller template
# to the screen.
redraw() {
  sessionRun on w:':SELect:CH1 ON' q:'*OPC?'
  sessionRun off w:':SELect:CH1 OFF' q:'*OPC?'
}
redrawnShows() {
  redraw
  maskShows
}

# marginIs VALUE: the percentage read back is VALUE.
marginIs() {
  sessionRun percent w:':HEADer OFF' q:':MASK:MARgin:PERCent?'
  failWhere="read $(sessionAnswer percent 1)"
  /usr/bin/python3 -c "import sys; sys.exit(abs(float(sys.argv[1]) - float(sys.argv[2])) > 0.05)" \
    "$(sessionAnswer percent 1)" "$1" 2>/dev/null
}

# -60 % on: the margin that fits OC1 at -60 % is in effect (the requested one
# when it fits, else the search's) and the regions move out by it.
expected=$(reference fit -60) || fail "no reference margin at -60 %"
sessionRun lowest w:':HEADer OFF;*CLS' w:':MASK:MARgin:PERCent -60;:MASK:MARgin:STATE ON' q:'*OPC?'
waitUntil "the margin at -60 % did not read back $expected" marginIs "$expected"
failWhere=""
probes=$(reference probes "$expected") || fail "no reference rows at $expected %"
waitUntil "the regions did not move to rows $probes with $expected %" redrawnShows

# 60 % on: every region moves in by the eye rule (a margin that is not negative
# always fits).
expected=$(reference fit 60) || fail "no reference margin"
sessionRun margin w:':MASK:MARgin:PERCent 60;:MASK:MARgin:STATE ON' q:'*OPC?' q:':MASK:MARgin:STATE?'
[ "$(sessionAnswer margin 1)" = 1 ] || fail "*OPC? after the margin: $(cat "$work/margin.out")"
[ "$(sessionAnswer margin 2)" = 1 ] || fail "the margin mode read back $(sessionAnswer margin 2)"
waitUntil "the margin did not read back $expected" marginIs "$expected"
failWhere=""
probes=$(reference probes "$expected") || fail "no reference rows at $expected %"
waitUntil "the regions did not move to rows $probes with the margin" redrawnShows
[ "$maskColour" = "$shown" ] || fail "the mask changed colour with the margin: $maskColour, not $shown"

# (A standard mask sets the trigger up for its signal, so acquisitions of the
# simulated input need not advance: the instrument answers and no task stopped.)
sessionRun idn q:'*IDN?'
grep -q '^= [^,]*,[^,]*,' "$work/idn.out" || fail "*IDN? after the margin: $(cat "$work/idn.out")"
noTaskStopped "after the margin"
sessionEnd
echo "PASS"
