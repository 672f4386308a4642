#!/usr/bin/env bash
# MvlScope's multipurpose knobs, vertical channel tabs, horizontal sample interval
# and control-window changes on a booted board, from the factory instrument, on
# an X server of its own, as a user has them:
# - the strip's Cursors button turns the cursors on (horizontal bars), which puts
#   cursor 1 on the upper knob readout and cursor 2 on the lower one; the front
#   panel's upper multipurpose knob (knob 7) moves cursor 1 and the lower one
#   (knob 6) cursor 2, each by the instrument's coarse cursor step (a tenth of the
#   8-division graticule, so 0.8 division at the channel's scale, read from the
#   kernel shell) per 4 counts, the bars turning against the knob (a clockwise
#   turn moves a bar down); the other cursor stays;
# - Vert, then a click on the "Chan 2" tab: channel 2, off, is shown and not
#   selected (:SELect:CONTROl? CH1, :SELect:CH2? 0); its Display toggle puts it
#   on; then the "Chan 1" tab selects CH1 and the "Chan 2" tab CH2;
# - Horiz: the sample interval display reads 1 / the sample rate the GPIB port
#   reports, at the factory time base and at 4 us/div set over the port;
# - Vert, Horiz, Trig: while each window loads, the docked area goes on showing
#   the window it replaces (an empty area in no two captures in a row), and the
#   first capture once the program is idle shows the new window (its panel
#   background).
# Usage: mainapp_knobs_tabs_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL DBDEF
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 dbdef=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork mainapp_knobs_tabs
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
screenTool=$(dirname "$0")/../pc/ControlWindows/acquisition/testing/panel_screen.py
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }
cursor1=0x00F780E0   # cursorMgr_cursor1HBarPosReadOut (volts)
cursor2=0x00F880E0   # cursorMgr_cursor2HBarPosReadOut
state=0x00E74070     # cursorMgr_state
gain=0x0053405C      # signalPathMgr_gain (volts per division)
background=39,78,117 # the panels' background

enumId() { awk -v n="$1" '$1 == "enum" && $2 == n { print $3; exit }' "$dbdef"; }
shellValue() {
  ask "isdbGetParam $1, $2, $2, 0"
  sed -n 's/^ParamID = .*, value = \([-+0-9a-fx.e]*\)$/\1/p' <<<"$answer" | tail -n 1
}
near() { python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) <= $3 else 1)" 2>/dev/null; }
centre() { read -r l t r b <<<"$1"; echo "$(( (l + r) / 2 )) $(( (t + b) / 2 ))"; }
pressButton() { pcClick $(centre "$(pcChildRect "$1")"); }
# gpib QUERY: the answer's value (the text after the header).
gpib() {
  sessionRun gpib "q:$1"
  sessionAnswer gpib 1 | sed 's/^[^ ]* //'
}
# stripRect PROGID: "L T R B" of the docked control of that panel (ids 9000 to 9004,
# by the slot it took).
stripRect() {
  pcScopeWindows | grep -iF "\"$1\"" | awk 'NF >= 8 && $(NF-6) >= 9000 && $(NF-6) <= 9004 { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'
}
stripShows() { [ -n "$(stripRect "$1")" ]; }
# openStrip BUTTON PROGID: the strip button opens the panel; returns once the
# program is idle after it. When a panel was docked before, the screen is
# captured over and over until the new one is listed: the docked area shows a
# panel (the old one, then the new one) in each capture, or an empty area in one
# capture at most (the moment of the swap), never in two in a row.
openStrip() {
  local empty=0 n=0 was=${strip:-}
  pressButton "$1"
  until stripShows "$2"; do
    if [ -n "$was" ]; then
      pcCapture "$work/change.ppm"
      if python3 -c "import sys; sys.exit(0 if float('$(/usr/bin/python3 "$screenTool" share "$work/change.ppm" $was "$background")') > 0.3 else 1)"; then
        empty=0
      else
        empty=$((empty + 1))
        cp "$work/change.ppm" "$work/empty-$n.ppm"
        [ "$empty" -lt 2 ] || fail "button $1: the docked area stayed empty over two captures while $2 loaded ($work/empty-$n.ppm)"
      fi
      n=$((n + 1))
    else
      pause 0.1
    fi
    [ "$n" -lt 400 ] || fail "button $1 never opened $2"
  done
  pcSettle
  strip=$(stripRect "$2")
}
# panelShare FILE: the share of the panel background in the docked control's rectangle.
panelShare() {
  /usr/bin/python3 "$screenTool" share "$1" $strip "$background"
}
# editInside ID: the text of the edit box (101) inside the docked panel's window of that id.
editInside() {
  local rect
  rect=$(pcScopeWindows | awk -v id="$1" -v r="$strip" '
    BEGIN { split(r, p, " ") }
    NF >= 8 && $(NF-6) == id && $(NF-5) >= p[1] && $(NF-4) >= p[2] && $(NF-3) <= p[3] { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }')
  [ -n "$rect" ] || { pcScopeWindows; fail "no window $1 in the docked panel"; }
  pcScopeWindows | awk -v r="$rect" '
    BEGIN { split(r, p, " ") }
    NF >= 8 && $(NF-6) == 101 && $(NF-5) >= p[1] && $(NF-3) <= p[3] && $(NF-4) >= p[2] && $(NF-2) <= p[4] {
      if (match($0, /"[^"]*"/)) print substr($0, RSTART + 1, RLENGTH - 2); exit }'
}
# seconds TEXT: an engineering text ("8.0ns") in seconds.
seconds() {
  python3 -c "
import re, sys
m = re.fullmatch(r'([-+0-9.]+)\s*([pnuµm]?)s', sys.argv[1].strip())
if not m: sys.exit(1)
print(float(m.group(1)) * {'': 1, 'm': 1e-3, 'u': 1e-6, 'µ': 1e-6, 'n': 1e-9, 'p': 1e-12}[m.group(2)])" "$1"
}
# intervalFollows: the Resolution display (228) reads 1 / the port's sample rate,
# to the display's two digits.
intervalFollows() {
  local shown rate
  shown=$(seconds "$(editInside 228)") || return 1
  rate=$(gpib ':HORizontal:MAIn:SAMPLERate?')
  python3 -c "import sys; r = 1 / float('$rate'); sys.exit(0 if abs($shown - r) <= 0.05 * r else 1)"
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

# --- Cursors on; knob 7 moves cursor 1, knob 6 cursor 2. ---
pressButton 1004
waitUntil "the Cursors button did not turn the cursors on" eval '[ "$(printf "%d" "$(shellValue $state -1)")" = "$(printf "%d" "$(enumId ON)")" ]'
pcSettle
scale=$(shellValue $gain 0)
[ -n "$scale" ] || fail "the shell read no scale of channel 1"
step=$(python3 -c "print(0.8 * float('$scale'))")
one=$(shellValue $cursor1 -1) two=$(shellValue $cursor2 -1)
[ -n "$one" ] && [ -n "$two" ] || fail "the shell read no cursor positions"
# Room for a step: cursor 1 is not at the bottom, cursor 2 not at the top.
near "$one" "$(python3 -c "print(-4 * float('$scale'))")" 1e-6 && fail "cursor 1 starts at the bottom"
pcPanelSend "A0704"
waitUntil "knob 7 did not move cursor 1 (it reads $(shellValue $cursor1 -1), was $one)" \
  eval '! near "$(shellValue $cursor1 -1)" "$one" 1e-9'
pcSettle
near "$(shellValue $cursor1 -1)" "$(python3 -c "print($one - $step)")" 1e-6 ||
  fail "knob 7 moved cursor 1 from $one to $(shellValue $cursor1 -1), not by -$step"
near "$(shellValue $cursor2 -1)" "$two" 1e-9 || fail "knob 7 moved cursor 2 to $(shellValue $cursor2 -1)"
one=$(shellValue $cursor1 -1)
pcPanelSend "A06FC"
waitUntil "knob 6 did not move cursor 2 (it reads $(shellValue $cursor2 -1), was $two)" \
  eval '! near "$(shellValue $cursor2 -1)" "$two" 1e-9'
pcSettle
near "$(shellValue $cursor2 -1)" "$(python3 -c "print($two + $step)")" 1e-6 ||
  fail "knob 6 moved cursor 2 from $two to $(shellValue $cursor2 -1), not by +$step"
near "$(shellValue $cursor1 -1)" "$one" 1e-9 || fail "knob 6 moved cursor 1 to $(shellValue $cursor1 -1)"

# --- Vert, "Chan 2": the channel is the selected one. ---
[ "$(gpib ':SELect:CONTROl?')" = CH1 ] || fail "the factory selection is not CH1"
openStrip 1000 Lissoway.ChanSelCtrl
pcCapture "$work/vert.ppm"
share=$(panelShare "$work/vert.ppm")
python3 -c "import sys; sys.exit(0 if float('$share') > 0.3 else 1)" || fail "the first capture after Vert shows no panel ($share)"
pcWaitWindow 251
read -r a0 a1 ya <<<"$(/usr/bin/python3 "$screenTool" tabs "$work/vert.ppm" $(pcChildRect 251) | sed -n 2p)"
read -r x0 x1 y <<<"$(/usr/bin/python3 "$screenTool" tabs "$work/vert.ppm" $(pcChildRect 251) | sed -n 3p)"
[ -n "${y:-}" ] && [ -n "${ya:-}" ] || fail "no first and second tab in the capture"
# Channel 2 is off at factory settings: its tab shows its settings and selects
# nothing; its Display toggle puts it on and makes it the selected channel.
pcClick $(( (x0 + x1) / 2 )) "$y"
pcSettle
[ "$(gpib ':SELect:CONTROl?')" = CH1 ] || fail "the tab of channel 2, which is off, selected $(gpib ':SELect:CONTROl?')"
[ "$(gpib ':SELect:CH2?')" = 0 ] || fail "the tab of channel 2 put it on"
read -r dl dt dr db <<<"$(pcChildRect 242)"
[ -n "${db:-}" ] || { pcScopeWindows; fail "no Display toggle"; }
pcClick $(( (dl + dr) / 2 )) $(( (dt + db) / 2 ))
waitUntil "the Display toggle did not put channel 2 on" eval '[ "$(gpib ":SELect:CH2?")" = 1 ]'
# With both on, each tab selects its channel.
pcClick $(( (a0 + a1) / 2 )) "$ya"
waitUntil "the Chan 1 tab did not select CH1 (:SELect:CONTROl? is $(gpib ':SELect:CONTROl?'))" \
  eval '[ "$(gpib ":SELect:CONTROl?")" = CH1 ]'
pcClick $(( (x0 + x1) / 2 )) "$y"
waitUntil "the Chan 2 tab did not select CH2 (:SELect:CONTROl? is $(gpib ':SELect:CONTROl?'))" \
  eval '[ "$(gpib ":SELect:CONTROl?")" = CH2 ]'

# --- Horiz: the first capture shows it; its sample interval follows the rate. ---
openStrip 1001 Ulmecker.Horizontal
pcCapture "$work/horiz.ppm"
share=$(panelShare "$work/horiz.ppm")
python3 -c "import sys; sys.exit(0 if float('$share') > 0.3 else 1)" || fail "the first capture after Horiz shows no panel ($share)"
intervalFollows || fail "at the factory time base the sample interval reads $(editInside 228), the rate $(gpib ':HORizontal:MAIn:SAMPLERate?')"
before=$(editInside 228)
sessionRun scale 'w::HORizontal:MAIn:SCAle 4E-6' 'q:*OPC?'
waitUntil "the sample interval stayed $before at 4 us/div" eval '[ "$(editInside 228)" != "$before" ]'
intervalFollows || fail "at 4 us/div the sample interval reads $(editInside 228), the rate $(gpib ':HORizontal:MAIn:SAMPLERate?')"

# --- Trig after Horiz: drawn in the first capture too. ---
openStrip 1002 Quilmet.TriggerCntrl
pcCapture "$work/trig.ppm"
share=$(panelShare "$work/trig.ppm")
python3 -c "import sys; sys.exit(0 if float('$share') > 0.3 else 1)" || fail "the first capture after Trig shows no panel ($share)"

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
noTaskStopped "after the knobs, tabs and control windows"
pcEndAll
endBoard
echo "knobs, tabs and control windows system test passed"
