#!/usr/bin/env bash
# The unbound source selectors on the booted instrument and on the fake server:
# the test container on a private Xvfb hosts the simple source tabs, the simple
# live channel selector and the simple channel and reference tabs in one window
# (simple_selectors_screen_client.py). On the booted instrument (four channels)
# each shows four buttons and xdotool clicks log their events; over the fake
# instrument server with a two-channel model each shows two.
# Usage: simple_selectors_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY AXHOST REGSVR FAKE_SERVER
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 axhost=$6 regsvr=$7 fakeServer=$8
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork simples   # short: the runtime folder holds socket paths
pcSystemSetup "$registry"
unset MVL_COM_TCP
client=$(dirname "$0")/simple_selectors_screen_client.py
dbdef=$(dirname "$0")/../firmware/paramdb/definition/mvlscope.dbdef

# screen NAME MODE: runs the screen client to its end, adopting the host and the
# services server it started; its output in $work/NAME.out.
screen() {
  pcStart "$1" /usr/bin/python3 "$client" "$axhost" "$work" "$dbdef" "$2"
  local pid=$pcPid start=$SECONDS hostPid
  while ownAlive "$pid"; do
    hostPid=$(sed -n 's/^axhost pid \([0-9]*\)$/\1/p' "$work/$1.out")
    [ -n "$hostPid" ] && pcAdopt "$hostPid"
    pcAdopt $(pcServerPids Ostrivel)
    [ $((SECONDS - start)) -lt 200 ] || { cat "$work/$1.out"; fail "the $1 client never ended"; }
    pause 0.2
  done
  wait "$pid"
  local rc=$?
  cat "$work/$1.out"
  [ "$rc" = 0 ] || { cat "$work/axhost.out" 2>/dev/null; fail "the $1 screen checks failed"; }
}

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"

screen booted four
for progid in ARDENVALE.ArdenvaleCtrl.1 ROTHMERE.RothmereCtrl.1 HOLLISANT.HollisantCtrl.1; do
  grep -qx "buttons: $progid 4" "$work/booted.out" || fail "$progid did not show four buttons"
done
grep -qx "picked: math 2" "$work/booted.out" || fail "math 2 was never picked"
grep -qx "picked: channel 3" "$work/booted.out" || fail "channel 3 was never picked"
grep -qx "shown: reference" "$work/booted.out" || fail "the Reference tab was never reported"
noTaskStopped "after the clicks"
pcEndAll
endBoard

# Over the fake server: a registry of its own with the fake in the services
# server's place, its table naming a two-channel model.
export MVL_REGISTRY_DIR=$work/fake-registry MVL_WIN32_RUNTIME=$work/fake-runtime
mkdir -p "$MVL_REGISTRY_DIR" "$MVL_WIN32_RUNTIME"
cp -r "$work/registry"/. "$MVL_REGISTRY_DIR"/
rm -f "$MVL_REGISTRY_DIR"/*.lock
"$regsvr" --registry "$MVL_REGISTRY_DIR" "$fakeServer" || fail "the fake server was not registered"
cat >"$work/fake.table" <<TABLE
state up
value hwAccount_Scope_config -1 "Qrs5810"
offer dsyMgr_gratType -1 0x00138004 0x00134004
value dsyMgr_gratType -1 0x00138004
TABLE
export MVL_FAKE_SERVER=$work/fake.table
screen fake two
for progid in ARDENVALE.ArdenvaleCtrl.1 ROTHMERE.RothmereCtrl.1 HOLLISANT.HollisantCtrl.1; do
  grep -qx "buttons: $progid 2" "$work/fake.out" || fail "$progid did not show two buttons on the fake"
done
pcEndAll
echo "simple selectors system test passed"
