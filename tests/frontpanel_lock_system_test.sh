#!/usr/bin/env bash
# The front-panel lock from the factory instrument on: a booted board with the
# real start-up script, its GPIB port driven by PyVISA sessions, and MvlScope on an
# X server of its own with the front-panel stand-in, driven through its test
# socket. A fresh instrument answers :LOCk? with NONE, LED 61 is dark and a click on
# a menu title opens its menu. :LOCk ALL shows the lock as the PC does: the frame
# disabled (a click opens nothing), LED 61 lit and a "Q" to the front panel.
# Each Default Setup frees the panel again: :FACtory, *RST, the front panel's
# Default Setup key (K3D) and Utilities > Recall Default Setup, each followed by
# :LOCk? NONE, LED 61 dark and a click that opens a menu; the menu's Default Setup
# puts back a setting changed before it (the definition's default).
# Usage: frontpanel_lock_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL DBDEF
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 dbdef=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork frontpanel_lock
pcSystemSetup "$registry"
unset MVL_COM_TCP
gpibPort
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
sessionBoot
pcStartScopeMain "$scope"

scopeWindows() { pcAsk scope windows; }
frameEnabled() { scopeWindows | grep -F "$frameClass" | awk '{ print $NF; exit }'; }
ledLit() { grep '^leds' "$panelLog" | tail -n 1 | tr ' ' '\n' | grep -qx 61; }
quits() { grep -cx Q "$panelLog" || :; }
popups() { scopeWindows | awk '$2 == "#32768" && $(NF-1) == 1'; }
socketClick() { [ "$(pcAsk scope "click 0 $1 $2")" = ok ] || fail "the test socket took no click at $1,$2"; }
key() { pcAsk scope "key $1 down" >/dev/null && pcAsk scope "key $1 up" >/dev/null; }
lockAnswer() { sessionRun lock q:':LOCk?'; sessionAnswer lock 1; }

# The menu bar in place of the button strip: a click on the strip's "Menu" button.
read -r ml mt mr mb <<<"$(pcChildRect 9200)"
[ -n "${mb:-}" ] || { scopeWindows; fail "no Menu button"; }
socketClick $(((ml + mr) / 2)) $(((mt + mb) / 2))
waitUntil "the strip stayed after a click on Menu" eval '[ "$(scopeWindows | awk '\''$(NF-6) == 134 || $(NF-6) == 163 { print $(NF-1); exit }'\'')" = 0 ]'
pcSettle
read -r -a titles <<<"$(pcMenuTitles)"
[ "${#titles[@]}" -ge 11 ] || fail "the menu bar shows ${#titles[@]} titles: ${titles[*]}"
utilities=${titles[9]}

# takesClick WHAT: the frame is enabled and a click on the File title opens its
# menu, which Escape closes again.
takesClick() {
  waitUntil "$1: the frame stayed disabled" eval '[ "$(frameEnabled)" = 1 ]'
  socketClick "${titles[0]}" 9
  waitUntil "$1: a click on File opened no menu" eval '[ -n "$(popups)" ]'
  key 27
  waitUntil "$1: the File menu stayed open" eval '[ -z "$(popups)" ]'
}
# leaveMenus: Escape until the menu bar has left menu mode (no menu window at all).
leaveMenus() {
  local n
  for n in 1 2 3; do
    scopeWindows | awk '$2 == "#32768"' | grep -q . || return 0
    key 27
    pcSettle
  done
  scopeWindows | awk '$2 == "#32768"' | grep -q . && fail "the menu bar stayed in menu mode"
  return 0
}
# unlocked WHAT: :LOCk? answers NONE, LED 61 is dark and the frame takes a click.
unlocked() {
  [ "$(lockAnswer)" = ":LOCK NONE" ] || fail "$1: :LOCk? answers \"$(lockAnswer)\""
  waitUntil "$1: LED 61 stayed lit" eval '! ledLit'
  takesClick "$1"
}
# lockPanel: :LOCk ALL disables the frame, lights LED 61 with a "Q" and a click on
# a menu title opens nothing.
lockPanel() {
  local q0
  q0=$(quits)
  sessionRun locking w:':LOCk ALL' q:':LOCk?'
  sessionHas locking "= :LOCK ALL" ":LOCk ALL did not lock"
  waitUntil "the lock did not light LED 61 ($(grep '^leds' "$panelLog" | tail -n 1))" ledLit
  waitUntil "the lock did not disable the frame: $(scopeWindows | grep -F "$frameClass")" eval '[ "$(frameEnabled)" = 0 ]'
  waitUntil "the lock wrote no Q" eval '[ "$(quits)" -gt "$q0" ]'
  socketClick "${titles[0]}" 9
  pcSettle
  [ -z "$(popups)" ] || fail "a click opened a menu on a locked panel"
}
# answerIfAsked COMMAND...: when Default Setup asks first (its confirmation
# wanted), the question shows and COMMAND answers it.
answerIfAsked() {
  [ "$confirm" = 1 ] || return 0
  waitUntil "no default set-up question" eval 'scopeWindows | grep -q "#32770 \"MvlScope\""'
  "$@"
  waitUntil "the default set-up question stayed" eval '! scopeWindows | grep -q "#32770 \"MvlScope\""'
}
# Whether the factory instrument asks first: the definition's default.
confirm=0
awk '$1 == "param" && $2 == "preferenceMgr_defaultSetupConfim"' "$dbdef" | grep -q ' value=ON ' && confirm=1

# The factory instrument: unlocked, and the frame takes a click.
unlocked "the fresh instrument"
sessionRun idn q:'*IDN?'

# :FACtory after a lock.
lockPanel
sessionRun factory w:':FACtory' q:':LOCk?'
sessionHas factory "= :LOCK NONE" ":FACtory left the panel locked"
unlocked ":FACtory"

# *RST after a lock.
lockPanel
sessionRun reset w:'*RST' q:':LOCk?'
sessionHas reset "= :LOCK NONE" "*RST left the panel locked"
unlocked "*RST"

# The front panel's Default Setup key after a lock (the keys work on a locked panel).
lockPanel
pcPanelSend K3D
answerIfAsked pcPanelSend K3D
waitUntil "K3D left the panel locked" eval '[ "$(lockAnswer)" = ":LOCK NONE" ]'
unlocked "the Default Setup key"

# Utilities > Recall Default Setup: a setting changed before it is back at the
# definition's default, and the panel stays free.
sessionRun move w:':CH1:POSition 1.5' q:':CH1:POSition?'
sessionHas move "= :CH1:POSITION 1.5000" "channel 1's position did not move"
socketClick "$utilities" 9
waitUntil "a click on Utilities opened no menu" eval '[ -n "$(popups)" ]'
pcSettle
# Recall &Default Setup by its letter (Instrument &Diagnostics, further down, shares
# it: the first press stops on the first), then Enter.
key 68
key 13
answerIfAsked key 13
want=$(awk '$1 == "param" && $2 == "signalPathMgr_position" { for (i = 3; i <= NF; i++) if ($i ~ /^value=/) { print substr($i, 7); exit } }' "$dbdef")
waitUntil "Recall Default Setup did not put channel 1's position back at $want" eval \
  "sessionRun pos q:':CH1:POSition?' && /usr/bin/python3 -c 'import sys; sys.exit(abs(float(sys.argv[1].split()[-1]) - float(sys.argv[2])) > 1e-6)' \"\$(sessionAnswer pos 1)\" $want"
unlocked "Recall Default Setup"

sessionWhole "after the default set-ups"
sessionEnd
echo PASS
