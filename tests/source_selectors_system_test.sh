#!/usr/bin/env bash
# The source selectors on the booted instrument: the test container on a private
# Xvfb hosts source tabs on mask_copySource and a live channel selector on
# trigMgr_delaySource through the client library and the services server
# (source_selectors_screen_client.py); the client asks this script for the kernel
# shell's values and to switch waveforms on and off (files query and answer).
# Usage: source_selectors_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY AXHOST
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 axhost=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork selectors   # short: the runtime folder holds socket paths
pcSystemSetup "$registry"
unset MVL_COM_TCP
on=0x00268004 off=0x00264004

# enumOf NAME: the enumerator the shell shows for the scalar parameter NAME.
enumOf() {
  local id
  case $1 in
    mask_copySource) id=0x0176C0F0 ;;
    trigMgr_delaySource) id=0x00850070 ;;
    *) echo "unknown"; return ;;
  esac
  ask "dbmsShowParam $id"
  grep -o "value enumerator 0x[0-9a-fA-F]*" <<<"$answer" | head -n 1
}

# waveform N on|off: wfmMgr_state element N (0-3 channels, 4-7 maths) through the client queue.
switches=0
waveform() {
  local flag=$on
  [ "$2" = off ] && flag=$off
  switches=$((switches + 1))
  # A math is switched on only with an expression: mathWfmMgr_exprMath "CH1" (the count, then the text).
  if [ "$1" -ge 4 ] && [ "$1" -le 7 ] && [ "$flag" = "$on" ]; then
    printf '%s\n' "w = 0x0031484300000003" "e$switches = calloc 1, 132" "memcpy e$switches, &w, 8" >&3
    sendSet 0x01658068 $(($1 - 4)) 132 "e$switches"
  fi
  cat >&3 <<INPUT
flag = $flag
s$switches = calloc 1, 4
memcpy s$switches, &flag, 4
INPUT
  sendSet 0x003C8070 "$1" 4 "s$switches"
  echo done
}

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
openClientQueue

pcStart screen /usr/bin/python3 "$(dirname "$0")/source_selectors_screen_client.py" "$axhost" "$work" \
  "$(dirname "$0")/../firmware/paramdb/definition/mvlscope.dbdef"
start=$SECONDS
while ownAlive "$pcPid_screen"; do
  # The host and the services server it started are ended with the test.
  hostPid=$(sed -n 's/^axhost pid \([0-9]*\)$/\1/p' "$work/screen.out")
  [ -n "$hostPid" ] && pcAdopt "$hostPid"
  pcAdopt $(pcServerPids Ostrivel)
  if [ -f "$work/query" ]; then
    read -r verb arg more <"$work/query"
    rm -f "$work/query"
    case $verb in
      value) enumOf "$arg" >"$work/answer.tmp" ;;
      waveform) waveform "$arg" "$more" >"$work/answer.tmp" ;;
      *) echo "unknown request" >"$work/answer.tmp" ;;
    esac
    mv "$work/answer.tmp" "$work/answer"
  fi
  [ $((SECONDS - start)) -lt 270 ] || { cat "$work/screen.out"; fail "the screen client never ended"; }
  pause 0.2
done
wait "$pcPid_screen"
rc=$?
cat "$work/screen.out"
[ "$rc" = 0 ] || { cat "$work/axhost.out" 2>/dev/null; fail "the screen checks failed"; }
grep -q "^picked: WFMmath2 " "$work/screen.out" || fail "the second Math source was never picked"
grep -qx "greyed: channel 2" "$work/screen.out" || fail "channel 2 was never shown grey"
grep -q "^picked: WFMch3 " "$work/screen.out" || fail "channel 3 was never picked"
[ "$(enumOf mask_copySource)" = "value enumerator 0x00488004" ] || fail "the copy source is not WFMmath2: $answer"
[ "$(enumOf trigMgr_delaySource)" = "value enumerator 0x00450004" ] || fail "the delay source is not WFMch3: $answer"
noTaskStopped "after the clicks"
pcEndAll
endBoard
echo "source selectors system test passed"
