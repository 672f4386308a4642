#!/usr/bin/env bash
# MvlScope's front panel and frame commands on a booted board, on an X server of
# its own with the front-panel stand-in. Key packets from the stand-in change the
# instrument's settings (read back on the board's shell): channel 1's display
# (LED 23 follows), the trigger mode, the lock indicator (LED 61 and the "Q"
# byte), the power key (the platform's journal). An
# autoset with its confirmation wanted asks once, a second autoset key answers
# the question and the autoset runs once. A click on the strip's Cursors button
# turns the cursors on. "BUTTON_BAR_BUTTON" 1 at the next start hides the strip.
# Usage: mainapp_frontpanel_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL DBDEF
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 dbdef=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp_frontpanel
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }

enumId() { awk -v n="$1" '$1 == "enum" && $2 == n { print $3; exit }' "$dbdef"; }
paramId() { awk -v n="$1" '$1 == "param" && $2 == n { print $3; exit }' "$dbdef"; }
enumHex() { printf '0x%x' "$(enumId "$1")"; }
setEnum() {
  local p e
  p=$(paramId "$1") e=$(enumId "$3")
  [ -n "$p" ] && [ -n "$e" ] || fail "no identifier for $1 or $3"
  printf '%s\n' "v = calloc 1, 4" "flag = $e" "memcpy v, &flag, 4" >&3
  sendSet "$p" "$2" 4 v
}
# valueOf PARAM ELEMENT: the board's "value = ..." of that element's working value.
valueOf() {
  ask "isdbGetParam $(paramId "$1"), $2, $2, 1"
  grep -o 'value = [^ ]*' <<<"$answer" | tail -n 1
}
waitValue() { waitFor "isdbGetParam $(paramId "$1"), $2, $2, 1" "value = $3\$" "${4:-$1[$2] never became $3}"; }
ledsNow() { grep '^leds' "$panelLog" | tail -n 1; }
ledLit() { ledsNow | tr ' ' '\n' | grep -qx "$1"; }
waitLed() {
  local start=$SECONDS
  until { [ "$2" = on ] && ledLit "$1"; } || { [ "$2" = off ] && ! ledLit "$1"; }; do
    [ $((SECONDS - start)) -lt 60 ] || fail "LED $1 not $2: $(ledsNow)"
    pause 0.1
  done
}
scopeWindows() { pcAsk scope windows; }
childRect() { scopeWindows | awk -v id="$1" '$(NF-6) == id { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'; }
childVisible() { scopeWindows | awk -v id="$1" '$(NF-6) == id { print $(NF-1); exit }'; }
frameEnabled() { scopeWindows | grep -F "$frameClass" | awk '{ print $NF; exit }'; }
settle() { pcAsk scope "idle 20000" >/dev/null; }
startScope() {
  pcScope scope "$scope"
  local start=$SECONDS
  until scopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
    kill -0 "$pcPid_scope" 2>/dev/null || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
    [ $((SECONDS - start)) -lt 200 ] || { cat "$work/scope.out"; fail "no main window"; }
    pause 0.2
  done
  settle
}
stopScope() {
  [ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
  waitUntil "MvlScope did not end" eval '! kill -0 $pcPid_scope 2>/dev/null'
}
outsideLog=$MVL_WIN32_RUNTIME/outside.log
callsOf() { grep -c " $1(" "$outsideLog" 2>/dev/null || :; }

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
openClientQueue
startScope
pcAdopt $(pcServerPids Ostrivel)
waitUntil "the stand-in never saw the init command" pcPanelLogged Offde

# Key 17: channel 1's display toggles and LED 23 follows.
setEnum wfmMgr_state 0 ON
waitLed 23 on
pcPanelSend K11
waitValue wfmMgr_state 0 "$(enumHex OFF)"
waitLed 23 off
pcPanelSend K11
waitValue wfmMgr_state 0 "$(enumHex ON)"
waitLed 23 on

# Key 14: the trigger mode between normal and auto.
setEnum trigMgr_UImode -1 TRIGnormal
waitValue trigMgr_UImode -1 "$(enumHex TRIGnormal)"
pcPanelSend K0E
waitValue trigMgr_UImode -1 "$(enumHex TRIGauto)"
pcPanelSend K0E
waitValue trigMgr_UImode -1 "$(enumHex TRIGnormal)"

# Key 59 twice: LED 61 back as it was, "Q" written twice.
before61=off
ledLit 61 && before61=on
q0=$(grep -cx Q "$panelLog" || :)
pcPanelSend K3B
pcPanelSend K3B
waitUntil "two Q bytes were not written" eval '[ "$(grep -cx Q "$panelLog")" -ge $((q0 + 2)) ]'
settle
[ "$(grep -cx Q "$panelLog")" = $((q0 + 2)) ] || fail "not exactly two Q bytes"
waitLed 61 $before61

# Autoset with its confirmation: the question shows, the second key answers it.
setEnum preferenceMgr_autosetConfim -1 ON
setEnum preferenceMgr_autosetDisplayUndo -1 ON
waitValue preferenceMgr_autosetConfim -1 "$(enumHex ON)"
confirms0=$(callsOf Confirmer)
pcPanelSend K3C
waitUntil "no confirmation box" eval 'scopeWindows | grep -q "#32770 \"MvlScope\""'
pcCapture "$work/confirm.ppm"
[ "$(grep -c ' Confirmer(.*, 218) ' "$outsideLog" 2>/dev/null || :)" = 0 ] || fail "the question was answered before the second key"
pcPanelSend K3C
waitUntil "the confirmation was not answered" eval 'grep -q " Confirmer(.*, 218) -> 6" "$outsideLog"'
waitUntil "the confirmation box stayed" eval '! scopeWindows | grep -q "#32770 \"MvlScope\""'
[ "$(callsOf Confirmer)" = $((confirms0 + 1)) ] || fail "asked $(( $(callsOf Confirmer) - confirms0 )) times"
grep -q " CloseNotificationWith(6) " "$outsideLog" || fail "the second key did not answer with 6"
waitValue autosetMgr_autosetInProgress -1 "$(enumHex OFF)" "the autoset did not end"
waitUntil "the frame stayed disabled after the autoset" eval '[ "$(frameEnabled)" = 1 ]'

# The strip's Cursors button turns the cursors on.
setEnum cursorMgr_state -1 OFF
waitValue cursorMgr_state -1 "$(enumHex OFF)"
read -r cl ct cr cb <<<"$(childRect 1004)"
[ -n "${cb:-}" ] || fail "no Cursors button"
[ "$(pcAsk scope "click 0 $(( (cl + cr) / 2 )) $(( (ct + cb) / 2 ))")" = ok ] || fail "the click was not delivered"
waitValue cursorMgr_state -1 "$(enumHex ON)" "the Cursors button did not turn the cursors on"

# The power key reaches the journal only.
pcPanelSend K80
waitUntil "no power-off in the journal" eval 'grep ExitWindowsEx "$MVL_WIN32_RUNTIME/journal.log" | grep -q power-off'
settle
kill -0 "$pcPid_scope" 2>/dev/null || fail "MvlScope ended on the power key"

# The menu bar mode is kept for the next start.
stopScope
/usr/bin/python3 - "$MVL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.txt" <<'PY' || fail "the hive could not be edited"
import sys
path = sys.argv[1]
lines = open(path, encoding="latin-1").read().split("\n")
section = "[SOFTWARE\\Morvantel\\MvlScope\\Internal]"
value = '"BUTTON_BAR_BUTTON" = dword:00000001'
at = [i for i, l in enumerate(lines) if l.strip().lower() == section.lower()]
if at:
    i = at[0] + 1
    while i < len(lines) and not lines[i].startswith("["):
        if lines[i].lower().startswith('"button_bar_button"'):
            del lines[i]
            continue
        i += 1
    lines.insert(at[0] + 1, value)
else:
    lines += ["", section, value]
open(path, "w", encoding="latin-1").write("\n".join(lines))
PY
startScope
strip=$(scopeWindows | awk '$(NF-6) == 134 || $(NF-6) == 163 { print $(NF-1); exit }')
[ "$strip" = 0 ] || { scopeWindows; fail "the strip shows in menu bar mode ($strip)"; }
pcCapture "$work/menubar.ppm"
stopScope

noTaskStopped "beside MvlScope"
pcEndAll
endBoard
echo "front panel system test passed"
