#!/usr/bin/env bash
# Mask templates, hit marks and bitmap dumps on the booted board, driven from the
# shell as a developer at the console would, every picture read back with
# python3-pil: with the screen still, dsy_dumpBitmap writes a BMP of the screen
# region (1, 1)-(540, 460) that shows, upright, what boardsimScreenPng shows there
# (its indices through the palette RAM), and logs its checksum; template runs land
# on their plane rows (a plane dump of each template, its bottom row included); hit marks are 2 rows high on
# the full upper graticule and 1 on the half-height lower one, in the hit colour of
# their waveform unless the user palette is current; a trace drawn into template
# check plane 0 across template 0 raises the hit interrupt with its limit row,
# column and channel.
# Usage: dsy_templates_dump_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork dsy-templates-dump

out=$work/board.out
startBoard
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the start-up's palette update was not loaded"

# number LINE: the value the shell answers to LINE.
number() { ask "$1"; sed -n 's/.*value = \(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | tail -n 1; }
# entry INDEX: the palette RAM's entry as "r g b", 6 bits a channel.
entry() {
  local v
  v=$(number "dsySimPaletteColor $1")
  [ -n "$v" ] || fail "no colour of palette entry $1"
  echo "$(( (v >> 18) & 63 )) $(( (v >> 10) & 63 )) $(( (v >> 2) & 63 ))"
}
entryIs() { [ "$(entry "$1")" = "$2" ]; }
# hls H L S: the colour as "r g b", 6 bits a channel (hue with blue at 0, red at
# 120, green at 240).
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

# ---- Hit colours: text plane 1 entry 2 (palette 242) ----
ask "dsyAssignMaskHitColor 7"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "waveform 7's hit colour was not loaded"
want=$(hls 120 80 100)
entryIs 242 "$want" || fail "waveform 7's hit colour is not ($want): $(entry 242)"
ask "dsyAssignMaskHitColor 1"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "waveform 1's hit colour was not loaded"
want=$(hls 180 80 100)
entryIs 242 "$want" || fail "waveform 1's hit colour is not ($want): $(entry 242)"

# ---- The screen still: acquisitions stopped, channel 1 off, nothing to draw ----
openClientQueue
printf '%s\n' "chOff = 0x00264004" "vChOff = calloc 1, 4" "memcpy vChOff, &chOff, 4" >&3
sendSet 0x003C8070 0 4 vChOff   # wfmMgr_state, channel 1
stopAcquisitions
waitFor "dsyExecIdle" "value = 1 = 0x1" "the display executor never had nothing to draw"
waitFor "sem_count semWfm" "value = 1 = 0x1" "the display hardware stays busy"
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "a palette update stayed pending"

# ---- Screen dump against the screen's picture ----
boot=$work/data/c_vxboot
answerMatches 'dsy_dumpBitmap "C:/vxBoot/SCREEN.BMP"' "value = 1 = 0x1" || fail "dsy_dumpBitmap: $answer"
waitPrinted "The bitmap's checksum is" "the screen dump logged no checksum"
logged=$(sed -n "s/.*The bitmap's checksum is \([0-9]*\) (0x\([0-9a-f]*\)).*/\1 \2/p" "$out" | tail -n 1)
[ -n "$logged" ] || fail "no checksum line"
png=$work/screen.png
answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
[ -s "$boot/SCREEN.BMP" ] || { ls -R "$work/data" | head -20; fail "no SCREEN.BMP on the boot disk"; }
indices=$(/usr/bin/python3 - "$boot/SCREEN.BMP" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print(" ".join(str(i) for i in sorted(set(im.getdata()))))
PY
)
[ -n "$indices" ] || fail "the BMP could not be read"
colours=""
for i in $indices; do colours="$colours $i:$(number "dsySimPaletteColor $i")"; done
verdict=$(/usr/bin/python3 - "$boot/SCREEN.BMP" "$png" "$logged" $colours <<'PY'
import sys
from PIL import Image
bmp = Image.open(sys.argv[1])
png = Image.open(sys.argv[2]).convert("RGB")
total, hexa = sys.argv[3].split()
ram = {}
for pair in sys.argv[4:]:
    i, v = pair.split(":")
    v = int(v)
    ram[int(i)] = ((v >> 16) & 255, (v >> 8) & 255, v & 255)
problems = []
if bmp.size != (540, 460) or bmp.mode != "P":
    problems.append("size %s mode %s" % (bmp.size, bmp.mode))
else:
    wrong = [(x, y) for y in range(460) for x in range(540)
             if ram[bmp.getpixel((x, y))] != png.getpixel((x + 1, y + 1))]
    if wrong:
        problems.append("%d pixels differ from the screen, first %s" % (len(wrong), wrong[:3]))
    # The checksum over the rows top first, as read.
    s = 0
    for y in range(460):
        for x in range(540):
            s = ((s << 1) & 0xFFFFFFFF) ^ (0x04C11DB7 if s & 0x80000000 else 0) ^ bmp.getpixel((x, y))
    if str(s) != total or "%x" % s != hexa:
        problems.append("checksum %d (0x%x), logged %s" % (s, s, sys.argv[3]))
    if len(set(bmp.getdata())) < 2:
        problems.append("a picture of one colour")
print("ok" if not problems else "; ".join(problems))
PY
)
[ "$verdict" = ok ] || fail "the screen dump: $verdict"
[ "$(stat -c %s "$boot/SCREEN.BMP")" -eq $((14 + 40 + 1024 + 2 + 460 * 540)) ] || fail "SCREEN.BMP size"

# ---- Templates: clears, runs, plane dumps ----
ask "dsyDisClearTemplate 1"
waitFor "sem_count semWfm" "value = 1 = 0x1" "the template clear did not end"
answerMatches "dsyTmplDrawVLine 11, 200, 0, 400" "value = 1 = 0x1" || fail "run of 400: $answer"
answerMatches "dsyTmplDrawVLine 12, 201, 0, 1" "value = 1 = 0x1" || fail "run of 1: $answer"
answerMatches 'dsy_dumpTempl0 "C:/vxBoot/TMPL0.BMP"' "value = 1 = 0x1" || fail "dsy_dumpTempl0: $answer"
answerMatches 'dsy_dumpTempl1 "C:/vxBoot/TMPL1.BMP"' "value = 1 = 0x1" || fail "dsy_dumpTempl1: $answer"
answerMatches 'dsy_dumpPixels "C:/vxBoot/BAD.BMP", 7' "value = 0 = 0x0" || fail "a dump of space 7: $answer"
waitPrinted "Only Template planes (5 or 6) supported."
[ -e "$boot/BAD.BMP" ] && fail "a dump of space 7 made a file"
verdict=$(/usr/bin/python3 - "$boot/TMPL0.BMP" "$boot/TMPL1.BMP" <<'PY'
import sys
from PIL import Image
def lit(path):
    im = Image.open(path)
    assert im.size == (500, 405), im.size
    return {(x, y): v for (x, y), v in ((p, im.getpixel(p)) for p in
            ((x, y) for y in range(405) for x in range(500))) if v}
t0, t1 = lit(sys.argv[1]), lit(sys.argv[2])
problems = []
# A template's dump reads plane rows 1-405, so its last row is template row 0.
if t0 != {(200, y): 40 for y in range(5, 405)}:
    problems.append("template 0: %d pixels, rows %s" % (len(t0), sorted(y for _, y in t0)[:3]))
if t1 != {(201, 404): 40}:
    problems.append("template 1: %s" % sorted(t1.items())[:3])
print("ok" if not problems else "; ".join(problems))
PY
)
[ "$verdict" = ok ] || fail "the template dumps: $verdict"
# Plane row 405 of each template (planes 3 and 4 of the controller) is its row 0.
for probe in "3, 200, 405:255" "3, 200, 5:0" "3, 199, 405:0" "4, 201, 405:255" "4, 201, 404:0"; do
  answerMatches "dsySimPixelAt ${probe%:*}" "value = ${probe##*:} = " || fail "template pixel ${probe%:*}: $answer"
done

# ---- Hit marks in text plane 1 (graticules: upper 400 rows, lower 200) ----
ask "dsyClearMaskHitDisplay"
# Away from the graticule's lines (every 50 pixels from (24, 42)).
ask "dsyHighlightMaskHit 110, 60, 0"   # x 134, y 102
ask "dsyHighlightMaskHit 310, 150, 1"  # x 334, y 150 - 200 + 429 = 379
waitFor "sem_count semBlit" "value = 1 = 0x1" "the block transfers did not end"
answerMatches "boardsimScreenPng \"$png\"" "value = 0 = 0x0" || fail "boardsimScreenPng: $answer"
hit=$(number "dsySimPaletteColor 242")
verdict=$(/usr/bin/python3 - "$png" "$hit" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
v = int(sys.argv[2])
c = ((v >> 16) & 255, (v >> 8) & 255, v & 255)
problems = []
for x, want in ((134, [102, 103]), (334, [379])):
    rows = [y for y in range(480) if im.getpixel((x, y)) == c]
    if rows != want:
        problems.append("column %d: rows %s" % (x, rows[:6]))
print("ok" if not problems else "; ".join(problems))
PY
)
[ "$verdict" = ok ] || fail "hit marks: $verdict"

# ---- A trace across template 0 raises the hit interrupt ----
# Template 0: column 300, template rows 150-199 (plane rows 206-255).
answerMatches "dsyTmplDrawVLine 11, 300, 150, 50" "value = 1 = 0x1" || fail "template run: $answer"
ask "usTmpl0HitDetected = 0"
# Dots from column 298 at plane row 230: engine row 175 = 256 + code / 128.
for set in "TRWfmSel 10" "TRFormat 0" "TRPriority 3" "TRTraceType 0" "TRTraceID 0x1f" "TRYVertScaMant 0x4000" \
  "TRYVertScaExp 1" "TRYVertOffUpr 0" "TRYVertOffLwr 0" "TRRowOff 0" "TRColStrt 298" "TRRecSizeUpr 0" \
  "TRRecSizeLwr 4" "TRTopClip 405" "TRBtmClip 0" "SORNELPtComp 0" "DSTmpl0Sense 0"; do
  ask "raxDbgWrite \"Dsy/${set% *}\", ${set#* }"
done
ask "dsyTRActivate"
for k in 1 2 3 4 5; do ask 'raxDbgWrite "Dsy/TRTraceData", 0xd780'; done
waitFor "usTmpl0HitDetected" "value = 1 = 0x1" "no template 0 hit"
answerMatches "usTmpl0LimitRow" "value = 230 = " || fail "limit row: $answer"
answerMatches "usTmpl0LimitCol" "value = 300 = " || fail "limit column: $answer"
answerMatches 'raxDbgRead "Dsy/DSTmpl0Ch2Fail"' "\{1 = 0x1" || fail "channel 2 fail bit: $answer"
answerMatches 'raxDbgRead "Dsy/DSTmpl0Ch1Fail"' "\{0 = 0x0" || fail "channel 1 fail bit: $answer"
waitFor "sem_count semWfm" "value = 1 = 0x1" "the trace's done interrupt did not give the hardware back"
answerMatches "usTmpl1HitDetected" "value = 0 = 0x0" || fail "template 1 reported a hit: $answer"

# The user palette selected (both palette selections): the hit colour stays.
printf '%s\n' "user = 0x00F80004" "vUser = calloc 1, 4" "memcpy vUser, &user, 4" >&3
userText1=$(entry 225)
sendSet 0x01BD01F0 0 4 vUser    # dsyMgr_palette[0] = DSYpalUser
sendSet 0x01BD01F0 1 4 vUser
changed() { [ "$(entry 225)" != "$userText1" ]; }
waitUntil "the user palette was not loaded" changed
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "the user palette's update was not loaded"
userHit=$(entry 242)
ask "dsyAssignMaskHitColor 7"
# A hit colour it loaded would be asked of the palette task before the call returns.
waitFor "dsyPaletteLoadPending" "value = 0 = 0x0" "a palette load stayed pending"
[ "$(entry 242)" = "$userHit" ] || fail "a hit colour replaced the user palette's colour: $(entry 242)"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo PASS
