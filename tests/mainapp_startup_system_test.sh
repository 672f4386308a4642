#!/usr/bin/env bash
# How MvlScope's start-up ends or goes on: a read-only registry gives the fatal box
# and the program ends with the hive unchanged; on a booted board a parameter that
# cannot be bound asks (notification 217, Yes/No): No ends the program, Yes goes on
# to the main window; a second start while one runs ends after about 5 s, the text
# "MvlScope is already running" going to Informer while the first is not minimised
# and a minimised first window being restored instead.
# Usage: mainapp_startup_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
# A short name: the runtime folder's socket paths must fit the system's limit.
systemTestWork scope_start
pcSystemSetup "$registry"
unset MVL_COM_TCP DISPLAY
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
hive=$MVL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.txt
log=$MVL_WIN32_RUNTIME/outside.log

# mainWindowShown NAME: the program's main window covers the screen.
mainWindowShown() { pcAsk "$1" windows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; }
# waitMainWindow NAME
waitMainWindow() {
  local start=$SECONDS pidVar="pcPid_$1"
  until mainWindowShown "$1"; do
    ownAlive "${!pidVar}" || { cat "$work/$1.out"; fail "$1 ended before its main window"; }
    [ $((SECONDS - start)) -lt 200 ] || fail "$1 showed no main window"
    pause 0.2
  done
}

# Read-only registry: the fatal box, then the end; the hive as it was.
before=$(md5sum <"$hive")
pcScope readonly "$scope" MVL_REGISTRY_READONLY=1
waitUntilPc() { local start=$SECONDS; until "$@"; do [ $((SECONDS - start)) -lt 120 ] || return 1; pause 0.2; done; }
waitUntilPc pcBoxShown readonly "MvlScope Fatal Error" \
  $'Unable to access the registry.\r\nYou may not have permission to read and write the registry.\r\nContact your system administrator.' ||
  { pcAsk readonly windows; fail "no fatal box for a read-only registry"; }
pcMayEnd readonly   # OK ends it
pcAsk readonly "key 13 down" >/dev/null
pcAsk readonly "key 13 up" >/dev/null
pcEnded readonly 60 || fail "MvlScope did not end after the fatal box"
[ "$(md5sum <"$hive")" = "$before" ] || fail "the read-only hive changed"

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
pcFrontPanel "$panel"

# A name of the fixed list that cannot be bound: No ends the program.
echo "NotifyMessageInfo 7" >"$work/no.script"
pcScope refused "$scope" MVL_MAINAPP_UNBOUND_PARAM=dsyMgr_format MVL_OUTSIDE_SCRIPT="$work/no.script"
pcEnded refused 200 || fail "MvlScope went on after No"
grep -qE "^$pcPid_refused NotifyMessageInfo\(.*, 2, 217, 2, .*, 420\) -> 7 scripted$" "$log" ||
  { cat "$log"; fail "no notification 217 with Yes/No"; }

# Yes goes on without the targets: the main window shows.
echo "NotifyMessageInfo 6" >"$work/yes.script"
pcScope first "$scope" MVL_MAINAPP_UNBOUND_PARAM=dsyMgr_format MVL_OUTSIDE_SCRIPT="$work/yes.script"
waitMainWindow first
pcAdopt $(pcServerPids Ostrivel)   # the services server COM started for them
grep -qE "^$pcPid_first NotifyMessageInfo\(.*, 2, 217, 2, .*, 420\) -> 6 scripted$" "$log" ||
  { cat "$log"; fail "no notification 217 answered Yes"; }

# A second start while the first runs and is not minimised.
echo "Informer 1" >"$work/informer.script"
began=$SECONDS
pcScope second "$scope" MVL_OUTSIDE_SCRIPT="$work/informer.script"
pcEnded second 120 || fail "the second start did not end"
took=$((SECONDS - began))
[ "$took" -ge 5 ] || fail "the second start ended after $took s, before its second count"
grep -qF "$pcPid_second Informer(" "$log" && grep "^$pcPid_second Informer(" "$log" | grep -qF "MvlScope is already running" ||
  { cat "$log"; fail "Informer did not get the text"; }
mainWindowShown first || fail "the first window went"

# Minimised, the first window is restored and nothing is said.
[ "$("$wintool" minimize "$frameClass")" = minimized ] || fail "could not minimise the first window"
waitUntilPc eval '"$wintool" state "$frameClass" | grep -q "^iconic 1"' || fail "the first window is not minimised"
pcScope third "$scope" MVL_OUTSIDE_SCRIPT="$work/informer.script"
pcEnded third 120 || fail "the third start did not end"
"$wintool" state "$frameClass" | grep -q "^iconic 0 visible 1" || fail "the first window was not restored: $("$wintool" state "$frameClass")"
! grep -q "^$pcPid_third Informer(" "$log" || fail "Informer was called for a minimised first window"

[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the first window did not close"
pcEnded first 60 || fail "the first MvlScope did not end"
endBoard
echo "PASS"
