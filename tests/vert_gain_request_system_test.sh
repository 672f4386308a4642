#!/usr/bin/env bash
# Volts per division on the booted instrument: requests written to a channel's
# requested gain through a client queue of "tmgr" become gain clicks of the 1-2-5
# sequence, limited by the channel's gain table (1 mV to 10 V), and the gain the
# channel takes; dbmsShowParam shows both. No assertion fails on the way.
# Usage: vert_gain_request_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork vert-gain-request
gainReq=0x0066405C     # signalPathMgr_gainReq (volts per division requested)
gainClick=0x00538054   # signalPathMgr_gainClick
gain=0x0053405C        # signalPathMgr_gain
gainLut="isdbGetParam 0x00540058, 0, 3, 0"   # signalPathMgr_gainLUT, all four channels

allTables() {
  ask "$gainLut"
  tables=$(sed -n 's/.*index = \([0-3]\).*value = \([^ ]*\).*/\1 \2/p' <<<"$answer")
  [ "$(echo "$tables" | grep -c .)" -eq 4 ] && echo "$tables" | awk '$2 == "0" { exit 1 }'
}
# shown PARAMETER CHANNEL: the value dbmsShowParam shows for the channel's element.
shown() {
  ask "dbmsShowParam $1"
  awk -v e="[$2]" '$1 == e { next_is = 1; next } next_is { print $2; exit }' <<<"$answer"
}

out=$work/board.out
startBoard
waitUntil "not every channel has its gain table after boot" allTables
waitFor tmgrPowerupComplete "^value = 1 " "the power-up transaction did not complete"
openClientQueue
echo "v = calloc 1, 4" >&3

# channel, request (float bits, value), gain click shown, gain shown
cases=(
  "0 0x3D4CCCB2 0.0499999 -262144 0.0500000007"    # a hair below 50 mV is 50 mV
  "1 0x3E126E98 0.143     -196565 0.143000007"     # 100 mV and 43 fine clicks
  "2 0x40600000 3.5       65611   3.5"             # 2 V and 75 fine clicks
  "3 0x3A03126F 0.0005    -589824 0.00100000005"   # below the table: 1 mV
  "0 0x42480000 50        196608  10"              # above the table: 10 V
  "1 0x3B83126F 0.004     -524188 0.00400000019"   # 2 mV and a full range of fine clicks
  "2 0x3F333333 0.7       -65496  0.699999988"     # 500 mV and 40 fine clicks
  "3 0x3C22339C 0.0099    -458654 0.00989999995"   # 5 mV and 98 fine clicks
)
for c in "${cases[@]}"; do
  read -r channel bits request click value <<<"$c"
  failWhere="channel $channel, $request V/div"
  printf '%s\n' "b = $bits" "memcpy v, &b, 4" >&3
  sendSet $gainReq $channel 4 v
  got=$(shown $gainClick $channel)
  [ "$got" = "$click" ] || fail "gain click $got, expected $click"
  got=$(shown $gain $channel)
  [ "$got" = "$value" ] || fail "gain $got, expected $value"
done
failWhere=""
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "vertical gain request system test passed"
