#!/usr/bin/env bash
# MvlScope with no instrument: after its 300 s wait for the embedded link it shows
# the task-modal box "System Error - Restart Instrument" with its text; after OK
# the PC's forced restart reaches the platform's journal (and only that) and the
# program ends.
# Usage: mainapp_no_instrument_system_test.sh TMP_DIR BUILD_REGISTRY MVLSCOPE
set -u
tmp=$1 registry=$2 scope=$3
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
# A short name: the runtime folder's socket paths must fit the system's limit.
systemTestWork scope_noinst
pcSystemSetup "$registry"
unset MVL_COM_TCP DISPLAY
text="Your Morvantel instrument has encountered an unrecoverable system error and the instrument must be restarted. If the instrument fails to restart, you should cycle the power by depressing and holding the power button for at least 5 seconds.

Before restarting or cycling the power, you should close any other applications which may be running. Any unsaved data may be lost.

If this problem persists, please contact your authorized Morvantel repair facility.

Click OK when you are ready to restart."

pcScope scope "$scope"
began=$SECONDS
until pcBoxShown scope "System Error - Restart Instrument" "$text"; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its box"; }
  # The program's own 300 s and its start, which a loaded machine makes slow; ctest's limit is above.
  [ $((SECONDS - began)) -lt 400 ] || { pcAsk scope windows; fail "no restart box"; }
  pause 0.5
done
[ $((SECONDS - began)) -ge 299 ] || fail "the box came after $((SECONDS - began)) s, before the 300 s wait"
! grep -q ExitWindowsEx "$MVL_WIN32_RUNTIME/journal.log" 2>/dev/null || fail "restarted before OK"
pcAdopt $(pcServerPids Ostrivel)   # the services server COM started for it
pcMayEnd scope   # OK ends it
pcAsk scope "key 13 down" >/dev/null
pcAsk scope "key 13 up" >/dev/null
pcEnded scope 30 || fail "MvlScope did not end after OK"
grep ExitWindowsEx "$MVL_WIN32_RUNTIME/journal.log" | grep -q "restart forced" ||
  { cat "$MVL_WIN32_RUNTIME/journal.log"; fail "no forced restart in the journal"; }
echo "PASS"
