#!/usr/bin/env bash
# The trigger state on MvlScope's status line, on a booted board from a fresh data
# root. At factory settings channel 1's sine triggers: the line shows "Run" and the
# blank of a triggered acquisition where the trigger state goes. The edge source on
# the auxiliary input, where nothing is connected, gives auto triggers ("Auto");
# the trigger mode Normal then waits for a trigger ("Trig?"); after a stop the
# line shows the acquisition count and no trigger state. Each text is read from a
# capture of the line and matched against the candidates drawn by PIL in the
# line's own font; the board's trigger status is read alongside. The settings go in
# over the GPIB port, as a remote user sends them.
# Usage: mainapp_status_line_trigger_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL DBDEF
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 dbdef=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork mainapp_status_line_trigger
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
font=/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf
[ -f "$font" ] || fail "no $font"

enumId() { awk -v n="$1" '$1 == "enum" && $2 == n { print $3; exit }' "$dbdef"; }
paramId() { awk -v n="$1" '$1 == "param" && $2 == n { print $3; exit }' "$dbdef"; }
# boardHolds PARAM ENUM: dbmsShowParam shows that enumerator.
boardHolds() {
  local e
  e=$(enumId "$2")
  ask "dbmsShowParam $(paramId "$1")"
  grep -qiE "value enumerator ${e}( |$)" <<<"$answer"
}

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
gpibPort
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
sessionWaitAnswers "the GPIB port does not answer"
pcStartScopeMain "$scope"

# The status line: the view's child of 524 x 14 at the view's top-left corner.
read -r sl st sr sb <<<"$(pcScopeWindows | awk 'NF >= 8 && $(NF-3) - $(NF-5) == 524 && $(NF-2) - $(NF-4) == 14 { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }')"
[ -n "${sb:-}" ] || { pcScopeWindows; fail "no status line window"; }

# lineReads: "<status> | <trigger state or count>" as the capture shows them: the
# texts in the readout colour from x 40 to 84 and, while running, from 190 on, each
# the closest of its candidates drawn in the line's narrow font (12 pixels,
# Liberation Sans Narrow), "none" where nothing is drawn; stopped, "count" for a
# text from 200 on with nothing at 190, after the stop condition's field from 85 on
# ("Single Seq", "none" for its blank) when the status ends in a gap before it.
lineReads() {
  pcCapture "$work/line.ppm"
  /usr/bin/python3 - "$work/line.ppm" "$sl" "$st" "$font" <<'PY'
import sys
from PIL import Image, ImageDraw, ImageFont
cap = Image.open(sys.argv[1]).convert("RGB")
left, top = int(sys.argv[2]), int(sys.argv[3])
font = ImageFont.truetype(sys.argv[4], 12)
ink = (192, 192, 192)
def columns(x0, x1):
    # The ink of the line between x0 and x1, one set of rows per column.
    return [frozenset(y for y in range(14) if cap.getpixel((left + x, top + y)) == ink) for x in range(x0, x1)]
def drawn(text):
    img = Image.new("L", (200, 20), 0)
    ImageDraw.Draw(img).text((0, 0), text, font=font, fill=255)
    box = img.getbbox()
    if box is None:
        return []
    return [sum(1 for y in range(20) if img.getpixel((x, y)) > 96) for x in range(box[0], box[2])]
def warped(a, b):
    # Column profiles compared with a little stretch either way: the program's
    # hinting spaces the letters a pixel or two differently from PIL's.
    inf = float("inf")
    D = [[inf] * (len(b) + 1) for _ in range(len(a) + 1)]
    D[0][0] = 0
    for i in range(1, len(a) + 1):
        for j in range(max(1, i - 5), min(len(b), i + 5) + 1):
            D[i][j] = abs(a[i - 1] - b[j - 1]) + min(D[i - 1][j - 1], D[i - 1][j] + 1, D[i][j - 1] + 1)
    return D[len(a)][len(b)]
def read(x0, x1, candidates):
    cols = columns(x0, x1)
    used = [k for k, c in enumerate(cols) if c]
    if not used:
        return "none"
    profile = [len(c) for c in cols[used[0]:used[-1] + 1]]
    scores = sorted((warped(profile, drawn(text)), text) for text in candidates)
    return scores[0][1] if scores[0][0] < float("inf") else "unreadable"
status = read(40, 85, ["Run", "Stopped", "Roll", "Preview"])
if status == "Run":
    later = read(190, 330, ["Trig?", "Auto", "BTrig?", "PrTrig"])
else:
    later = "count" if any(columns(200, 330)) and not any(columns(190, 198)) else "none"
    # The status and the stop condition are fields of their own: a blank gap of at
    # least two columns before x 85.
    if not any(columns(83, 85)) or not any(columns(85, 190)):
        later = "%s | %s" % (read(85, 190, ["Single Seq"]), later)
    else:
        later = "run together | " + later
print("%s | %s" % (status, later))
PY
}
# lineShows "STATUS | LATER": waits up to 60 s for the line to read so.
lineShows() {
  local start=$SECONDS now=""
  while :; do
    now=$(lineReads)
    [ "$now" = "$1" ] && return 0
    if [ $((SECONDS - start)) -ge 60 ]; then
      cp "$work/line.ppm" "$tmp/status-line-failure.ppm"
      fail "the status line reads \"$now\", not \"$1\" (capture in $tmp/status-line-failure.ppm)"
    fi
    pause 0.3
  done
}

# Factory settings: channel 1's sine triggers every acquisition.
waitUntil "the trigger status is not triggered at factory settings" boardHolds trigMgr_status TRIGtriggered
boardHolds trigMgr_uiLineStatus TRIGtriggered || fail "the line's trigger word is not triggered: $answer"
lineShows "Run | none"

# Nothing on the auxiliary input: the auto trigger makes the acquisitions.
sessionRun source w:':TRIGger:A:EDGE:SOUrce AUXiliary' q:'*OPC?'
waitUntil "the trigger status is not auto with the auxiliary source" boardHolds trigMgr_status TRIGauto
lineShows "Run | Auto"

# Normal mode: no auto trigger, the acquisition waits for one.
sessionRun mode w:':TRIGger:A:MODe NORMal' q:'*OPC?'
waitUntil "the trigger status is not ready in normal mode" boardHolds trigMgr_status TRIGready
lineShows "Run | Trig?"

# Stopped: the count and no trigger state.
sessionRun stop w:':ACQuire:STATE STOP' q:'*OPC?'
waitUntil "the trigger status is not saved after the stop" boardHolds trigMgr_status TRIGsave
boardHolds trigMgr_uiLineStatus TRIGnone || fail "the line's trigger word is not none after the stop: $answer"
lineShows "Stopped | none | count"

# A single sequence: one acquisition (auto triggered again), then stopped, the stop
# condition beside the status and apart from it.
sessionRun single w:':TRIGger:A:EDGE:SOUrce CH1' w:':TRIGger:A:MODe AUTO' w:':ACQuire:STOPAfter SEQuence' \
  w:':ACQuire:STATE RUN'
waitUntil "the single sequence did not stop" boardHolds acqMgr_acqStatus ACQstopped
lineShows "Stopped | Single Seq | count"
echo "PASS"
